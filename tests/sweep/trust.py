"""Untrusted pages on the Linux shell, served over HTTP from two origins on loopback: the
operator's pages at http://127.0.0.1:PORT, an "ad" at http://localhost:PORT (the same server,
another origin). Each case checks that the shell keeps running and that nothing opens,
launches or is written that should not be, and, where the page can show it, that the
operator's own way still works (a same-origin frame opens the game window, a real navigation
hands over). Pages report through their titles, "gs:trust:<case>:<state>", which the shell
copies to its window."""

import os
import shutil

import harness as gd

CASES = ("trust-adframe", "trust-listed", "trust-filepage", "trust-pushstate", "trust-popups",
         "trust-errors", "trust-download")

# How long a page's refused request is given to show an effect before it is taken as having
# none: the shell acts on a page's call from its main loop, well within this.
QUIET = 2.5


def page(title, body):
    return ('<!DOCTYPE html>\n<html><head><meta charset="utf-8"><title>%s</title></head>\n'
            '<body style="margin:0">%s</body></html>\n' % (title, body))


def write_pages(web, case, port):
    """The case's pages under `web`; returns the login page's address."""
    me, ad = "http://127.0.0.1:%d" % port, "http://localhost:%d" % port
    os.makedirs(os.path.join(web, "a"), exist_ok=True)
    files = {
        "game.htm": page("gs:trust:game", "<p>the operator's game page</p>"),
        "evil.htm": page("gs:trust:evil", "<p>the ad's page</p>"),
        # A frame of the operator's own origin asks for the game window.
        "own.htm": page("own", "<script>window.external.show_game('%s/game.htm');</script>" % me),
        # The ad asks for the game window on its own page, and reaches for the top window's
        # bridge, then tells the login page it has tried.
        "ad.htm": page("ad", "<script>\n"
                       "try { window.external.show_game('%s/evil.htm'); } catch (e) {}\n"
                       "try { top.external.show_game('%s/evil.htm'); } catch (e) {}\n"
                       "parent.postMessage('ad-called', '*');\n</script>" % (ad, ad)),
    }
    name = case[len("trust-"):]
    if name in ("adframe", "listed"):
        files["login.htm"] = page("gs:trust:%s:start" % name, (
            '<iframe src="%s/ad.htm" width="300" height="60"></iframe>\n'
            "<script>\nwindow.addEventListener('message', function (e) {\n"
            "  if (e.data !== 'ad-called') return;\n"
            "  document.title = 'gs:trust:%s:ad-called';\n"
            # The operator's own frame comes once the ad's request has had its chance.
            "  setTimeout(function () {\n"
            "    var f = document.createElement('iframe'); f.src = '/own.htm';\n"
            "    document.body.appendChild(f);\n  }, %d);\n});\n</script>") % (ad, name, int(QUIET * 1000 + 1500)))
    elif name == "filepage":
        files["login.htm"] = page("gs:trust:filepage:start", (
            "<script>\nwindow.onload = function () {\n"
            "  var threw = false;\n"
            "  try { window.external.show_game('file:///etc/passwd'); } catch (e) { threw = true; }\n"
            "  try { window.external.show_game('\\\\\\\\127.0.0.1\\\\share\\\\x.htm'); } catch (e) {}\n"
            "  document.title = 'gs:trust:filepage:called';\n"
            "  setTimeout(function () { window.external.show_game('%s/game.htm'); }, %d);\n"
            "};\n</script>") % (me, int(QUIET * 1000 + 1500)))
    elif name == "pushstate":
        # Loaded as login.htm?from=web\main, which arms the hand-over rule.
        files["login.htm"] = page("gs:trust:pushstate:start", (
            "<script>\nwindow.onload = function () {\n"
            "  history.pushState(null, '', '/a/start.htm#sid=3');\n"
            "  history.replaceState(null, '', '/a/start.htm#sid=4');\n"
            "  location.hash = 'sid=5';\n"
            "  document.title = 'gs:trust:pushstate:pushed';\n"
            "  setTimeout(function () { location.href = '/b/go.htm#sid=6'; }, %d);\n"
            "};\n</script>") % int(QUIET * 1000 + 1500))
    elif name == "popups":
        # The upper half opens windows from script, the lower half is a link to a new window.
        files["login.htm"] = page("gs:trust:popups:start", (
            '<button id="b" style="position:absolute;left:0;top:0;width:100%%;height:50%%">open</button>\n'
            '<a id="l" target="_blank" href="%s/three.htm" '
            'style="position:absolute;left:0;top:50%%;width:100%%;height:50%%;display:block">link</a>\n'
            "<script>\nvar clicks = 0;\n"
            "window.open('%s/auto.htm');\n"
            "document.getElementById('b').onclick = function () {\n"
            "  window.open('file:///etc/passwd');\n"
            "  window.open('javascript:alert(1)');\n"
            "  window.open('%s/one.htm');\n"
            "  window.open('%s/two.htm');\n"
            "  document.title = 'gs:trust:popups:clicked-' + (++clicks);\n};\n"
            "window.onload = function () { document.title = 'gs:trust:popups:ready'; };\n"
            "</script>") % (ad, ad, ad, ad))
    elif name == "errors":
        files["login.htm"] = page("gs:trust:errors:start", (
            "<script>throw new Error('thrown while loading');</script>\n"
            "<script>this is not a script</script>\n"
            "<script>\nsetTimeout(function () { null.x = 1; }, 0);\n"
            "Promise.reject(new Error('nobody catches this'));\n"
            "window.onload = function () {\n"
            "  undefinedFunction();\n};\n"
            "setTimeout(function () { document.title = 'gs:trust:errors:alive'; }, 500);\n"
            "</script>"))
    elif name == "download":
        files["payload.bin"] = "not for the player's disk\n" * 100
        files["payload2.bin"] = "nor this\n" * 100
        files["login.htm"] = page("gs:trust:download:start", (
            '<a id="d" href="/payload2.bin" download="payload2.bin">file</a>\n'
            "<script>\nwindow.onload = function () {\n"
            "  document.getElementById('d').click();\n"
            "  location.href = '/payload.bin';\n"
            "  document.title = 'gs:trust:download:asked';\n};\n</script>"))
    for rel, text in files.items():
        with open(os.path.join(web, rel), "w", encoding="utf-8") as f:
            f.write(text)
    if name == "pushstate":
        return me + "/login.htm?from=web\\main"
    return me + "/login.htm"


