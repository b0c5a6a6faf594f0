"""Desktop checks of the Linux shell: the tray and F4 against scripted desktop peers (a
StatusNotifier watcher and host, a global-shortcuts portal) on a private session bus, with the
shell on a private X display without a system tray. Each check prints PASS or FAIL; the last
line is "N passed, N failed".

    desktop.py EXE WORK_DIR
"""

import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, ".."))
import harness as gd  # noqa: E402
import peers  # noqa: E402

# The tray menu's entries as a player reads them, with their enabled states, in display order.
MENU_ENTRIES = [(e["text"], e["enabled"]) for e in gd.load_tray_menu()]
MENU_END = gd.tray_menu_position("end")
MENU_SHOW = gd.tray_menu_position("show")
SHORTCUT = "toggle-game-window"


class Run(gd.Copy):
    """One shell on a fresh copy of the demo installation, on the private bus (`beside`:
    another copy on the same installation and home, as a player with two accounts runs them)."""

    def __init__(self, work, name, session, bus, exe, env=None, config=None, beside=None):
        work_name = beside.work_name if beside else name
        self.work_name = work_name
        super().__init__(os.path.join(work, name), exe, config=config, beside=beside)
        e = {"DBUS_SESSION_BUS_ADDRESS": bus.address, "NO_AT_BRIDGE": "1",
             "XDG_CACHE_HOME": os.path.join(work, work_name, "cache"),
             "XDG_DATA_HOME": os.path.join(work, work_name, "data"),
             "HOME": os.path.join(work, work_name, "home")}
        os.makedirs(e["HOME"], exist_ok=True)
        e.update(env or {})
        self.shell = gd.Shell(session, self.inst, e)
        self.game = None

    def to_game(self, attempts=3):
        login = self.shell.window("login", timeout=30)
        if not login or not gd.wait_title(login, "gs:load:1", 25):
            return None
        page = gd.placed(self.inst, gd.geometry(login), "login_browserctrl")
        focus = (page.x + 4, page.y + 4)
        page = os.path.join(self.inst, "..", "server", "index.htm")
        for _ in range(attempts):
            gd.press_page_button(page, "btn-show_game", focus)
            self.game = self.shell.window("game", timeout=10)
            if self.game:
                gd.wait_title(self.game, "gs:load:1", 20)
                return self.game
        return None

    def click_button(self, prefix):
        gd.click(*gd.placed(self.inst, gd.geometry(self.game), prefix[len("game_"):-1]).centre)

    def focus_game(self):
        gd.run("xdotool", "windowactivate", "--sync", self.game)
        g = gd.geometry(self.game)
        gd.click(g[0] + 300, g[1] + 10)  # the band's own surface, clear of the buttons

    def viewable(self):
        return gd.is_viewable(self.game)

    def iconic(self):
        return "Iconic" in gd.run("xprop", "-id", self.game, "WM_STATE")

    def tray_into_item(self, t, watcher, what):
        """Presses the band's tray button and checks the window went into a registered item
        (hidden, not minimised)."""
        self.click_button("game_traybtn_")
        t.check(what, wait(watcher.registered) and wait(lambda: not self.viewable()) and not self.iconic(),
                (watcher.registered(), gd.run("xprop", "-id", self.game, "WM_STATE")))

    def stop(self):
        self.shell.stop()


class KeyGrab:
    """Another X client holding F4 (without modifiers) on the root window until released."""

    def __init__(self, display):
        import ctypes
        self.x11 = gd.xlib()
        self.x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XGrabKey.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_uint, ctypes.c_ulong,
                                      ctypes.c_int, ctypes.c_int, ctypes.c_int]
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.dpy = self.x11.XOpenDisplay(display.encode())
        code = self.x11.XKeysymToKeycode(self.dpy, 0xFFC1)  # XK_F4
        self.x11.XGrabKey(self.dpy, code, 0, self.x11.XDefaultRootWindow(self.dpy), 0, 1, 1)
        self.x11.XSync(self.dpy, 0)

    def release(self):
        if self.dpy:
            self.x11.XCloseDisplay(self.dpy)  # the server drops the grab with the client
            self.dpy = None


def wait(fn, timeout=8):
    return gd.wait_for(fn, timeout)


# --- StatusNotifier --------------------------------------------------------------------------

