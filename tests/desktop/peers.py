"""Scripted desktop peers on a private session bus, in GIO: a StatusNotifier watcher, a host
(the part of a panel that reads an item), and a global-shortcuts portal. Each records what it
was asked, so a test can compare it with what it expects."""

import os
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import harness as gd  # noqa: E402

import gi  # noqa: E402
gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402


class PrivateBus(gd.SessionBus):
    """A session bus of our own with no activatable services, so nothing of the machine's
    desktop answers on it. A GLib loop runs the peers' side in a thread."""

    def __init__(self):
        super().__init__(services=False)
        self.context = GLib.MainContext.default()
        self.loop = GLib.MainLoop.new(self.context, False)
        self.thread = threading.Thread(target=self.loop.run, daemon=True)
        self.thread.start()

    def connect(self):
        """A new connection of its own (a separate peer on the bus)."""
        flags = (Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
                 Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)
        return Gio.DBusConnection.new_for_address_sync(self.address, flags, None, None)

    def stop(self):
        self.loop.quit()
        self.thread.join(timeout=5)
        super().stop()


def own_name(conn, name):
    r = conn.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                       "RequestName", GLib.Variant("(su)", (name, 4)), GLib.VariantType("(u)"),
                       Gio.DBusCallFlags.NONE, 5000, None)
    if r.unpack()[0] != 1:
        raise RuntimeError("could not own %s" % name)


def name_owner(conn, name):
    try:
        return conn.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                              "GetNameOwner", GLib.Variant("(s)", (name,)), GLib.VariantType("(s)"),
                              Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]
    except GLib.Error:
        return None


def call(conn, dest, path, iface, method, sig, args, timeout=5000):
    """A method call; returns ("ok", value) or ("error", message)."""
    try:
        params = GLib.Variant(sig, args) if sig is not None else None
        r = conn.call_sync(dest, path, iface, method, params, None, Gio.DBusCallFlags.NONE,
                           timeout, None)
        return ("ok", r.unpack() if r is not None else None)
    except GLib.Error as e:
        return ("error", e.message)


def get_property(conn, dest, path, iface, name):
    st, v = call(conn, dest, path, "org.freedesktop.DBus.Properties", "Get", "(ss)", (iface, name))
    return v[0] if st == "ok" else None


def _node(xml):
    return Gio.DBusNodeInfo.new_for_xml(xml).interfaces[0]


WATCHER_XML = """<node><interface name="org.kde.StatusNotifierWatcher">
 <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
 <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
 <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
 <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
 <signal name="StatusNotifierHostRegistered"/>
 <signal name="StatusNotifierHostUnregistered"/>
 <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
 <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
 <property name="ProtocolVersion" type="i" access="read"/>
</interface></node>"""


class Watcher:
    """org.kde.StatusNotifierWatcher: keeps the registered items (by bus name) until their
    owner leaves the bus. refuse=True answers every item registration with an error."""

    def __init__(self, bus, refuse=False):
        self.conn = bus.connect()
        self.refuse = refuse
        self.items = []          # service names, in registration order
        self.registrations = []  # every call: (sender, argument)
        self.hosts = []
        self.lock = threading.Lock()
        self.conn.register_object("/StatusNotifierWatcher", _node(WATCHER_XML), self._method,
                                  self._get, None)
        self.conn.signal_subscribe("org.freedesktop.DBus", "org.freedesktop.DBus",
                                   "NameOwnerChanged", "/org/freedesktop/DBus", None,
                                   Gio.DBusSignalFlags.NONE, self._owner_changed)
        own_name(self.conn, "org.kde.StatusNotifierWatcher")

    def _method(self, conn, sender, path, iface, method, params, inv):
        arg = params.unpack()[0]
        if method == "RegisterStatusNotifierItem":
            with self.lock:
                self.registrations.append((sender, arg))
            if self.refuse:
                inv.return_dbus_error("org.freedesktop.DBus.Error.AccessDenied", "no items here")
                return
            service = arg if not arg.startswith("/") else sender
            with self.lock:
                if service not in self.items:
                    self.items.append(service)
            inv.return_value(None)
            conn.emit_signal(None, path, iface, "StatusNotifierItemRegistered",
                             GLib.Variant("(s)", (service,)))
        else:
            with self.lock:
                self.hosts.append(arg)
            inv.return_value(None)
            conn.emit_signal(None, path, iface, "StatusNotifierHostRegistered", None)

    def _get(self, conn, sender, path, iface, name):
        with self.lock:
            if name == "RegisteredStatusNotifierItems":
                return GLib.Variant("as", list(self.items))
            if name == "IsStatusNotifierHostRegistered":
                return GLib.Variant("b", bool(self.hosts))
        return GLib.Variant("i", 0)

    def _owner_changed(self, conn, sender, path, iface, signal, params):
        name, old, new = params.unpack()
        if new:
            return
        with self.lock:
            gone = [s for s in self.items if s == name or s == old]
            self.items = [s for s in self.items if s not in gone]
        for s in gone:
            self.conn.emit_signal(None, "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
                                  "StatusNotifierItemUnregistered", GLib.Variant("(s)", (s,)))

    def registered(self):
        with self.lock:
            return list(self.items)


