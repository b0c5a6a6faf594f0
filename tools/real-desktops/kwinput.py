"""Keys and pointer on KWin through its fake-input protocol (org_kde_kwin_fake_input), over
the Wayland wire with the connection code of tests/harness/wlinput.py. KWin 5.27 grants the
protocol to any client that authenticates, so it can stand in for a player's hands.

Requests used (opcode order of the protocol):
  org_kde_kwin_fake_input: 0 authenticate(string application, string reason),
                           2 button(uint button, uint state), 9 pointer_motion_absolute(fixed x,
                           fixed y) (v3), 10 keyboard_key(uint key, uint state) (v4)
"""

import os
import struct
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests"))
from harness import wlinput  # noqa: E402


class FakeInput(wlinput.VirtualInput):
    def __init__(self, socket_path):  # noqa: super().__init__ binds wlroots' protocols instead
        self._connect(socket_path)
        if "org_kde_kwin_fake_input" not in self.globals:
            raise wlinput.ProtocolError("the compositor offers no org_kde_kwin_fake_input")
        self.version = self.globals["org_kde_kwin_fake_input"][1]
        self.fake = self._bind("org_kde_kwin_fake_input", 4)
        self._send(self.fake, 0, self._string("gameshell observer") + self._string("drives the shell"))
        self.roundtrip()

    def key(self, *names, delay=0.05):
        for name in names:
            c = self.code(name)
            for state in (1, 0):
                self._send(self.fake, 10, struct.pack("<II", c, state))
                self.roundtrip()
                time.sleep(0.02)
            time.sleep(delay)

    def move(self, x, y):
        self._send(self.fake, 9, struct.pack("<ii", int(x * 256), int(y * 256)))
        self.roundtrip()

    def button(self, pressed, button=wlinput.BTN_LEFT):
        self._send(self.fake, 2, struct.pack("<II", button, 1 if pressed else 0))
        self.roundtrip()