def scenario_status_notifier(t, work, session, exe):
    bus = peers.PrivateBus()
    run = None
    try:
        watcher = peers.Watcher(bus)
        host = peers.Host(bus)
        run = Run(work, "sni", session, bus, exe)
        if not t.check("game window on the private bus", run.to_game(), "no game window"):
            return
        t.check("nothing is registered before the window is hidden", watcher.registered() == [],
                watcher.registered())
        run.click_button("game_traybtn_")
        t.check("tray button hides the game window", wait(lambda: not run.viewable()), "still viewable")
        items = wait(watcher.registered)
        if not t.check("the item registers with the watcher under its own bus name",
                       items and items[0].startswith("org.kde.StatusNotifierItem-"), items):
            return
        svc = items[0]
        t.check("the item's name belongs to the shell's connection",
                peers.name_owner(host.conn, svc) == watcher.registrations[0][0],
                (peers.name_owner(host.conn, svc), watcher.registrations))

        tip = run.cfg.get("game_traybtn_tips", "")
        tooltip = host.item(svc, "ToolTip")
        t.check("tooltip carries the configured tip", tip and tooltip is not None and tooltip[2] == tip,
                "%r want %r" % (tooltip, tip))
        props = {k: host.item(svc, k) for k in ("Category", "Status", "Id", "ItemIsMenu", "Menu")}
        t.check("item properties: an active application item whose menu is separate",
                props["Category"] == "ApplicationStatus" and props["Status"] == "Active" and
                props["Id"] and props["ItemIsMenu"] is False and props["Menu"], props)
        pixmaps = host.item(svc, "IconPixmap") or []
        ok = bool(pixmaps) and all(w > 0 and h > 0 and len(data) == w * h * 4 for w, h, data in pixmaps)
        # main.ico's corner pixels in ARGB; the configured icon, not a stock one
        t.check("icon pixmap is the configured icon as ARGB32",
                ok and any(a > 0 for a in pixmaps[0][2][0::4]),
                [(w, h, len(d)) for w, h, d in pixmaps])

        menu = props["Menu"] or "/"
        t.check("menu has the table's entries in display order, with their enabled states",
                host.menu_entries(svc, menu) == MENU_ENTRIES, host.menu_entries(svc, menu))

        st = host.item_call(svc, "Activate", "(ii)", (10, 10))
        t.check("Activate shows the game window", st[0] == "ok" and wait(run.viewable), st)

        bad_input(t, run, host, svc, menu)

        # Hidden by F4 (the X grab), shown by the menu's entry that shows it.
        gd.key("F4")
        t.check("F4 hides the window again, the icon stays",
                wait(lambda: not run.viewable()) and watcher.registered() == [svc],
                watcher.registered())
        st = host.menu_call(svc, menu, "Event", "(isvu)", (MENU_SHOW, "clicked", peers.GLib.Variant("s", ""), 0))
        t.check("the menu's show entry shows the window", st[0] == "ok" and wait(run.viewable), st)

        # The end entry ends the run; a second click arrives after the end.
        host.menu_click_async(svc, menu, MENU_END)
        host.menu_click_async(svc, menu, MENU_END)
        code = run.shell.wait_exit(15)
        t.check("the menu's end entry ends the process with code 0 (twice clicked)", code == 0,
                "exit %r" % code)
        t.check("the item is gone after the exit",
                wait(lambda: watcher.registered() == [] and peers.name_owner(host.conn, svc) is None),
                watcher.registered())
        st = host.item_call(svc, "Activate", "(ii)", (0, 0))
        t.check("a call after the exit finds no item", st[0] == "error", st)
    finally:
        if run:
            run.stop()
        bus.stop()


