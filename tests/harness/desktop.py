"""A private desktop around the shell: the accessibility bus, and a desktop whose web
browser and game client record what they are asked to open."""

import json
import os
import shutil
import subprocess
import tempfile

from .processes import run, stop_group, write_exec


BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%s</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


class SessionBus:
    """A private D-Bus session bus, in a process group of its own. With `services` it is the
    machine's usual session bus, which starts services (the accessibility bus) as its
    children, and stop() ends them with it; without, a bus of our own with no activatable
    services, so nothing of the machine's desktop answers on it."""

    def __init__(self, services=True):
        self.dir = None
        if services:
            argv = ["dbus-daemon", "--session", "--nofork", "--print-address=1"]
        else:
            self.dir = tempfile.mkdtemp(prefix="gs-bus-")
            conf = os.path.join(self.dir, "bus.conf")
            with open(conf, "w") as f:
                f.write(BUS_CONFIG % self.dir)
            argv = ["dbus-daemon", "--nofork", "--print-address=1", "--config-file=" + conf]
        self.proc = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                                     start_new_session=True)
        self.address = self.proc.stdout.readline().strip()
        if not self.address:
            self.stop()
            raise RuntimeError("dbus-daemon gave no bus address")

    def env(self):
        return {"DBUS_SESSION_BUS_ADDRESS": self.address}

    def stop(self):
        stop_group(self.proc, 10)
        if self.dir:
            shutil.rmtree(self.dir, ignore_errors=True)


class A11yBus(SessionBus):
    """A session bus for one shell's accessible objects. A shell started with env() in its
    environment puts its accessible objects (windows, labels, buttons with their tool tips,
    menu items) on the accessibility bus it finds there, and objects() reads them back: the
    texts a person reads, which no screenshot gives as text."""

    READER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "a11y.py")
    # The reader needs the GObject bindings, which only the system's Python has.
    PYTHON = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else "python3"

    def objects(self, pid, focused=False):
        """Every accessible object of process pid, as dicts (role, name, description, showing,
        box = [x, y, width, height] on the screen); with focused, only the objects that have
        the keyboard focus, inside web pages too (role, name, description)."""
        env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=self.address)
        out = run(self.PYTHON, self.READER, str(pid), *(["--focused"] if focused else []),
                  env=env, timeout=60)
        nodes = []
        for line in out.splitlines():
            try:
                nodes.append(json.loads(line))
            except ValueError:
                pass
        return nodes


def at_point(nodes, x, y, role=None):
    """The smallest showing object whose box holds the point (x, y)."""
    best = None
    for n in nodes:
        b = n.get("box")
        if not n.get("showing") or not b or (role and n["role"] != role):
            continue
        if b[0] <= x < b[0] + b[2] and b[1] <= y < b[1] + b[3]:
            if best is None or b[2] * b[3] < best["box"][2] * best["box"][3]:
                best = n
    return best


def recording_desktop(work, tokens=False):
    """A desktop of our own: a default handler for web addresses that records what it is
    asked to open, and a game client that records its parameters. With `tokens` the handler
    asks for startup notification and records the activation token it was handed after each
    address (" token=..."), as a Wayland compositor passes the focus on with it."""
    env = {}
    data = os.path.join(work, "xdg-data")
    config = os.path.join(work, "xdg-config")
    apps = os.path.join(data, "applications")
    os.makedirs(apps, exist_ok=True)
    os.makedirs(config, exist_ok=True)
    links = os.path.join(work, "opened.txt")
    if tokens:
        record = ('#!/bin/sh\nprintf "%%s token=%%s\\n" "$*" "$XDG_ACTIVATION_TOKEN$DESKTOP_STARTUP_ID" >>"%s"\n'
                  % links)
    else:
        record = '#!/bin/sh\nprintf "%%s\\n" "$*" >>"%s"\n' % links
    write_exec(os.path.join(work, "bin", "record-open"), record)
    with open(os.path.join(apps, "gs-recorder.desktop"), "w") as f:
        f.write("[Desktop Entry]\nType=Application\nName=Recorder\nNoDisplay=true\n%s"
                "Exec=%s %%u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n"
                % ("StartupNotify=true\n" if tokens else "", os.path.join(work, "bin", "record-open")))
    defaults = ("x-scheme-handler/http=gs-recorder.desktop\n"
                "x-scheme-handler/https=gs-recorder.desktop\n")
    with open(os.path.join(config, "mimeapps.list"), "w") as f:
        f.write("[Default Applications]\n" + defaults)
    with open(os.path.join(apps, "mimeinfo.cache"), "w") as f:
        f.write("[MIME Cache]\n" + defaults.replace(".desktop\n", ".desktop;\n"))
    env["XDG_DATA_HOME"] = data
    env["XDG_CONFIG_HOME"] = config
    env["XDG_CACHE_HOME"] = os.path.join(work, "xdg-cache")
    env["XDG_DATA_DIRS"] = "/usr/share"
    env["HOME"] = os.path.join(work, "home")
    os.makedirs(env["HOME"], exist_ok=True)

    pf = os.path.join(work, "programs")
    launched = os.path.join(work, "client.txt")
    write_exec(os.path.join(pf, "velko", "webgame", "jvkwebgame.exe"),
               '#!/bin/sh\nprintf "%%s\\n" "$@" >"%s"\n' % launched)
    env["GAMESHELL_PROGRAM_FILES"] = pf
    return env, links, launched


def private_home(folder, runtime=False, programs=False):
    """The environment of a home of its own below `folder`: HOME and every XDG folder in it
    (made), the system's shared data. With `runtime`, a runtime folder only this user reads;
    with `programs`, an empty folder standing for Program Files (no game client there)."""
    home = os.path.join(folder, "home")
    env = {"HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config"),
           "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
           "XDG_CACHE_HOME": os.path.join(home, ".cache"), "XDG_DATA_DIRS": "/usr/share"}
    if runtime:
        env["XDG_RUNTIME_DIR"] = os.path.join(folder, "runtime")
    if programs:
        env["GAMESHELL_PROGRAM_FILES"] = os.path.join(folder, "programs")
    for var in ("HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR",
                "GAMESHELL_PROGRAM_FILES"):
        if var in env:
            os.makedirs(env[var], exist_ok=True)
    if runtime:
        os.chmod(env["XDG_RUNTIME_DIR"], 0o700)
    return env
