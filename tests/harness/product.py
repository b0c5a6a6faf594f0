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


def layout(inst, width, height=None):
    """Every element the windows place, by name ("closebtn", "title", "login_closebtn", ...),
    in client coordinates of a game window `width` pixels wide (gameshell-check --print-layout)."""
    size = "%dx%d" % (width, height) if height else "%d" % width
    out = {}
    for line in _check("--print-layout", size, inst).split("\n"):
        f = line.split()
        if len(f) >= 5:
            out[f[0]] = Placed(int(f[1]), int(f[2]), int(f[3]), int(f[4]), "hidden" in f[5:])
    return out


def load_handover_cases():
    """The shared hand-over table (tests/fixtures/handover/cases.txt): per address, the launch
    text on Linux (None: no launch)."""
    cases = []
    with open(os.path.join(ROOT, "tests", "fixtures", "handover", "cases.txt"), encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\r\n")
            if not line or line.startswith("#"):
                continue
            name, armed, address, windows, linux = line.split("\t")
            text = windows if linux == "=" else linux
            cases.append({"name": name, "armed": armed == "yes", "address": address,
                          "linux_launch_text": None if text == "-" else text})
    return cases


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