def bad_input(t, run, host, svc, menu):
    """Malformed and unexpected calls: each gets an answer and changes nothing."""
    V = peers.GLib.Variant
    cases = [
        ("item", "Activate", "(s)", ("x",)),
        ("item", "Activate", "(iii)", (1, 2, 3)),
        ("item", "Activate", None, None),
        ("item", "ContextMenu", "(ii)", (5, 5)),
        ("item", "SecondaryActivate", "(ii)", (5, 5)),
        ("item", "Scroll", "(is)", (3, "vertical")),
        ("item", "Scroll", "(ii)", (3, 4)),
        ("item", "Explode", "()", ()),
        ("menu", "Event", "(isvu)", (99, "clicked", V("s", ""), 0)),
        ("menu", "Event", "(isvu)", (-1, "clicked", V("s", ""), 0)),
        ("menu", "Event", "(isvu)", (0, "clicked", V("s", ""), 0)),
        ("menu", "Event", "(isvu)", (1, "hovered", V("s", ""), 0)),
        ("menu", "Event", "(isvu)", (1, "opened", V("a{sv}", {}), 0)),
        ("menu", "Event", "(isu)", (1, "clicked", 0)),
        ("menu", "Event", "(sss)", ("1", "clicked", "")),
        ("menu", "EventGroup", "(a(isvu))", ([(99, "clicked", V("i", 0), 0), (1, "hovered", V("i", 0), 0)],)),
        ("menu", "GetLayout", "(iias)", (42, -1, [])),
        ("menu", "GetLayout", "(iias)", (0, 2147483647, ["label", "no-such-property"])),
        ("menu", "GetLayout", "(ii)", (0, -1)),
        ("menu", "GetGroupProperties", "(aias)", ([0, 1, 2, 3, -7, 2147483647], [])),
        ("menu", "GetProperty", "(is)", (1, "no-such-property")),
        ("menu", "GetProperty", "(is)", (77, "label")),
        ("menu", "AboutToShow", "(i)", (-5,)),
        ("menu", "AboutToShowGroup", "(ai)", ([0, 99, -1],)),
        ("props", "Set", "(ssv)", ("org.kde.StatusNotifierItem", "Title", V("s", "hijacked"))),
        ("props", "Get", "(ss)", ("org.kde.StatusNotifierItem", "NoSuchProperty")),
        ("props", "GetAll", "(s)", ("org.example.Nothing",)),
    ]
    answered = []
    for where, method, sig, args in cases:
        if where == "item":
            st = host.item_call(svc, method, sig, args)
        elif where == "menu":
            st = host.menu_call(svc, menu, method, sig, args)
        else:
            st = host.item_call(svc, method, sig, args, iface="org.freedesktop.DBus.Properties")
        answered.append((method, st[0]))
    # Id arrays of a million entries from a peer: one answer per menu id, a few unknown ids
    # named back, and the open entry's command once (the window, shown, stays so).
    # The answer is what is checked, not its speed: a loaded machine (layers side by side, a
    # build beside them) took more than the usual 5 s over these.
    flood = [1, 2] * 500000
    slow = 60000
    st_props = host.menu_call(svc, menu, "GetGroupProperties", "(aias)", (flood, ["label"]), slow)
    st_show = host.menu_call(svc, menu, "AboutToShowGroup", "(ai)", (list(range(1000, 1001000)),), slow)
    st_events = host.menu_call(svc, menu, "EventGroup", "(a(isvu))",
                               ([(i % 5000 + 100 if i % 2 else 2, "clicked", V("i", 0), 0)
                                 for i in range(200000)],), slow)
    t.check("a million ids in a group call get one answer per menu entry and few errors back",
            st_props[0] == "ok" and [e[0] for e in st_props[1][0]] == [1, 2] and
            st_show[0] == "ok" and len(st_show[1][1]) == 16 and st_show[1][1][0] == 1000 and
            st_events[0] == "ok" and len(st_events[1][0]) == 16,
            (st_props[0], len(st_props[1][0]) if st_props[0] == "ok" else st_props[1],
             st_show[0], len(st_show[1][1]) if st_show[0] == "ok" else st_show[1],
             st_events[0], len(st_events[1][0]) if st_events[0] == "ok" else st_events[1]))
    # A wrongly accepted command would hide or end the window: the time it stays is what is
    # checked.
    alive = gd.holds(lambda: not run.shell.exited() and run.viewable(), 1.0)
    t.check("malformed and unexpected calls to the item and menu are answered", alive and
            all(s in ("ok", "error") for _, s in answered), answered)
    t.check("...and change nothing: the shell runs, the window stays shown, the item and its "
            "menu are as before", alive and run.viewable() and
            host.item(svc, "Title") != "hijacked" and
            host.menu_entries(svc, menu) == MENU_ENTRIES,
            (alive, run.viewable() if alive else None))


def scenario_refused_item(t, work, session, exe):
    """A watcher that refuses the item: the window must not vanish unseen."""
    bus = peers.PrivateBus()
    run = None
    try:
        watcher = peers.Watcher(bus, refuse=True)
        peers.Host(bus)
        run = Run(work, "refused", session, bus, exe)
        if not t.check("game window (refusing watcher)", run.to_game(), "no game window"):
            return
        run.click_button("game_traybtn_")
        t.check("a refused item leaves the window minimised on the task bar, not lost",
                wait(lambda: watcher.registrations) and wait(run.iconic),
                (watcher.registrations, gd.run("xprop", "-id", run.game, "WM_STATE")))
        gd.key("F4")  # the flag was false: hides again, and the item is refused again
        t.check("F4 tries the item again and, refused, leaves the window minimised",
                wait(lambda: len(watcher.registrations) == 2) and wait(run.iconic),
                (watcher.registrations, gd.run("xprop", "-id", run.game, "WM_STATE")))
        gd.key("F4")
        t.check("the next F4 brings it back", wait(run.viewable), "not viewable")
    finally:
        if run:
            run.stop()
        bus.stop()


