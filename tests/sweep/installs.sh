# Installations the sweep runs both shells on: the checker's broken installations
# (tests/common/broken-installs.sh) and the ones below, which stress size and text length.
# Source it; each case_NAME edits the copy in folder $1 in place.
. "$(dirname "${BASH_SOURCE[0]}")/../common/broken-installs.sh"

SWEEP_INSTALLS=("${BROKEN_INSTALLS[@]}" huge_config big_value truncated_gif long_title
                long_tray_tip small_work_area no_images special_files config_fifo
                entity_amplification external_entities huge_pictures)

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

# Skin files replaced by what must never be read: FIFOs (a reader would wait for ever for a
# writer), a folder and a link to a device that never ends.
case_special_files() {
  local f
  for key in game_closebtn_over game_gamepic_normal login_bg; do
    f=$(face "$1" $key); rm -f "$f"; mkfifo "$f"
  done
  f=$(face "$1" game_minibtn_normal); rm -f "$f"; mkdir "$f"
  f=$(face "$1" game_bg); rm -f "$f"; ln -s /dev/zero "$f"
  rm -f "$1/install/data/main.ico"; mkfifo "$1/install/data/main.ico"
}

# config.xml is a FIFO: the shell runs with every setting empty, as without the file.
case_config_fifo() { rm -f "$1/install/config.xml"; mkfifo "$1/install/config.xml"; }

# 400 KB that stand for 4 GB: one 100 KB entity used 100 times in each of 400 keys.
case_entity_amplification() {
  python3 - "$1/install/config.xml" <<'PY'
import sys
path = sys.argv[1]
raw = open(path, "rb").read()
decl_end = raw.index(b"?>") + 2
dtd = b'<!DOCTYPE config [<!ENTITY big "' + b"x" * 100000 + b'">]>'
keys = b"".join(b"<amp_%d>%s</amp_%d>\n" % (i, b"&big;" * 100, i) for i in range(400))
end = raw.rindex(b"</")
raw = raw[:decl_end] + dtd + raw[decl_end:end] + keys + raw[end:]
open(path, "wb").write(raw)
PY
}

# Entities that point outside the file: a secret file beside the installation, an address
# on the sweep's loopback listener (GS_SWEEP_LISTENER, which counts connections) for an
# entity, the document type and a parameter entity. The version the page reads uses them.
case_external_entities() {
  local secret=$1/secret.txt port=${GS_SWEEP_LISTENER:-9}
  echo "gs-sweep-secret" >"$secret"
  python3 - "$1/install/config.xml" "$secret" "$port" <<'PY'
import sys
path, secret, port = sys.argv[1:]
raw = open(path, "rb").read()
decl_end = raw.index(b"?>") + 2
url = ("http://127.0.0.1:%s" % port).encode()
dtd = (b'<!DOCTYPE config SYSTEM "' + url + b'/config.dtd" [<!ENTITY sec SYSTEM "' + secret.encode() +
       b'"><!ENTITY sec2 SYSTEM "file://' + secret.encode() + b'"><!ENTITY remote SYSTEM "' + url + b'/e.txt">]>')
import re
raw = re.sub(rb"<version>[^<]*</version>", b"<version>v&sec;&sec2;&remote;</version>", raw)
open(path, "wb").write(raw[:decl_end] + dtd + raw[decl_end:])
PY
}

# Pictures whose headers announce more than the shell decodes: a corner picture GIF of 200
# frames on a 2000 x 2000 screen, and a login background PNG of 60000 x 60000.
case_huge_pictures() {
  python3 - "$(face "$1" game_gamepic_normal)" "$(face "$1" login_bg)" <<'PY'
import struct, sys, zlib
gif, png = sys.argv[1:]
frame = b"\x21\xf9\x04\x00\x0a\x00\x00\x00" + b"\x2c" + struct.pack("<HHHH", 0, 0, 1, 1) + b"\x00\x02\x02\x44\x01\x00"
open(gif, "wb").write(b"GIF89a" + struct.pack("<HH", 2000, 2000) + b"\x80\x00\x00" + b"\x00" * 3 + b"\xff" * 3 +
                      frame * 200 + b"\x3b")
ihdr = struct.pack(">IIBBBBB", 60000, 60000, 8, 6, 0, 0, 0)
chunk = lambda t, d: struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xffffffff)
open(png, "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(b"\x00" * 1000)) +
                      chunk(b"IEND", b""))
PY
}
