"""What the product says: the installation, its settings and layout as gameshell-check
prints them, and the shared hand-over table."""

import os
import re
import shutil
import subprocess


ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))


def demo_source():
    """The demo installation folder (holding install/ and server/), or None."""
    d = os.path.join(ROOT, "demo")
    return d if os.path.isfile(os.path.join(d, "install", "config.xml")) else None


def stage(dest, exe, source=None):
    """Copies an installation (install/ and server/) to dest and puts the shell beside
    config.xml, as an installed copy sits. Returns the folder to run in (dest/install)."""
    source = source or demo_source()
    if source is None:
        raise RuntimeError("no demo installation (demo/install/config.xml)")
    if os.path.exists(dest):
        shutil.rmtree(dest)
    os.makedirs(dest)
    for part in ("install", "server"):
        if os.path.isdir(os.path.join(source, part)):
            shutil.copytree(os.path.join(source, part), os.path.join(dest, part))
    inst = os.path.join(dest, "install")
    shutil.copy2(exe, os.path.join(inst, "gameshell"))
    return inst


# The product's own answer to "what will the shell use": the skin checker's print options.
CHECK = os.environ.get("GS_CHECK") or os.path.join(ROOT, "build", "linux", "gameshell-check")


def _check(*args):
    try:
        # A hostile 50 MB config.xml takes the checker over a minute on a loaded machine.
        p = subprocess.run([CHECK] + list(args), capture_output=True, timeout=600)
    except (OSError, subprocess.TimeoutExpired) as e:
        raise RuntimeError("%s: %s" % (CHECK, e))
    if p.returncode != 0:
        raise RuntimeError("%s %s: exit %d: %s" % (CHECK, " ".join(args), p.returncode,
                                                    p.stderr.decode(errors="replace")))
    return p.stdout.decode("utf-8", errors="replace")


def _unescape(text):
    return re.sub(r"\\(.)", lambda m: "\n" if m.group(1) == "n" else m.group(1), text)


def read_config(inst):
    """The settings the shell will use, as text (gameshell-check --print-settings)."""
    values = {}
    for line in _check("--print-settings", inst).split("\n"):
        if line:
            key, _, value = line.partition("=")
            values[_unescape(key)] = _unescape(value)
    return values


class Placed(tuple):
    """x, y, width, height of one element, and whether the shell hides it."""
    __slots__ = ()

    def __new__(cls, x, y, w, h, hidden):
        return tuple.__new__(cls, (x, y, w, h, hidden))

    x = property(lambda s: s[0])
    y = property(lambda s: s[1])
    w = property(lambda s: s[2])
    h = property(lambda s: s[3])
    hidden = property(lambda s: s[4])
    centre = property(lambda s: (s[0] + s[2] // 2, s[1] + s[3] // 2))


_layouts = {}


def layout(inst, width, height=None):
    """Every element the windows place, by name ("closebtn", "title", "login_closebtn", ...),
    in client coordinates of a game window `width` pixels wide (gameshell-check --print-layout);
    with `height`, the game window's page ("browser") too. Asked once per size and state of
    config.xml: reading a huge one takes the checker a minute."""
    size = "%dx%d" % (width, height) if height else "%d" % width
    try:
        st = os.stat(os.path.join(inst, "config.xml"))
        key = (os.path.abspath(inst), size, st.st_mtime_ns, st.st_size, st.st_ino)
    except OSError:
        key = None
    if key in _layouts:
        return dict(_layouts[key])
    out = {}
    for line in _check("--print-layout", size, inst).split("\n"):
        f = line.split()
        if len(f) >= 5:
            out[f[0]] = Placed(int(f[1]), int(f[2]), int(f[3]), int(f[4]), "hidden" in f[5:])
    if key:
        _layouts[key] = dict(out)
    return out


def _fixture_rows(name, fields):
    """The rows of a shared case table under tests/fixtures (tab-separated, '#' comments), as
    the C++ tests read it: a row with the wrong number of fields stops the run."""
    rows = []
    path = os.path.join(ROOT, "tests", "fixtures", name)
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\r\n")
            if not line or line.startswith("#"):
                continue
            row = line.split("\t")
            if len(row) != fields:
                raise ValueError("%s:%d: %d fields, want %d" % (path, number, len(row), fields))
            rows.append(row)
    return rows


def load_handover_cases():
    """The shared hand-over table (tests/fixtures/handover/cases.txt): per address, the launch
    text on Linux (None: no launch)."""
    cases = []
    for name, armed, address, windows, linux in _fixture_rows("handover/cases.txt", 5):
        text = windows if linux == "=" else linux
        cases.append({"name": name, "armed": armed == "yes", "address": address,
                      "linux_launch_text": None if text == "-" else text})
    return cases


def load_login_texts():
    """The login window's texts as a player reads them (tests/fixtures/texts/login.txt), by
    name: minimise_tip, close_tip, close_question, close_question_caption."""
    return {name: text for name, text, _cp936 in _fixture_rows("texts/login.txt", 3)}


def load_tray_menu():
    """The tray menu in display order (tests/fixtures/tray/menu.txt): each entry's position
    (its D-Bus id), text as a player reads it, action ("end" or "show") and enabled state."""
    return [{"position": int(pos), "text": text, "action": action, "enabled": enabled == "yes"}
            for pos, text, _cp936, action, enabled in _fixture_rows("tray/menu.txt", 5)]


def tray_menu_position(action):
    """The position (from 1) of the tray menu's entry that does `action`."""
    return next(e["position"] for e in load_tray_menu() if e["action"] == action)


def write_config(inst, values):
    """Rewrites config.xml in GB2312 with the given keys replaced or added."""
    path = os.path.join(inst, "config.xml")
    raw = open(path, "rb").read()
    m = re.search(rb'encoding="([^"]+)"', raw[:200])
    enc = m.group(1).decode() if m else "utf-8"
    text = raw.decode(enc)
    for k, v in values.items():
        pat = re.compile(r"<%s>[^<]*</%s>" % (k, k))
        item = "<%s>%s</%s>" % (k, v, k)
        if pat.search(text):
            text = pat.sub(lambda _m: item, text)
        else:
            text = text.replace("</config>", "  %s\n</config>" % item)
    open(path, "wb").write(text.encode(enc))


def placed(inst, window, name):
    """Where the shell puts element `name` of a window at `window` (x, y, width, height on the
    screen), in screen coordinates: the checker's layout for the window's size. The page of
    the game window is "browser"."""
    x, y, w, h = window[:4]
    p = layout(inst, max(w, 1), max(h, 1))[name]
    return Placed(x + p.x, y + p.y, p.w, p.h, p.hidden)


def placement(work_area, bounds):
    """Where the game window goes on a monitor with this work area and these bounds (each x, y,
    width, height): {"window": the window mode's box, "work_area": the box it opens in,
    "full_screen": full screen's box} (gameshell-check --print-placement)."""
    out = {}
    for line in _check("--print-placement", *(",".join(str(v) for v in a[:4]) for a in (work_area, bounds))).split("\n"):
        f = line.split()
        if len(f) == 5:
            out[f[0]] = tuple(int(v) for v in f[1:])
    return out
