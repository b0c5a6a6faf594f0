"""One long-lived virtual keyboard and pointer on a wlroots compositor, spoken over the
Wayland wire protocol directly (standard library only, plus libxkbcommon through ctypes for
the keymap). A fresh virtual device per key press loses keys while the seat settles, so the
test keeps this one connection and its two devices for the whole run.

Requests used (opcode order of the protocols):
  wl_display:        0 sync(new_id wl_callback), 1 get_registry(new_id wl_registry)
  wl_registry:       0 bind(uint name, string interface, uint version, new_id)
  zwp_virtual_keyboard_manager_v1: 0 create_virtual_keyboard(object seat, new_id)
  zwp_virtual_keyboard_v1:         0 keymap(uint format, fd, uint size), 1 key(uint time,
                                   uint key, uint state)
  zwlr_virtual_pointer_manager_v1: 0 create_virtual_pointer(object seat, new_id)
  zwlr_virtual_pointer_v1:         1 motion_absolute(uint time, uint x, uint y, uint x_extent,
                                   uint y_extent), 2 button(uint time, uint button,
                                   uint state), 4 frame
"""

import array
import ctypes
import ctypes.util
import os
import re
import socket
import struct
import time

BTN_LEFT, BTN_RIGHT = 0x110, 0x111
KEYMAP_FORMAT_XKB_V1 = 1


class ProtocolError(RuntimeError):
    pass


def _keymap_text():
    """A US keymap as libxkbcommon writes it."""
    lib = ctypes.CDLL(ctypes.util.find_library("xkbcommon") or "libxkbcommon.so.0")
    lib.xkb_context_new.restype = ctypes.c_void_p
    lib.xkb_keymap_new_from_names.restype = ctypes.c_void_p
    lib.xkb_keymap_new_from_names.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_int]
    lib.xkb_keymap_get_as_string.restype = ctypes.c_void_p
    lib.xkb_keymap_get_as_string.argtypes = [ctypes.c_void_p, ctypes.c_int]
    lib.xkb_keymap_unref.argtypes = [ctypes.c_void_p]
    lib.xkb_context_unref.argtypes = [ctypes.c_void_p]

    class RuleNames(ctypes.Structure):
        _fields_ = [(n, ctypes.c_char_p) for n in ("rules", "model", "layout", "variant", "options")]

    ctx = lib.xkb_context_new(0)
    names = RuleNames(b"evdev", b"pc105", b"us", b"", b"")
    keymap = lib.xkb_keymap_new_from_names(ctx, ctypes.byref(names), 0)
    if not keymap:
        raise RuntimeError("libxkbcommon made no keymap")
    raw = lib.xkb_keymap_get_as_string(keymap, 1)
    text = ctypes.string_at(raw)
    libc = ctypes.CDLL(None)
    libc.free.argtypes = [ctypes.c_void_p]
    libc.free(raw)
    lib.xkb_keymap_unref(keymap)
    lib.xkb_context_unref(ctx)
    return text


def _key_codes():
    """Evdev key codes by name ('Tab', 'space', 'Return', 'F4', 'a', ...), from the kernel's
    header where it is installed, else a short table."""
    codes = {}
    try:
        for line in open("/usr/include/linux/input-event-codes.h"):
            m = re.match(r"#define KEY_([A-Z0-9_]+)\s+(\d+)", line)
            if m:
                codes[m.group(1)] = int(m.group(2))
    except OSError:
        codes = {"ESC": 1, "TAB": 15, "ENTER": 28, "SPACE": 57, "F4": 62, "F5": 63}
    aliases = {"Escape": "ESC", "Return": "ENTER", "space": "SPACE", "Tab": "TAB"}
    return codes, aliases


