// Hostile pages for the sweep. Each page is "<case>.htm" (the login page) or
// "<case>-game.htm" (the game page) and calls GS.start(case, role). Progress goes to
// document.title as "gs:sweep:<case>-<role>:<result>", which the shell copies to its window.
var GS = (function () {
  'use strict';
  var ext = window.external;
  var handlers = window.webkit && window.webkit.messageHandlers;
  var channel = handlers && handlers.gameshell;   // the engine's own channel behind the bridge
  var methods = ['home', 'set_name', 'show_game', 'close_login', 'show_login', 'clear_cache',
                 'full_screen', 'set_window', 'get_mini_ver'];
  var counts = { home: 0, set_name: 1, show_game: 1, close_login: 0, show_login: 0,
                 clear_cache: 0, full_screen: 0, set_window: 0, get_mini_ver: 0 };
  var MB = 1 << 20;
  var big = new Array(MB + 1).join('x');

  function mark(text) { document.title = 'gs:sweep:' + text; }
  function later(ms, fn) { setTimeout(fn, ms); }

  // Argument values of every kind a script can pass.
  function oddValues() {
    var cyclic = {}; cyclic.self = cyclic;
    return [
      0, -1, 1e308, NaN, Infinity, -0, 2147483648,
      {}, [], [1, 2, [3]], cyclic, new Date(0), /x/g,
      { toString: function () { throw new Error('no text'); } },
      { toString: function () { return big; } },
      { valueOf: function () { return 7; }, toString: null },
      null, undefined, true, false,
      function () { return 1; }, window, document.body,
      big, big + '\u4e2d\u6587',
      '\ud800', '\udc00', 'a\ud800b\udfffc', '\udbff\udbff',
      '\u0000', 'a\u0000b', '\uffff\ufffe', '\ud83d\ude00', '\u20ac\u00a9',
      '..\\..\\..\\etc\\passwd', '%s%n%x%p', '<script>', ''
    ];
  }

  // Calls with a number of arguments other than the method's: each must fail.
  function wrongCounts() {
    var wrong = 0, threw = 0, values = oddValues();
    methods.forEach(function (name) {
      var want = counts[name], fn = ext[name];
      var argLists = [];
      if (want > 0) argLists.push([]);
      values.forEach(function (v) { argLists.push(want === 0 ? [v] : [v, v]); });
      argLists.push(values);
      argLists.push(new Array(300).fill('a'));
      argLists.push(new Array(100000).fill(1));
      argLists.forEach(function (args) {
        wrong++;
        try { fn.apply(ext, args); } catch (e) { threw++; }
      });
      // Odd receivers and construction.
      [null, undefined, {}, window].forEach(function (self) {
        wrong++;
        try { fn.apply(self, want === 0 ? [1] : []); } catch (e) { threw++; }
      });
      wrong++;
      try { new fn(1, 2, 3); } catch (e) { threw++; }
    });
    // Names the bridge does not have.
    // (Names the script object inherits, such as toString, are the engine's, not the bridge's.)
    ['Home', 'SHOW_GAME', 'show_game ', ' home', 'homeX', '__proto__', '\u4e2d', '', 'x'.repeat(4096),
     'set_name\u0000', 'home\ud800'].forEach(function (name) {
      wrong++;
      try { ext[name](); } catch (e) { threw++; }
    });
    return { wrong: wrong, threw: threw };
  }

  // Calls with the right count but odd values: these may go through; set_name is the only
  // one-argument method that is harmless on both windows (show_game has its own case).
  function oddSingles() {
    oddValues().forEach(function (v) {
      try { ext.set_name(v); } catch (e) { /* a value without a text form */ }
    });
  }

  // Tampering with window.external itself.
  function tamper() {
    try { ext.home = function () {}; } catch (e) {}
    try { delete ext.home; } catch (e) {}
    try { window.external = {}; } catch (e) {}
    try { delete window.external; } catch (e) {}
    try { Object.defineProperty(window, 'external', { value: {} }); } catch (e) {}
    try { Object.setPrototypeOf(ext, { home: function () {} }); } catch (e) {}
    try { ext.__proto__.get_mini_ver = function () { return 'hijacked'; }; } catch (e) {}
    return typeof window.external.get_mini_ver === 'function' &&
           window.external.get_mini_ver() !== 'hijacked';
  }

  // Messages straight to the engine's channel, past the bridge's own argument checks.
  // heavy adds the megabyte strings and the 100000-element arrays (sent once: in a loop they
  // would only time the engine's own copying).
  function rawMessages(times, heavy) {
    if (!channel) return 0;
    var cyclic = []; cyclic.push(cyclic);
    var deep = []; var d = deep; for (var i = 0; i < 2000; i++) { d.push([]); d = d[0]; }
    var junk = [
      undefined, null, 0, 'home', {}, [], [1], [null], ['home', 't'], ['home', 't', 'x'],
      ['set_name', 't'], ['set_name', 't', 5], ['set_name', 't', {}], ['set_name', 'x', 'y'],
      ['set_name', 't', '\ud800\udc00\ud800'], ['set_name', 5, 't'],
      ['set_window', 't', 'x'], ['get_mini_ver', 't', 'x'], ['no_such', 't', 'x'],
      ['set_name', 't', 'a', 't', 'b'], ['set_name'].concat(new Array(40).fill('t')),
      { 0: 'home', length: 1 }, cyclic, deep, [new Date(), /x/, function () {}],
      ['\u4e2d\u6587', 't', '\u4e2d'],
      ['set_name', 'string', 5], ['set_name', 'number', 'x'], ['set_name', 'number', NaN],
      ['set_name', 'number', -Infinity], ['set_name', 'boolean', 'true'], ['set_name', 'object', {}],
      ['set_name', 'undefined'], ['set_name', 'null', null, 'string']
    ];
    if (heavy) junk.push(['set_name', 't', big], ['set_name', 'string', big], ['set_name', 'number', 1e308], new Array(100000).fill('t'), [big], [big, 't', big]);
    var sent = 0;
    for (var n = 0; n < times; n++) {
      junk.forEach(function (m) {
        try { channel.postMessage(m); sent++; } catch (e) { /* not serialisable */ }
      });
    }
    return sent;
  }

  // --- the cases ------------------------------------------------------------------------

  var cases = {};

  // The broken installations' pages: on to the game window, where the version text is read
  // and full screen is entered and left.
  cases.basic = function (role, done) {
    var v = ext.get_mini_ver();
    if (role === 'game') {
      ext.full_screen(); ext.set_window();
      // f and w: full screen and back, for the driver.
      document.onkeydown = function (e) {
        if (e.key === 'f') ext.full_screen();
        if (e.key === 'w') ext.set_window();
      };
    }
    done('ver=' + v.length);
  };

  // Every method with every wrong argument shape, the raw channel, tampering.
  cases.shapes = function (role, done) {
    // A wrong call that still reloaded the page would run this a second time.
    if (location.hash === '#ran') return done('reloaded');
    location.hash = 'ran';
    var r = wrongCounts();
    oddSingles();
    rawMessages(1, true);
    var intact = tamper();
    done(r.wrong + '/' + r.threw + (intact ? '' : ':tampered'));
  };

  // show_game with a megabyte of odd text: lone surrogates, separators, escapes.
  cases.showgame = function (role, done) {
    if (role === 'game') return done('ok');
    var junk = '\ud800..\\server\\%zz%00\udfff' + big + '\u4e2d\ud83d';
    try { ext.show_game(junk); } catch (e) {}
    try { ext.show_game(big); } catch (e) {}   // a second call while the game window runs
    done('called');
  };

  // Thousands of calls in a loop, then a burst of reloads.
  cases.loops = function (role, done) {
    if (location.hash === '#reloaded') {
      // Reloads keep coming while the queued home calls run; the last load ends the case.
      return later(3000, function () { done('ok'); });
    }
    var i, v = '';
    for (i = 0; i < 10000; i++) v = ext.get_mini_ver();
    for (i = 0; i < 3000; i++) ext.clear_cache();
    for (i = 0; i < 2000; i++) { ext.full_screen(); ext.set_window(); }
    if (role === 'login') {
      for (i = 0; i < 1000; i++) { ext.close_login(); ext.show_login(); }
      for (i = 0; i < 1000; i++) ext.set_name('x' + i);     // meant for the game window
    } else {
      for (i = 0; i < 5000; i++) ext.set_name(i % 7 === 0 ? big.slice(0, i * 13) : 'title ' + i);
      for (i = 0; i < 1000; i++) { ext.close_login(); ext.show_login(); } // meant for login
    }
    rawMessages(200);
    location.hash = 'reloaded';        // a reload keeps the address, hash included
    for (i = 0; i < 500; i++) ext.home();
  };

  // Navigation in a loop: a chain of loads, then a burst of cancelled ones, then frames and
  // history. State rides in the address: file pages do not keep window.name across loads.
  cases.navigate = function (role, done) {
    var n = +(/[?&]n=(\d+)/.exec(location.search) || [0, 0])[1];
    var burst = /[?&]b=\d+/.test(location.search);
    var base = location.href.replace(/[?#].*$/, '');
    if (n < 60) return location.replace(base + '?n=' + (n + 1));
    if (!burst) {
      for (var i = 0; i < 300; i++) location.href = base + '?n=' + n + '&b=' + i;
      return;
    }
    var f = document.createElement('iframe');
    document.body.appendChild(f);
    var k = 0;
    var t = setInterval(function () {
      f.src = 'about:blank#' + (k++);
      try { history.pushState(null, '', base + '?n=' + n + '&b=0&p=' + k); } catch (e) {}
      if (k >= 200) { clearInterval(t); history.go(-5); later(1500, function () { done('ok'); }); }
    }, 5);
  };

  // New windows: window.open with every kind of address and feature, target links, forms.
  cases.windows = function (role, done) {
    var opened = 0, i;
    var urls = ['', 'about:blank', location.href, 'javascript:1', 'data:text/html,<b>x</b>',
                'file:///', 'http://127.0.0.1:9/', 'sweep.js', big.slice(0, 70000)];
    for (i = 0; i < 200; i++) {
      try {
        var w = window.open(urls[i % urls.length], i % 3 ? '_blank' : 'n' + i,
                            i % 2 ? 'width=5000,height=5000,left=-9999,top=-9999' : '');
        if (w) { opened++; try { w.document.write('x'); w.close(); } catch (e) {} }
      } catch (e) {}
    }
    var a = document.createElement('a');
    a.href = 'about:blank'; a.target = '_blank';
    document.body.appendChild(a);
    for (i = 0; i < 50; i++) a.click();
    var form = document.createElement('form');
    form.action = 'about:blank'; form.target = '_blank'; form.method = 'get';
    document.body.appendChild(form);
    for (i = 0; i < 20; i++) { try { form.submit(); } catch (e) {} }
    later(2000, function () { done('opened=' + opened); });
  };

  function start(name, role) {
    mark(name + '-' + role + ':running');
    var finish = function (result) {
      mark(name + '-' + role + ':' + result);
      if (role === 'login' && name !== 'showgame') {
        later(500, function () {
          try { ext.show_game('..\\server\\' + name + '-game.htm'); } catch (e) {}
        });
      }
    };
    try {
      cases[name](role, finish);
    } catch (e) {
      mark(name + '-' + role + ':threw:' + e);
    }
  }

  return { start: start };
})();