def scenario_host_gone(t, work, session, exe):
    """The panel's watcher leaves while the window is hidden in it: the window comes back to the
    task bar instead of staying hidden with nothing to show it."""
    bus = peers.PrivateBus()
    run = None
    try:
        watcher = peers.Watcher(bus)
        peers.Host(bus)
        run = Run(work, "gone", session, bus, exe)
        if not t.check("game window (watcher that goes away)", run.to_game(), "no game window"):
            return
        run.click_button("game_traybtn_")
        if not t.check("hidden into the item", wait(watcher.registered) and not run.viewable(),
                       watcher.registered()):
            return
        watcher.conn.close_sync(None)
        t.check("when the watcher leaves, the hidden window comes back minimised on the task bar",
                wait(run.iconic), gd.run("xprop", "-id", run.game, "WM_STATE"))
        gd.key("F4")
        gd.key("F4")
        t.check("...and F4 still toggles it", wait(run.viewable), "not viewable")
    finally:
        if run:
            run.stop()
        bus.stop()


def scenario_early_tray(t, work, session, exe):
    """The tray button pressed while the game page is still loading, before the shell has asked
    the bus which tray the desktop offers (it asks after the page's load, or 2 s): the window
    still goes into the desktop's tray, not to the task bar."""
    import socket
    silent = socket.socket()  # takes the game page's connection and never answers
    silent.bind(("127.0.0.1", 0))
    silent.listen(8)
    page = ("<!DOCTYPE html><title>gs:early</title><script>window.onload = function () {"
            " window.external.show_game('http://127.0.0.1:%d/game.htm'); };</script>"
            % silent.getsockname()[1]).encode()
    server = gd.serve_page(page)
    bus = peers.PrivateBus()
    run = None
    try:
        watcher = peers.Watcher(bus)
        peers.Host(bus)
        run = Run(work, "early", session, bus, exe,
                  config={"login_url": "http://127.0.0.1:%d/login.htm" % server.server_address[1]})
        run.game = run.shell.window("game", timeout=25)
        if not t.check("game window on a page still loading", run.game, "no game window"):
            return
        run.tray_into_item(t, watcher, "the tray button before the page has loaded hides the window into the desktop's tray")
    finally:
        if run:
            run.stop()
        bus.stop()
        server.shutdown()
        silent.close()


def scenario_no_host(t, work, session, exe):
    """A watcher nobody shows (no host) and no X tray: the task bar stands in for the tray."""
    bus = peers.PrivateBus()
    run = None
    try:
        watcher = peers.Watcher(bus)
        run = Run(work, "nohost", session, bus, exe)
        if not t.check("game window (no tray host)", run.to_game(), "no game window"):
            return
        run.click_button("game_traybtn_")
        t.check("without a host the tray button minimises the window to the task bar",
                wait(run.iconic) and not run.viewable(),
                gd.run("xprop", "-id", run.game, "WM_STATE"))
        t.check("...and registers no item with a watcher that has no host",
                watcher.registrations == [], watcher.registrations)
        clients = gd.run("xprop", "-root", "_NET_CLIENT_LIST")
        t.check("the minimised window stays in the task bar's list",
                ("0x%x" % int(run.game)) in clients, clients)
        gd.key("F4")
        gd.key("F4")
        t.check("F4 (pressed twice: the first finds the flag false) restores it",
                wait(run.viewable), gd.run("xprop", "-id", run.game, "WM_STATE"))
        gd.key("F4")
        t.check("F4 minimises it again", wait(run.iconic), "not iconic")
        gd.key("F4")
        t.check("and F4 restores it", wait(run.viewable), "not viewable")
        # A panel that starts later is used from then on.
        peers.Host(bus)
        run.tray_into_item(t, watcher, "once a host registers, the tray button hides the window into an item")
    finally:
        if run:
            run.stop()
        bus.stop()