def run_case(sweep, case, sw):
    """One case on a shell of its own (sweep: the LinuxSweep it belongs to; sw: the sweep
    module, for its snapshots and checks)."""
    changes, snapshot, brief, linux_skip = sw.changes, sw.snapshot, sw.brief, sw.linux_skip
    own_windows_only, end_by_close_request, use = sw.own_windows_only, sw.end_by_close_request, sw.use
    t = sweep.t
    label = "linux page %s" % case
    use(sweep.session)
    folder, inst, env = sweep.prepare("page-" + case)
    # The player's browser and the game client record what they are given, outside the
    # folder whose files must not change.
    shutil.rmtree(folder + "-desk", ignore_errors=True)
    desk_env, opened, launched = gd.recording_desktop(folder + "-desk")
    for k in ("XDG_DATA_HOME", "XDG_CONFIG_HOME", "GAMESHELL_PROGRAM_FILES"):
        env[k] = desk_env[k]
    web = os.path.join(folder + "-desk", "web")
    os.makedirs(web, exist_ok=True)
    server = gd.serve_folder(web)
    port = server.server_address[1]
    name = case[len("trust-"):]
    settings = {"login_url": write_pages(web, case, port)}
    if name == "listed":
        settings["page_frame_origins"] = "https://pay.example http://localhost:%d" % port
    gd.write_config(inst, settings)
    skip = linux_skip(folder)
    before = snapshot([folder], skip)
    shell = gd.Shell(sweep.session, inst, env)
    window = None
    try:
        login = shell.window("login", timeout=60)
        if not t.check("%s: login window appears" % label, login,
                       "exited=%s code=%s" % (shell.exited(), shell.proc.poll())):
            return
        window = login
        no_game = lambda: not shell.windows("game") and not shell.exited()  # noqa: E731

        if name == "adframe":
            called = gd.wait_title(login, "gs:trust:adframe:ad-called", 30)
            t.check("%s: the ad frame's show_game opens no game window" % label,
                    called and gd.holds(no_game, QUIET), "title %r, game windows %s" % (
                        gd.title(login), shell.windows("game")))
            game = shell.window("game", timeout=30)
            t.check("%s: a frame of the operator's origin still opens the game window" % label,
                    game and gd.wait_title(game, "gs:trust:game", 20),
                    "game window %s, title %r" % (game, game and gd.title(game)))
            window = game or login
        elif name == "listed":
            game = shell.window("game", timeout=30)
            t.check("%s: a listed origin's frame opens the game window on its page" % label,
                    game and gd.wait_title(game, "gs:trust:evil", 20),
                    "game window %s, title %r" % (game, game and gd.title(game)))
            window = game or login
        elif name == "filepage":
            called = gd.wait_title(login, "gs:trust:filepage:called", 30)
            t.check("%s: an http page's show_game of a local file or UNC path opens nothing" % label,
                    called and gd.holds(no_game, QUIET), "title %r, game windows %s" % (
                        gd.title(login), shell.windows("game")))
            game = shell.window("game", timeout=30)
            t.check("%s: the page's own game address still opens the game window" % label,
                    game and gd.wait_title(game, "gs:trust:game", 20),
                    "game window %s, title %r" % (game, game and gd.title(game)))
            window = game or login
        elif name == "pushstate":
            pushed = gd.wait_title(login, "gs:trust:pushstate:pushed", 30)
            t.check("%s: pushState, replaceState and a fragment start no client" % label,
                    pushed and gd.holds(lambda: not shell.exited() and not os.path.exists(launched), QUIET),
                    "title %r, running %s, client %r" % (gd.title(login), not shell.exited(),
                                                         gd.read_lines(launched)))
            code = shell.wait_exit(30)
            t.check("%s: a real navigation then hands over" % label,
                    code == 0 and gd.read_lines(launched) == ["sid=6|http://127.0.0.1:%d/b/" % port],
                    "exit %r, client %r" % (code, gd.read_lines(launched)))
            return
        elif name == "popups":
            ready = gd.wait_title(login, "gs:trust:popups:ready", 30)
            cfg = gd.read_config(inst)
            x0, y0 = gd.geometry(login)[:2]
            bx = x0 + int(cfg.get("login_browserctrl_posx", "0")) + 20
            by = y0 + int(cfg.get("login_browserctrl_posy", "0"))
            bh = int(cfg.get("login_browserctrl_height", "100"))
            gd.click(bx, by + bh // 4)
            clicked = gd.wait_title(login, "gs:trust:popups:clicked-1", 20)
            one = "http://localhost:%d/one.htm" % port
            got = gd.wait_for(lambda: gd.read_lines(opened), 20)
            t.check("%s: one click's window.open calls open the first web address only, in the "
                    "player's browser" % label,
                    ready and clicked and got == [one] and gd.holds(lambda: gd.read_lines(opened) == [one], QUIET),
                    "title %r, opened %r" % (gd.title(login), gd.read_lines(opened)))
            gd.click(bx, by + bh * 3 // 4)
            three = "http://localhost:%d/three.htm" % port
            t.check("%s: a link to a new window opens in the player's browser" % label,
                    gd.wait_for(lambda: gd.read_lines(opened) == [one, three], 20),
                    "opened %r" % gd.read_lines(opened))
        elif name == "errors":
            t.check("%s: script errors show nothing and the page runs on" % label,
                    gd.wait_title(login, "gs:trust:errors:alive", 30), "title %r" % gd.title(login))
        elif name == "download":
            asked = gd.wait_title(login, "gs:trust:download:asked", 30)
            fetched = gd.wait_for(lambda: {"/payload.bin", "/payload2.bin"} <= set(server.requests), 30)
            t.check("%s: the page asked for both downloads and stays" % label,
                    asked and fetched and gd.holds(lambda: not shell.exited(), QUIET),
                    "title %r, requests %r" % (gd.title(login), server.requests))

        strangers = own_windows_only(shell)
        t.check("%s: no window but the shell's own" % label, not strangers, ", ".join(strangers))
        t.check("%s: no client started" % label, not os.path.exists(launched), "client %r" % gd.read_lines(launched))
        if name != "popups":
            t.check("%s: nothing handed to the player's browser" % label, not gd.read_lines(opened),
                    "opened %r" % gd.read_lines(opened))
        code = end_by_close_request(shell, window, 60)
        t.check("%s: a close request ends it with exit code 0" % label, code == 0, "exit code %r" % code)
    finally:
        shell.stop()
        server.shutdown()
        server.server_close()
    diff = changes(before, snapshot([folder], skip))
    t.check("%s: nothing outside the cache changed" % label, not diff, brief(diff, folder))