class VirtualInput:
    def __init__(self, socket_path, width, height):
        self.width, self.height = width, height
        self._connect(socket_path)
        want = ("wl_seat", "zwp_virtual_keyboard_manager_v1", "zwlr_virtual_pointer_manager_v1")
        missing = [w for w in want if w not in self.globals]
        if missing:
            raise ProtocolError("the compositor offers no %s" % ", ".join(missing))
        seat = self._bind("wl_seat", 1)
        kbd_mgr = self._bind("zwp_virtual_keyboard_manager_v1", 1)
        ptr_mgr = self._bind("zwlr_virtual_pointer_manager_v1", 1)
        self.keyboard = self._new_id()
        self._send(kbd_mgr, 0, struct.pack("<II", seat, self.keyboard))
        keymap = _keymap_text() + b"\0"
        fd = os.memfd_create("gs-keymap", os.MFD_CLOEXEC)
        os.write(fd, keymap)
        self._send(self.keyboard, 0, struct.pack("<II", KEYMAP_FORMAT_XKB_V1, len(keymap)), fds=[fd])
        os.close(fd)
        self.pointer = self._new_id()
        self._send(ptr_mgr, 0, struct.pack("<II", seat, self.pointer))
        self.roundtrip()

    def _connect(self, socket_path):
        """Connects to the compositor and reads its globals (the registry's first answers)."""
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(socket_path)
        self.sock.settimeout(10)
        self.next_id = 2
        self.buf = b""
        self.globals = {}
        self.callbacks = {}
        self.codes, self.aliases = _key_codes()
        self.t0 = time.monotonic()
        self.registry = self._new_id()
        self._send(1, 1, struct.pack("<I", self.registry))
        self.roundtrip()

    # --- wire --------------------------------------------------------------------------
    def _new_id(self):
        i = self.next_id
        self.next_id += 1
        return i

    def _send(self, obj, opcode, payload, fds=None):
        msg = struct.pack("<II", obj, ((8 + len(payload)) << 16) | opcode) + payload
        if fds:
            self.sock.sendmsg([msg], [(socket.SOL_SOCKET, socket.SCM_RIGHTS, array.array("i", fds))])
        else:
            self.sock.sendall(msg)

    @staticmethod
    def _string(s):
        b = s.encode() + b"\0"
        return struct.pack("<I", len(b)) + b + b"\0" * ((4 - len(b) % 4) % 4)

    def _bind(self, interface, version):
        name, offered = self.globals[interface]
        new = self._new_id()
        self._send(self.registry, 0, struct.pack("<I", name) + self._string(interface) +
                   struct.pack("<II", min(version, offered), new))
        return new

    def _read_events(self):
        data = self.sock.recv(65536)
        if not data:
            raise ProtocolError("the compositor closed the connection")
        self.buf += data
        while len(self.buf) >= 8:
            obj, word = struct.unpack_from("<II", self.buf)
            size, opcode = word >> 16, word & 0xFFFF
            if len(self.buf) < size:
                break
            body, self.buf = self.buf[8:size], self.buf[size:]
            if obj == 1 and opcode == 0:  # wl_display.error
                oid, code, n = struct.unpack_from("<III", body)
                raise ProtocolError("protocol error on object %d, code %d: %s" %
                                    (oid, code, body[12:12 + n - 1].decode(errors="replace")))
            if obj == self.registry and opcode == 0:  # wl_registry.global
                name, n = struct.unpack_from("<II", body)
                iface = body[8:8 + n - 1].decode()
                off = 8 + n + ((4 - n % 4) % 4)
                (version,) = struct.unpack_from("<I", body, off)
                self.globals[iface] = (name, version)
            elif obj in self.callbacks and opcode == 0:  # wl_callback.done
                self.callbacks[obj] = True

    def roundtrip(self):
        cb = self._new_id()
        self.callbacks[cb] = False
        self._send(1, 0, struct.pack("<I", cb))
        while not self.callbacks[cb]:
            self._read_events()
        del self.callbacks[cb]

    def _now(self):
        return int((time.monotonic() - self.t0) * 1000) & 0xFFFFFFFF

    # --- input -------------------------------------------------------------------------
    # The pauses below are the gestures' own timing, as a hand makes them: a key held for
    # 20 ms, the hover before a press, the steps of a drag, the gap inside a double-click.
    # Nothing here waits for the shell; the callers wait for what they can see.
    def code(self, name):
        n = self.aliases.get(name, name)
        n = n.upper()
        if n not in self.codes:
            raise KeyError("no key named %r" % name)
        return self.codes[n]

    def key(self, *names, delay=0.05):
        """Presses and releases each named key in turn."""
        for name in names:
            c = self.code(name)
            self._send(self.keyboard, 1, struct.pack("<III", self._now(), c, 1))
            self.roundtrip()
            time.sleep(0.02)
            self._send(self.keyboard, 1, struct.pack("<III", self._now(), c, 0))
            self.roundtrip()
            time.sleep(delay)

    def move(self, x, y):
        self._send(self.pointer, 1, struct.pack("<IIIII", self._now(), max(0, int(x)), max(0, int(y)),
                                                self.width, self.height))
        self._send(self.pointer, 4, b"")
        self.roundtrip()

    def button(self, pressed, button=BTN_LEFT):
        self._send(self.pointer, 2, struct.pack("<III", self._now(), button, 1 if pressed else 0))
        self._send(self.pointer, 4, b"")
        self.roundtrip()

    def click(self, x, y, button=BTN_LEFT, repeat=1):
        self.move(x, y)
        time.sleep(0.15)
        for i in range(repeat):
            self.button(True, button)
            time.sleep(0.03)
            self.button(False, button)
            if i + 1 < repeat:
                time.sleep(0.1)

    def drag(self, x, y, dx, dy, arrived, steps=10, timeout=10.0):
        """Presses the left button at (x, y), moves by (dx, dy) and lets go once arrived()
        says the window followed. A compositor anchors its move or resize where the pointer is
        when the client asks for it, and motion before that is lost: so the pointer goes one
        pixel on and back until the window has followed. What arrived() returned last."""
        self.move(x, y)
        time.sleep(0.3)
        self.button(True)
        time.sleep(0.1)
        for i in range(1, steps + 1):
            self.move(x + dx * i // steps, y + dy * i // steps)
            time.sleep(0.05)
        ex, ey = x + dx, y + dy
        end = time.monotonic() + timeout
        try:
            while True:
                ok = arrived()
                if ok or time.monotonic() >= end:
                    return ok
                self.move(ex + 1, ey + 1)
                self.move(ex, ey)
                time.sleep(0.25)  # the poll interval of the wait
        finally:
            self.button(False)

    def close(self):
        try:
            self.sock.close()
        except OSError:
            pass