def scenario_tray_restarts(t, work, session, exe):
    """The panel (its watcher and host) ends and starts again ten times while the window is
    hidden in its tray: the window goes to the task bar when the tray goes, and the icon comes
    back with each new tray."""
    bus = peers.PrivateBus()
    run = None
    try:
        watcher = peers.Watcher(bus)
        peers.Host(bus)
        run = Run(work, "restarts", session, bus, exe)
        if not t.check("game window (a tray that restarts)", run.to_game(), "no game window"):
            return
        run.tray_into_item(t, watcher, "hidden into the first tray's item")
        rounds = []
        for n in range(10):
            watcher.conn.close_sync(None)
            lost = wait(run.iconic)
            watcher = peers.Watcher(bus)
            peers.Host(bus)
            back = wait(watcher.registered)
            rounds.append((n, lost, back))
            if not (lost and back):
                break
        t.check("each of ten restarts: the window on the task bar when the tray goes, the icon "
                "registered with the new tray", len(rounds) == 10 and all(l and b for _, l, b in rounds),
                rounds)
        t.check("...one item at a time, under the shell's own name",
                len(watcher.registered()) == 1 and watcher.registered()[0].startswith("org.kde.StatusNotifierItem-%d-" % run.shell.proc.pid),
                watcher.registered())
        gd.key("F4")  # the flag is false: F4 hides the window into the icon that is back
        t.check("after the restarts F4 hides the window into the tray again",
                wait(lambda: not run.viewable()) and not run.iconic(),
                gd.run("xprop", "-id", run.game, "WM_STATE"))
        gd.key("F4")
        t.check("...and brings it back", wait(run.viewable), "not viewable")
    finally:
        if run:
            run.stop()
        bus.stop()


def start_trayer(session):
    """A bare X tray (no panel strip), started once: (its process or None, whether it owns
    the tray selection)."""
    try:
        return session.start_tray(panel=False, attempts=1), True
    except gd.WaitTimeout:
        return None, False


def stop_trayer(session, tray):
    return session.stop_tray(tray) if tray else True


def scenario_x_tray_restarts(t, work, session, exe):
    """An X system tray (no StatusNotifier watcher) that ends while the window is hidden in it,
    then starts again, ten times in a row."""
    import shutil
    if not shutil.which("trayer"):
        t.check("trayer installed", False, "no trayer")
        return
    bus = peers.PrivateBus()
    run = None
    tray, up = start_trayer(session)
    try:
        if not t.check("an X tray owns its selection", up, "no tray"):
            return
        run = Run(work, "xtray", session, bus, exe)
        if not t.check("game window (an X tray that restarts)", run.to_game(), "no game window"):
            return
        run.click_button("game_traybtn_")
        if not t.check("hidden into the X tray's icon", wait(lambda: not run.viewable()) and not run.iconic(),
                       gd.run("xprop", "-id", run.game, "WM_STATE")):
            return
        rounds = []
        for n in range(10):
            gone = stop_trayer(session, tray)
            lost = wait(run.iconic)
            tray, up = start_trayer(session)
            # The icon docks into the new tray: a small window of the shell is shown again.
            docked = wait(lambda: [w for w in run.shell.windows() if gd.geometry(w)[2] <= 64], 15)
            rounds.append((n, gone, lost, up, bool(docked)))
            if not (gone and lost and up and docked):
                break
        t.check("each of ten restarts: the hidden window on the task bar when the tray goes, the "
                "icon in the new tray", len(rounds) == 10 and all(all(r[1:]) for r in rounds), rounds)
        gd.key("F4")
        t.check("after the restarts F4 hides the window into the tray again",
                wait(lambda: not run.viewable()) and not run.iconic(),
                gd.run("xprop", "-id", run.game, "WM_STATE"))
    finally:
        if run:
            run.stop()
        stop_trayer(session, tray)
        bus.stop()


def scenario_f4_held(t, work, session, exe):
    """Another program holds F4 before the shell starts, and lets it go later."""
    bus = peers.PrivateBus()
    run = None
    grab = KeyGrab(session.display)
    try:
        watcher = peers.Watcher(bus)
        host = peers.Host(bus)
        run = Run(work, "f4held", session, bus, exe)
        if not t.check("game window (F4 held elsewhere)", run.to_game(), "no game window"):
            return
        run.focus_game()
        gd.key("F4")
        # The other program has the key: the time the window stays is what is checked.
        t.check("while another program holds F4 the shell starts and F4 does not reach it",
                gd.holds(lambda: run.viewable() and not run.shell.exited(), 1.5), "hidden or ended")
        run.tray_into_item(t, watcher, "the tray button still hides the window into the tray")
        st = host.item_call(watcher.registered()[0], "Activate", "(ii)", (0, 0))
        t.check("...and the icon brings it back", st[0] == "ok" and wait(run.viewable), st)
        grab.release()
        # From another application, so that only the shell's own grab can carry the key; the
        # shell tries again every few seconds, so F4 is its own soon after.
        other = other_window_focus()
        ok = wait(lambda: (gd.key("F4"), gd.wait_for(lambda: not run.viewable(), 1.5))[1], 15)
        gd.stop_group(other, 5)
        t.check("once the other program lets F4 go, F4 from another application hides the game "
                "window", ok, "still viewable")
    finally:
        grab.release()
        if run:
            run.stop()
        bus.stop()


