// A stand-in for the web build's scrubbly.js, so that the page shell and the
// browser driver can be tried without emscripten: it loads scrubbly.wasm
// through the shell's Module.instantiateWasm, then plays a tiny game on the
// canvas with the same contract (scrubbly.state/scene/level/frameMs,
// readFile, flushed, the analytics lines, the stored level across a reload)
// and the shipped screen positions (Play 270,570; the level-1 picture 420 x 520
// centred at world 0,10; Next 270,696).
(function () {
  'use strict';
  var M = window.Module, s = window.scrubbly, canvas = M.canvas;
  var files = JSON.parse(localStorage.getItem('fakefs') || '{}');
  if (/[?&]fresh=1/.test(location.search)) files = {};
  function save() { localStorage.setItem('fakefs', JSON.stringify(files)); s.flushed = (s.flushed || 0) + 1; }
  function record(name) {
    files['/data/analytics_events.jsonl'] = (files['/data/analytics_events.jsonl'] || '') +
      JSON.stringify({name: name, parameters: {}, time: new Date().toISOString()}) + '\n';
    M.print('<color=green>Firebase Event Triggered : ' + name);
    save();
  }
  s.flushed = 0;
  // The settings as the engine's store writes them: "SCRS", version 1, generation, count, body
  // length, then per key its length, the key and the value (little-endian); a CRC slot at the end.
  M.FS = {readFile: function (path) {
    if (path !== '/data/settings.dat' || !('/data/level' in files)) throw new Error('ENOENT');
    var key = 'Level', b = new Uint8Array(24 + 4 + key.length + 4 + 4), v = new DataView(b.buffer);
    b.set([83, 67, 82, 83]); v.setUint32(4, 1, true); v.setUint32(8, 1, true);
    v.setUint32(16, 1, true); v.setUint32(20, 4 + key.length + 4, true);
    v.setUint32(24, key.length, true);
    for (var i = 0; i < key.length; i++) b[28 + i] = key.charCodeAt(i);
    v.setInt32(28 + key.length, +files['/data/level'], true);
    return b;
  }};
  if (!files['/data/analytics_events.jsonl']) setTimeout(function () { record('login'); }, 0);
  s.readFile = function (path) { return path in files ? files[path] : null; };

  // The content package's loader reports its download as emscripten's does.
  M.monitorRunDependencies(2);
  var step = 0, size = 3000000;
  (function download() {
    M.setStatus('Downloading data... (' + step * size / 10 + '/' + size + ')');
    if (step++ < 10) return setTimeout(download, 80);
    M.monitorRunDependencies(1);
    M.instantiateWasm({}, function () {
      M.monitorRunDependencies(0);
      start();
    });
  })();

  var screen = 'splash', level = +(files['/data/level'] || 0), clean = null, complete = 0;
  var W = 35, H = 40;  // level-1 picture as a 420 x 520 grid of 12 px cells, roughly
  function start() {
    var ctx = canvas.getContext('2d');
    var splashUntil = performance.now() + 300;
    function logical(e) {
      var r = canvas.getBoundingClientRect();
      var p = e.touches ? e.touches[0] || e.changedTouches[0] : e;
      return {x: (p.clientX - r.left) * 540 / r.width, y: (p.clientY - r.top) * 960 / r.height};
    }
    var down = false;
    function press(p) {
      if (screen === 'main' && Math.abs(p.x - 270) < 160 && Math.abs(p.y - 570) < 55) {
        screen = 'level'; clean = {}; s.level = level; record('Level_' + (level + 1) + '_started');
      } else if (screen === 'complete' && Math.abs(p.x - 270) < 140 && Math.abs(p.y - 696) < 50) {
        screen = 'level'; clean = {}; s.level = level; record('Level_' + (level + 1) + '_started');
      }
      down = true;
      rub(p);
    }
    function rub(p) {
      if (!down || screen !== 'level') return;
      var cx = Math.floor((p.x - 60) / 12), cy = Math.floor((p.y - 210) / 13);
      for (var dx = -3; dx <= 3; dx++) for (var dy = -3; dy <= 3; dy++) {
        var x = cx + dx, y = cy + dy;
        if (x >= 0 && x < W && y >= 0 && y < H) clean[x + ',' + y] = 1;
      }
      if (Object.keys(clean).length >= 0.85 * W * H) {
        screen = 'complete'; down = false;
        record('Level_' + (level + 1) + '_Completed');
        level = (level + 1) % 20; files['/data/level'] = String(level); save();
      }
    }
    canvas.addEventListener('mousedown', function (e) { press(logical(e)); });
    canvas.addEventListener('mousemove', function (e) { rub(logical(e)); });
    window.addEventListener('mouseup', function () { down = false; });
    canvas.addEventListener('touchstart', function (e) { e.preventDefault(); press(logical(e)); });
    canvas.addEventListener('touchmove', function (e) { e.preventDefault(); rub(logical(e)); });
    canvas.addEventListener('touchend', function (e) { e.preventDefault(); down = false; });

    function frame() {
      var t0 = performance.now();
      var r = canvas.getBoundingClientRect();
      canvas.width = Math.round(r.width); canvas.height = Math.round(r.height);
      ctx.setTransform(r.width / 540, 0, 0, r.height / 960, 0, 0);
      if (screen === 'splash' && t0 > splashUntil) screen = 'main';
      s.scene = screen === 'splash' ? 'splash' : 'main';
      ctx.fillStyle = '#2a6f97'; ctx.fillRect(0, 0, 540, 960);
      ctx.fillStyle = '#fff'; ctx.font = '40px sans-serif'; ctx.textAlign = 'center';
      if (screen === 'splash') ctx.fillText('fake splash', 270, 480);
      if (screen === 'main') {
        ctx.fillText('fake menu', 270, 230);
        ctx.fillStyle = '#f4a259'; ctx.fillRect(110, 515, 320, 110);
        ctx.fillStyle = '#fff'; ctx.fillText('Play', 270, 585);
      }
      if (screen === 'level' || screen === 'complete') {
        ctx.fillStyle = '#8fd'; ctx.fillRect(60, 210, 420, 520);
        ctx.fillStyle = '#753';
        for (var x = 0; x < W; x++) for (var y = 0; y < H; y++) if (!clean[x + ',' + y]) ctx.fillRect(60 + x * 12, 210 + y * 13, 12, 13);
        ctx.fillStyle = '#fff'; ctx.fillText('Level ' + (s.level + 1), 270, 120);
      }
      if (screen === 'complete') {
        ctx.fillStyle = 'rgba(0,0,0,0.6)'; ctx.fillRect(40, 180, 460, 620);
        ctx.fillStyle = '#fff'; ctx.fillText('Complete!', 270, 300);
        ctx.fillStyle = '#f4a259'; ctx.fillRect(130, 646, 280, 100);
        ctx.fillStyle = '#fff'; ctx.fillText('Next', 270, 710);
      }
      s.frameMs.push(performance.now() - t0);
      if (s.frameMs.length > 600) s.frameMs.shift();
      if (s.state === 'loading') s.state = 'running';
      requestAnimationFrame(frame);
    }
    requestAnimationFrame(frame);
  }
})();
