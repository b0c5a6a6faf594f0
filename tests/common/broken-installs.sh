# Broken installations, one fault each, shared by the skin checker's test (tests/ship/check-tool)
# and the hostile-input sweep (tests/sweep). Source it; it defines functions only.
# Each case_NAME edits a copy of an installation in place: $1 is the folder holding install/
# (config.xml and data/) and server/. The copy's config.xml is GBK or UTF-8 as the source's
# declaration says; sed runs on bytes (LC_ALL=C), so GBK text passes through untouched.

BROKEN_INSTALLS=(missing_key not_a_number missing_image corrupt_image png_face wrong_size overlap
                 outside_band bad_encoding utf16_bom no_config malformed login_outside)

# Edits of a copy's config.xml.
val() { LC_ALL=C sed -n "s|.*<$2>\([^<]*\)</$2>.*|\1|p" "$1/install/config.xml" | head -1; }
set_key() { LC_ALL=C sed -i "s|<$2>[^<]*</$2>|<$2>$3</$2>|" "$1/install/config.xml"; }
del_key() { LC_ALL=C sed -i "s|<$2>[^<]*</$2>||" "$1/install/config.xml"; }
face() { echo "$1/install/data/$(val "$1" "$2" | tr '\\' /)"; }

case_missing_key()   { del_key "$1" game_closebtn_posx; }
case_not_a_number()  { set_key "$1" game_winbtn_width wide; }
case_missing_image() { rm -f "$(face "$1" game_closebtn_over)"; }
case_corrupt_image() { local f; f=$(face "$1" game_minibtn_down); truncate -s $(( $(stat -c %s "$f") / 2 )) "$f"; }
case_png_face()      { local f; f=$(face "$1" game_traybtn_normal); convert -size 8x8 xc:red "PNG:$f"; }
case_wrong_size()    {
  local f w h; f=$(face "$1" game_cachebtn_normal); w=$(val "$1" game_cachebtn_width); h=$(val "$1" game_cachebtn_height)
  convert -size "$((w + 3))x$h" xc:blue -type TrueColor "BMP3:$f"
}
case_overlap()       {
  set_key "$1" game_winbtn_posx "$(val "$1" game_closebtn_posx)"; set_key "$1" game_winbtn_posy "$(val "$1" game_closebtn_posy)"
}
case_outside_band()  { set_key "$1" game_minibtn_posy 30; }
case_bad_encoding()  {
  local c=$1/install/config.xml
  if grep -qi 'encoding="gb' "$c"; then
    # Saved as UTF-8 by an editor that left the GBK declaration as it was.
    set_key "$1" game_title "$(printf '\xd6\xd0\xce\xc4')"
    iconv -f CP936 -t UTF-8 "$c" >"$c.new" && mv "$c.new" "$c"
  else
    set_key "$1" game_title "$(printf '\xd6\xd0\xce\xc4')"           # GBK under a UTF-8 declaration
  fi
}
case_utf16_bom()     {
  local c=$1/install/config.xml
  { printf '\xff\xfe'; LC_ALL=C sed 's/encoding="[^"]*"/encoding="UTF-8"/' "$c" | iconv -f CP936 -t UTF-16LE; } >"$c.new" && mv "$c.new" "$c"
}
case_no_config()     { rm -f "$1/install/config.xml"; }
case_malformed()     { echo '<config><a>' >"$1/install/config.xml"; }
case_login_outside() { set_key "$1" login_closebtn_posx 5000; }