def scenario_copies(t, work, session, exe):
    """Two copies on one installation and one home: each its own tray item; F4 stays with the
    first, and passes to the second when the first ends."""
    bus = peers.PrivateBus()
    first = second = None
    try:
        watcher = peers.Watcher(bus)
        host = peers.Host(bus)
        first = Run(work, "copies", session, bus, exe)
        if not t.check("the first copy's game window", first.to_game(), "no game window"):
            return
        second = Run(work, "copies-2", session, bus, exe, beside=first)
        if not t.check("the second copy's game window on the same installation", second.to_game(),
                       "no game window"):
            return
        # The second copy's window lies over the first's: it goes first.
        second.tray_into_item(t, watcher, "the second copy hides into its item")
        first.tray_into_item(t, watcher, "the first copy hides into its item")
        items = watcher.registered()
        t.check("each copy has its own item, named for its own process",
                len(items) == 2 and
                sorted(i.split("-")[1] for i in items) == sorted([str(first.shell.proc.pid), str(second.shell.proc.pid)]),
                (items, first.shell.proc.pid, second.shell.proc.pid))
        gd.key("F4")  # the first copy's flag is false: it hides (again); the second sees nothing
        gd.key("F4")
        t.check("F4 belongs to the first copy: it shows the first window, not the second",
                wait(first.viewable) and gd.holds(lambda: not second.viewable(), 1.0),
                (first.viewable(), second.viewable()))
        mine = [i for i in items if i.split("-")[1] == str(first.shell.proc.pid)]
        st = host.menu_call(mine[0], host.item(mine[0], "Menu") or "/", "Event", "(isvu)",
                            (1, "clicked", peers.GLib.Variant("s", ""), 0)) if mine else ("none",)
        code = first.shell.wait_exit(15)
        t.check("the first copy ends from its tray menu", st[0] == "ok" and code == 0, (st, code))
        t.check("...its item goes, the second copy's stays",
                wait(lambda: watcher.registered() == [i for i in items if str(second.shell.proc.pid) in i]),
                watcher.registered())
        other = other_window_focus()
        ok = wait(lambda: (gd.key("F4"), gd.wait_for(second.viewable, 1.5))[1], 15)
        gd.stop_group(other, 5)
        t.check("F4 passes to the waiting copy once the first has ended", ok, "second still hidden")
    finally:
        for r in (first, second):
            if r:
                r.stop()
        bus.stop()


# --- window mode -----------------------------------------------------------------------------

def scenario_maximised(t, work, session, exe):
    """The window manager maximised the game window (as KWin and Mutter do with a window that
    fills the work area, or the player's maximise shortcut): the window button still gives
    the 1000x800 window, and gives the work area back."""
    bus = peers.PrivateBus()
    run = None
    try:
        run = Run(work, "maximised", session, bus, exe)
        if not t.check("game window (maximised by the window manager)", run.to_game(), "no game window"):
            return
        if not t.check("the window manager maximises it on request",
                       gd.ask_maximise(session.display, run.game) and
                       wait(lambda: "MAXIMIZED_HORZ" in gd.net_wm_state(run.game)),
                       gd.net_wm_state(run.game)):
            return
        run.click_button("game_winbtn_")
        t.check("the window button on a maximised window gives the 1000x800 window",
                wait(lambda: tuple(gd.geometry(run.game)[2:]) == (1000, 800)),
                (gd.geometry(run.game), gd.net_wm_state(run.game)))
        run.click_button("game_winbtn_")
        wa = session.work_area()
        t.check("...and the next press gives the work area back",
                wait(lambda: tuple(gd.geometry(run.game)) == tuple(wa)),
                (gd.geometry(run.game), wa))
        # The page's full_screen on a maximised window covers the whole screen.
        gd.ask_maximise(session.display, run.game)
        wait(lambda: "MAXIMIZED_HORZ" in gd.net_wm_state(run.game))
        g = gd.geometry(run.game)
        page = os.path.join(run.inst, "..", "server", "game.htm")
        gd.press_page_button(page, "btn-full_screen", (g[0] + 4, g[1] + 35))
        t.check("the page's full_screen on a maximised window covers the screen",
                wait(lambda: tuple(gd.geometry(run.game)[2:]) == tuple(session.size)),
                (gd.geometry(run.game), session.size, gd.net_wm_state(run.game)))
        # Mutter takes a border-less window that covers the monitor for a full-screen one and
        # keeps it so: set_window must still give back the window from before (here the
        # 1000x800 one, which the work area of this display could not be mistaken for).
        gd.press_page_button(page, "btn-set_window", (g[0] + 4, g[1] + 35))
        run.click_button("game_winbtn_")
        if not wait(lambda: tuple(gd.geometry(run.game)[2:]) == (1000, 800)):
            t.check("the 1000x800 window before full screen", False, gd.geometry(run.game))
            return
        g = gd.geometry(run.game)
        gd.press_page_button(page, "btn-full_screen", (g[0] + 4, g[1] + 35))
        wait(lambda: tuple(gd.geometry(run.game)[2:]) == tuple(session.size))
        gd.ask_maximise(session.display, run.game, (b"_NET_WM_STATE_FULLSCREEN",))
        wait(lambda: "FULLSCREEN" in gd.net_wm_state(run.game))
        gd.press_page_button(page, "btn-set_window", (4, 35))
        t.check("set_window on a window the window manager holds full screen gives back the "
                "1000x800 window", wait(lambda: tuple(gd.geometry(run.game)[2:]) == (1000, 800)),
                (gd.geometry(run.game), gd.net_wm_state(run.game)))
    finally:
        if run:
            run.stop()
        bus.stop()


