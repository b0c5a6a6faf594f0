# Installations the sweep runs both shells on: the checker's broken installations
# (tests/common/broken-installs.sh) and the ones below, which stress size and text length.
# Source it; each case_NAME edits the copy in folder $1 in place.
. "$(dirname "${BASH_SOURCE[0]}")/../common/broken-installs.sh"

SWEEP_INSTALLS=("${BROKEN_INSTALLS[@]}" huge_config big_value truncated_gif long_title
                long_tray_tip small_work_area no_images)

# Sets a key to bytes made by a Python expression (values too long for a command line).
# The expression sees `enc`, the file's declared encoding, for text outside ASCII.
py_set_key() {  # folder key expression
  python3 - "$1/install/config.xml" "$2" "$3" <<'PY'
import re, sys
path, key, expr = sys.argv[1:]
raw = open(path, "rb").read()
m = re.search(rb'encoding="([^"]+)"', raw[:200])
enc = m.group(1).decode() if m else "utf-8"
value = eval(expr, {"enc": enc})
pat = re.compile(b"<%s>[^<]*</%s>" % (key.encode(), key.encode()))
item = b"<%s>%s</%s>" % (key.encode(), value, key.encode())
raw = pat.sub(lambda _m: item, raw, count=1) if pat.search(raw) else raw.replace(b"</config>", item + b"\n</config>")
open(path, "wb").write(raw)
PY
}

# 50 MB: the real keys, then half a million more of them.
case_huge_config() {
  python3 - "$1/install/config.xml" <<'PY'
import sys
path = sys.argv[1]
raw = open(path, "rb").read()
end = raw.rindex(b"</")
line = b"x" * 80
pad = b"".join(b"<pad_%d>%s</pad_%d>\n" % (i, line, i) for i in range(490000))
open(path, "wb").write(raw[:end] + pad + raw[end:])
PY
}

# A 1 MB version text (the page reads it back) and a 1 MB number.
case_big_value() {
  py_set_key "$1" version '("\u7248" * 1000).encode(enc) + b"v" * (1 << 20)'
  py_set_key "$1" game_closebtn_posx 'b"9" * (1 << 20)'
}

# The corner picture as a GIF cut off in its second frame.
case_truncated_gif() {
  local f=$1/install/data/anim.gif
  [ -f "$f" ] || convert -delay 10 -size 40x20 xc:red xc:blue xc:green "GIF:$f"
  truncate -s $(( $(stat -c %s "$f") * 2 / 5 )) "$f"
  set_key "$1" game_gamepic_normal anim.gif
}

# A title of several kilobytes of double-byte text.
case_long_title() { py_set_key "$1" game_title '("\u661f\u6cb3" * 1500).encode(enc)'; }

# A tray tip far over the icon's field, with a double-byte character across byte 127.
case_long_tray_tip() { py_set_key "$1" game_traybtn_tips '(b"a" + ("\u6258\u76d8" * 150).encode(enc))'; }

# The installation is whole; the sweep runs it on a screen smaller than the 1000 x 800
# window mode, so the window-mode size is larger than the work area.
case_small_work_area() { :; }

# Every image gone: login background, button faces, band, icon, picture.
case_no_images() { rm -f "$1"/install/data/*; }
