"""The shell's global-shortcut conversation from a run's bus-monitor.log: its calls to the
portal and the answers, the backend's calls to kglobalaccel, and the activations.

    portal_excerpt.py RUN_DIR > excerpt.txt
"""

import re
import sys


def main():
    text = open(sys.argv[1] + "/bus-monitor.log", errors="replace").read()
    shell = set()
    for m in re.finditer(r"sender=(:\d+\.\d+) -> destination=org\.freedesktop\.portal\.Desktop .*host\.portal\.Registry", text):
        shell.add(m.group(1))
    out = []
    for msg in re.split(r"\n(?=\S)", text):
        head = msg.split("\n", 1)[0]
        if any(k in head for k in ("AddMatch", "RemoveMatch", "NameOwnerChanged", "org.gs.Observer",
                                   "member=Hello", "org.freedesktop.DBus;", "member=GetAll")):
            continue
        if head.startswith("error") and "UnknownObject" in head:
            continue
        mine = any("sender=%s " % s in head or "destination=%s " % s in head for s in shell)
        if head.startswith("method return") and not mine:
            continue
        if mine or "GlobalShortcuts" in head or ("kglobalaccel" in head and "gameshell" in msg):
            out.append(msg)
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