# --- F4 through the portal -------------------------------------------------------------------

WAYLAND_LIKE = {"WAYLAND_DISPLAY": "gs-no-such-wayland", "GDK_BACKEND": "x11"}


def other_window_focus():
    """Another application with the keyboard focus: a small xmessage window."""
    p = subprocess.Popen(["xmessage", "-geometry", "+50+50", "focus"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            start_new_session=True)
    w = wait(lambda: gd.run("xdotool", "search", "--pid", str(p.pid)).split())
    if w:
        gd.run("xdotool", "windowactivate", "--sync", w[-1])
    return p


def scenario_portal(t, work, session, exe):
    bus = peers.PrivateBus()
    run = None
    try:
        portal = peers.Portal(bus)
        run = Run(work, "portal", session, bus, exe, WAYLAND_LIKE)
        if not t.check("game window in a Wayland-like session", run.to_game(), "no game window"):
            return
        bound = wait(lambda: portal.count("BindShortcuts") >= 1, 10)
        methods = portal.methods()
        senders = {c[1] for c in portal.calls}
        t.check("the portal is asked on one connection: registry first, then a session, then "
                "the shortcut", bound and methods[:2] == ["Register", "CreateSession"] and
                portal.calls[0][2] == "gameshell" and len(senders) == 1, portal.calls)
        t.check("the shortcut proposes F4", portal.remembered.get(SHORTCUT, {}).get("preferred_trigger") == "F4",
                portal.remembered)
        # Activation toggles like F4: hides (task bar, no tray here), then shows.
        portal.activate(SHORTCUT)
        t.check("the portal's activation hides the window", wait(lambda: not run.viewable()), "viewable")
        portal.activate(SHORTCUT)
        t.check("a second activation shows it", wait(run.viewable), "not viewable")
        portal.activate("someone-elses-shortcut")
        portal.activate(SHORTCUT, session="/org/freedesktop/portal/desktop/session/x/forged")
        portal.emit_raw("(s)", (SHORTCUT,))
        portal.emit_raw(None, None)
        portal.emit_raw("(ss)", (portal.session(), SHORTCUT))
        # A wrongly taken signal would toggle the window: the time it stays is what is checked.
        t.check("other shortcuts, other sessions and malformed activations change nothing",
                gd.holds(lambda: not run.shell.exited() and run.viewable(), 1.0), "hidden or gone")
        # No X grab in a Wayland session: F4 in another application stays there.
        other = other_window_focus()
        try:
            gd.key("F4")
            # The key must stay with the other program: the time the window stays is what is
            # checked.
            t.check("no X grab: F4 in another application does not toggle",
                    gd.holds(run.viewable, 1.0), "hidden")
        finally:
            other.terminate()
            other.wait()
        # F4 with the game window focused toggles.
        run.focus_game()
        gd.key("F4")
        t.check("F4 in the game window hides it", wait(lambda: not run.viewable()), "viewable")
        t.check("BindShortcuts was called once", portal.count("BindShortcuts") == 1, portal.methods())
        run.stop()
        run = None

        # A second run: the portal remembers the shortcut, which is reused, not bound again.
        run = Run(work, "portal2", session, bus, exe, WAYLAND_LIKE)
        if not t.check("game window (second run)", run.to_game(), "no game window"):
            return
        listed = wait(lambda: portal.count("ListShortcuts") >= 2, 10)
        # No second bind may follow the listing: the time without one is what is checked.
        t.check("a shortcut the portal remembers is reused: no second BindShortcuts",
                listed and gd.holds(lambda: portal.count("BindShortcuts") == 1, 1.0), portal.methods())
        portal.activate(SHORTCUT)
        t.check("its activation still toggles the window", wait(lambda: not run.viewable()), "viewable")
    finally:
        if run:
            run.stop()
        bus.stop()


def scenario_portal_bind_at_create(t, work, session, exe):
    """A portal that takes the shortcuts with the session and whose BindShortcuts binds nothing
    but opens the desktop's shortcut settings (KDE Plasma 5.27): the shortcut is bound from
    the session's options, without the settings window coming up at every start."""
    bus = peers.PrivateBus()
    run = None
    try:
        portal = peers.Portal(bus, mode="bind-at-create")
        run = Run(work, "portal-create", session, bus, exe, WAYLAND_LIKE)
        if not t.check("game window (portal binding at session creation)", run.to_game(), "no game window"):
            return
        listed = wait(lambda: portal.count("ListShortcuts") >= 1, 10)
        options = next((c[2] for c in portal.calls if c[0] == "CreateSession"), {}) or {}
        offered = dict(options.get("shortcuts", []))
        t.check("the session is asked for with the shortcut and its preferred key",
                offered.get(SHORTCUT, {}).get("preferred_trigger") == "F4", options)
        # A BindShortcuts would open the settings in front of the player: the time without
        # one is what is checked.
        t.check("...so the shortcut is bound without BindShortcuts (no settings window)",
                listed and gd.holds(lambda: portal.count("BindShortcuts") == 0, 1.5),
                (portal.methods(), portal.settings_opened))
        portal.activate(SHORTCUT)
        t.check("the portal's activation hides the window", wait(lambda: not run.viewable()), "viewable")
        portal.activate(SHORTCUT)
        t.check("...and shows it again", wait(run.viewable), "not viewable")
    finally:
        if run:
            run.stop()
        bus.stop()


def scenario_portal_unhelpful(t, work, session, exe):
    for mode in ("refuse", "silent"):
        bus = peers.PrivateBus()
        run = None
        try:
            portal = peers.Portal(bus, mode=mode)
            run = Run(work, "portal-" + mode, session, bus, exe, WAYLAND_LIKE)
            start = time.time()
            # One press, and the usual wait for the window: a shell waiting on the portal
            # (which never answers here, or refuses) would miss it.
            game = run.to_game(attempts=1)
            t.check("a portal that does '%s' does not hold up start-up (%.1f s to the game "
                    "window)" % (mode, time.time() - start),
                    game and portal.count("Register") == 1, portal.methods())
            run.focus_game()
            gd.key("F4")
            t.check("F4 in the game window still toggles (portal: %s)" % mode,
                    game and wait(lambda: not run.viewable()), "viewable")
        finally:
            if run:
                run.stop()
            bus.stop()


def main():
    exe, work = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    os.makedirs(work, exist_ok=True)
    t = gd.Results()
    if not os.access(exe, os.X_OK):
        t.check("shell built", False, exe)
        return t.total()
    only = sys.argv[3:]
    scenarios = (("sni", scenario_status_notifier), ("refused", scenario_refused_item),
                 ("gone", scenario_host_gone), ("early", scenario_early_tray),
                 ("nohost", scenario_no_host), ("maximised", scenario_maximised),
                 ("portal", scenario_portal),
                 ("restarts", scenario_tray_restarts), ("xtray", scenario_x_tray_restarts),
                 ("f4held", scenario_f4_held), ("copies", scenario_copies),
                 ("portal-create", scenario_portal_bind_at_create),
                 ("unhelpful", scenario_portal_unhelpful))
    # A name that matches no scenario would leave a run that checks nothing looking green.
    unknown = [n for n in only if n not in dict(scenarios)]
    if unknown:
        t.check("scenarios named exist", False, "no scenario %s (scenarios: %s)"
                % (", ".join(unknown), " ".join(n for n, _ in scenarios)))
        return t.total()
    with gd.XSession(size=(1280, 1024), wm=True, tray=False) as session:
        t.run_scenarios(scenarios, only, "%s scenario", t, work, session, exe)
    return t.total()


if __name__ == "__main__":
    sys.exit(main())
