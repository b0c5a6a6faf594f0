// The demo pages' script (index.htm and game.htm load it).
// Calls window.external and reports each result in #log and in document.title as
// "gs:<method>:<result>", where <result> is the returned text, "ok" when the method
// returned nothing, or "error:<message>" when the call failed. Written for old script
// engines too: no let/const, no addEventListener, no textContent.
var gs = (function () {
  var lines = 0;

  function text(id) { return document.getElementById(id); }

  function log(line) {
    var box = text('log');
    if (!box) return;
    var row = document.createElement('div');
    row.appendChild(document.createTextNode(++lines + '. ' + line));
    box.insertBefore(row, box.firstChild);
  }

  function report(method, result) {
    document.title = 'gs:' + method + ':' + result;
    log(method + ' -> ' + result);
  }

  function describe(e) {
    if (e === undefined || e === null) return 'unknown';
    return String(e.message || e.description || e);
  }

  // The address of the game page: game.htm beside this page, whatever this page's URL is.
  function gameAddress() {
    var here = String(window.location.href).replace(/[?#].*$/, '');
    return here.replace(/[^\/\\]*$/, '') + 'game.htm';
  }

  function call(method, arg) {
    var ext, value;
    try {
      ext = window.external;
      if (ext === undefined || ext === null) throw new Error('window.external is missing');
      // Old engines see the host's methods only through a direct call, never by typeof.
      value = arguments.length > 1 ? ext[method](arg) : ext[method]();
    } catch (e) {
      report(method, 'error:' + describe(e));
      return;
    }
    report(method, value === undefined || value === null ? 'ok' : String(value));
  }

  function wire(method, argSource) {
    var button = text('btn-' + method);
    if (!button) return;
    button.onclick = function () {
      if (argSource) call(method, text(argSource).value);
      else call(method);
      return false;
    };
  }

  // The page counts its loads in the session store (or, in engines without one, in
  // window.name, which survives a reload too), so a reload caused by home or by the
  // shell shows in the title as a higher count.
  function countLoad() {
    var key = 'gs-loads', n = 0, m;
    try {
      if (window.sessionStorage) {
        n = parseInt(window.sessionStorage.getItem(key), 10) || 0;
        window.sessionStorage.setItem(key, String(n + 1));
        return n + 1;
      }
    } catch (e) {}
    m = /^gs-loads:(\d+)$/.exec(window.name || '');
    n = (m ? parseInt(m[1], 10) : 0) + 1;
    window.name = 'gs-loads:' + n;
    return n;
  }

  function start() {
    var loads = countLoad();
    var game = text('game-url');
    if (game && game.value === '') game.value = gameAddress();
    var methods = ['home', 'set_name', 'show_game', 'close_login', 'show_login',
                   'clear_cache', 'full_screen', 'set_window', 'get_mini_ver'];
    for (var i = 0; i < methods.length; i++) {
      wire(methods[i], methods[i] === 'set_name' ? 'name-text' : methods[i] === 'show_game' ? 'game-url' : null);
    }
    var where = text('where');
    if (where) where.appendChild(document.createTextNode(String(window.location.href)));
    document.title = 'gs:load:' + loads;
    log('loaded (' + loads + ')');
  }

  return { call: call, start: start, gameAddress: gameAddress };
})();
window.onload = gs.start;
