"""X windows and the X protocol: a window's role, geometry, title and states; selections and
client messages sent through libX11."""

import ctypes
import re

from .processes import run
from .waits import wait_for


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


def xlib():
    """libX11, with the signatures of the calls made below."""
    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XGetSelectionOwner.restype = ctypes.c_ulong
    x11.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(_XEvent)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return x11


def selection_owner(display, name):
    """The window that owns an X selection (0 for none)."""
    x11 = xlib()
    dpy = x11.XOpenDisplay(display.encode())
    if not dpy:
        return 0
    try:
        return x11.XGetSelectionOwner(dpy, x11.XInternAtom(dpy, name.encode(), 0))
    finally:
        x11.XCloseDisplay(dpy)


def send_client_message(display, window, message_type, data, to_root=False):
    """Sends a 32-bit client message about `window`: to the window itself, or with `to_root`
    to the root window, where the window manager takes it. `data` holds up to five numbers,
    an atom's name (bytes) standing for its atom. False when the display cannot be opened."""
    x11 = xlib()
    dpy = x11.XOpenDisplay(display.encode())
    if not dpy:
        return False
    try:
        e = _XEvent()
        e.xclient.type = 33  # ClientMessage
        e.xclient.send_event = 1
        e.xclient.window = int(window)
        e.xclient.message_type = x11.XInternAtom(dpy, message_type, 0)
        e.xclient.format = 32
        values = [x11.XInternAtom(dpy, v, 0) if isinstance(v, bytes) else v for v in data]
        e.xclient.data[:] = (values + [0] * 5)[:5]
        if to_root:
            # SubstructureRedirectMask | SubstructureNotifyMask
            x11.XSendEvent(dpy, x11.XDefaultRootWindow(dpy), 0, (1 << 20) | (1 << 19), ctypes.byref(e))
        else:
            x11.XSendEvent(dpy, int(window), 0, 0, ctypes.byref(e))
        x11.XFlush(dpy)
        return True
    finally:
        x11.XCloseDisplay(dpy)


def ask_maximise(display, window, states=(b"_NET_WM_STATE_MAXIMIZED_VERT", b"_NET_WM_STATE_MAXIMIZED_HORZ")):
    """Asks the window manager to maximise a window (or to put it in other states, up to
    two), as its keyboard shortcut or its own placement rules would: a _NET_WM_STATE
    message to the root window. False when the display cannot be opened."""
    return send_client_message(display, window, b"_NET_WM_STATE",
                               [1, states[0], states[1] if len(states) > 1 else 0, 1], to_root=True)


def window_role(w):
    m = re.search(r'WM_WINDOW_ROLE\(STRING\) = "([^"]*)"', run("xprop", "-id", w, "WM_WINDOW_ROLE"))
    return m.group(1) if m else ""


def is_viewable(w):
    return "IsViewable" in run("xwininfo", "-id", w)


def geometry(w):
    """(x, y, width, height) of a window on the screen."""
    info = run("xwininfo", "-id", w)
    def field(name):
        m = re.search(r"%s:\s+(-?\d+)" % name, info)
        return int(m.group(1)) if m else 0
    return (field("Absolute upper-left X"), field("Absolute upper-left Y"),
            field("Width"), field("Height"))


def title(w):
    return run("xdotool", "getwindowname", w).rstrip("\n")


def wait_title(w, prefix, timeout=10):
    return wait_for(lambda: title(w) if title(w).startswith(prefix) else None, timeout=timeout)


def net_wm_state(w):
    return run("xprop", "-id", w, "_NET_WM_STATE")