class Host:
    """A panel's side: registers as a host, then reads items as a panel would."""

    def __init__(self, bus, watcher_conn=None):
        self.conn = bus.connect()
        name = "org.kde.StatusNotifierHost-%d" % os.getpid()
        own_name(self.conn, name)
        st, v = call(self.conn, "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                     "org.kde.StatusNotifierWatcher", "RegisterStatusNotifierHost", "(s)", (name,))
        if st != "ok":
            raise RuntimeError("host registration: %s" % v)

    def item(self, service, name):
        return get_property(self.conn, service, "/StatusNotifierItem", "org.kde.StatusNotifierItem", name)

    def item_call(self, service, method, sig, args, path="/StatusNotifierItem",
                  iface="org.kde.StatusNotifierItem"):
        return call(self.conn, service, path, iface, method, sig, args)

    def menu_call(self, service, menu_path, method, sig, args, timeout=5000):
        return call(self.conn, service, menu_path, "com.canonical.dbusmenu", method, sig, args, timeout)

    def menu_entries(self, service, menu_path):
        """The top-level entries' (label, enabled) in display order, or None. An entry without
        an "enabled" property is enabled."""
        st, v = self.menu_call(service, menu_path, "GetLayout", "(iias)", (0, -1, []))
        if st != "ok":
            return None
        _, (root_id, _props, children) = v
        return [(c[1].get("label"), c[1].get("enabled", True)) for c in children]

    def menu_click_async(self, service, menu_path, item_id):
        """A click as a panel sends it, without waiting for the answer."""
        self.conn.call(service, menu_path, "com.canonical.dbusmenu", "Event",
                       GLib.Variant("(isvu)", (item_id, "clicked", GLib.Variant("s", ""), 0)),
                       None, Gio.DBusCallFlags.NONE, 5000, None, None)


PORTAL_XML = """<node>
<interface name="org.freedesktop.portal.GlobalShortcuts">
 <method name="CreateSession"><arg type="a{sv}" direction="in"/><arg type="o" direction="out"/></method>
 <method name="BindShortcuts"><arg type="o" direction="in"/><arg type="a(sa{sv})" direction="in"/>
  <arg type="s" direction="in"/><arg type="a{sv}" direction="in"/><arg type="o" direction="out"/></method>
 <method name="ListShortcuts"><arg type="o" direction="in"/><arg type="a{sv}" direction="in"/>
  <arg type="o" direction="out"/></method>
 <signal name="Activated"><arg type="o"/><arg type="s"/><arg type="t"/><arg type="a{sv}"/></signal>
 <signal name="Deactivated"><arg type="o"/><arg type="s"/><arg type="t"/><arg type="a{sv}"/></signal>
 <property name="version" type="u" access="read"/>
</interface>
<interface name="org.freedesktop.host.portal.Registry">
 <method name="Register"><arg type="s" direction="in"/><arg type="a{sv}" direction="in"/></method>
</interface>
</node>"""


class Portal:
    """org.freedesktop.portal.Desktop with the GlobalShortcuts interface and the host registry.
    mode: "ok" answers everything; "refuse" answers CreateSession with response 2 (cancelled);
    "silent" never answers any call; "bind-at-create" binds the shortcuts that CreateSession's
    options carry and binds nothing in BindShortcuts, which only opens the desktop's shortcut
    settings in front of the player (counted in `settings_opened`), as KDE Plasma 5.27's does. `remembered` holds shortcuts bound in earlier sessions,
    as a real portal keeps them per application."""

    def __init__(self, bus, mode="ok", remembered=None):
        self.conn = bus.connect()
        self.mode = mode
        self.calls = []             # (method, sender, first argument)
        self.remembered = remembered if remembered is not None else {}
        self.held = []              # invocations never answered (silent mode)
        self.sessions = {}          # session path -> sender
        self.settings_opened = 0
        self.lock = threading.Lock()
        node = Gio.DBusNodeInfo.new_for_xml(PORTAL_XML)
        for iface in node.interfaces:
            self.conn.register_object("/org/freedesktop/portal/desktop", iface, self._method,
                                      self._get, None)
        own_name(self.conn, "org.freedesktop.portal.Desktop")

    def _get(self, *a):
        return GLib.Variant("u", 1)

    def _request_path(self, sender, options):
        token = options.get("handle_token", "t%d" % len(self.calls))
        return "/org/freedesktop/portal/desktop/request/%s/%s" % (
            sender[1:].replace(".", "_"), token)

    def _respond(self, sender, path, code, results):
        # After the method's answer, as a real portal does once the player has decided.
        def later():
            self.conn.emit_signal(sender, path, "org.freedesktop.portal.Request", "Response",
                                  GLib.Variant("(ua{sv})", (code, results)))
            return False
        GLib.timeout_add(50, later)

    def _method(self, conn, sender, path, iface, method, params, inv):
        args = params.unpack()
        with self.lock:
            self.calls.append((method, sender, args[0] if args else None))
        if self.mode == "silent":
            self.held.append(inv)
            return
        if method == "Register":
            inv.return_value(None)
            return
        if method == "CreateSession":
            options = args[0]
            req = self._request_path(sender, options)
            inv.return_value(GLib.Variant("(o)", (req,)))
            if self.mode == "refuse":
                self._respond(sender, req, 2, {})
                return
            session = "/org/freedesktop/portal/desktop/session/%s/%s" % (
                sender[1:].replace(".", "_"), options.get("session_handle_token", "s"))
            results = {"session_handle": GLib.Variant("s", session)}
            with self.lock:
                self.sessions[session] = sender
                if self.mode == "bind-at-create":
                    for sid, props in options.get("shortcuts", []):
                        self.remembered[sid] = props
                    results["shortcuts"] = GLib.Variant("a(sa{sv})", self._listed())
            self._respond(sender, req, 0, results)
            return
        if method in ("ListShortcuts", "BindShortcuts"):
            session = args[0]
            options = args[3] if method == "BindShortcuts" else args[1]
            req = self._request_path(sender, options)
            inv.return_value(GLib.Variant("(o)", (req,)))
            with self.lock:
                if method == "BindShortcuts" and self.mode == "bind-at-create":
                    self.settings_opened += 1
                elif method == "BindShortcuts":
                    for sid, props in args[1]:
                        self.remembered[sid] = props
                listed = self._listed()
            self._respond(sender, req, 0, {"shortcuts": GLib.Variant("a(sa{sv})", listed)})
            return
        inv.return_dbus_error("org.freedesktop.DBus.Error.UnknownMethod", method)

    def _listed(self):
        return [(sid, {"description": GLib.Variant("s", p.get("description", "")),
                       "trigger_description": GLib.Variant("s", "F4")})
                for sid, p in self.remembered.items()]

    def count(self, method):
        with self.lock:
            return sum(1 for c in self.calls if c[0] == method)

    def methods(self):
        with self.lock:
            return [c[0] for c in self.calls]

    def session(self):
        """The latest session."""
        with self.lock:
            return list(self.sessions)[-1] if self.sessions else None

    def emit_raw(self, signature, values):
        """An Activated signal with whatever body, as a broken portal might send it."""
        session = self.session()
        self.conn.emit_signal(self.sessions.get(session), "/org/freedesktop/portal/desktop",
                              "org.freedesktop.portal.GlobalShortcuts", "Activated",
                              GLib.Variant(signature, values) if signature else None)

    def activate(self, shortcut_id, session=None):
        session = session or self.session()
        sender = self.sessions.get(session)
        self.conn.emit_signal(sender, "/org/freedesktop/portal/desktop",
                              "org.freedesktop.portal.GlobalShortcuts", "Activated",
                              GLib.Variant("(osta{sv})", (session, shortcut_id,
                                                          int(time.time() * 1000), {})))
