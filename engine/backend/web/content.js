// The game's pictures and sounds, downloaded by the page itself beside the
// wasm (linked in front of scrubbly.js, so it starts before the wasm is
// fetched). content/index.json lists the files in groups in the order the
// game needs them: the splash scene, the main scene, then level by level.
//
// Pictures come as their SVG sources and are kept as decoded images, which
// the game rasterises at the size it needs (engine/backend/web/WebContent.cpp);
// sounds come as MP3 and are kept decoded as AudioBuffers for WebAudio.
// Until the game has drawn its first frame, only the first group's pictures
// are fetched, so the wasm has the link and the page's main thread to itself;
// the first frame releases the rest.
//
// A group's pictures come as one file (its pack: path -> SVG text), its
// sounds one by one. Per file the state is 'listed', 'queued', 'loading',
// 'ready' or 'failed'; a failed file is
// logged once and the game shows its placeholder for it. scrubbly.marks gets
// 'content.<group>' when a group has settled (the benchmark reads them).
(function () {
  'use strict';
  var W = Module.scrubWeb || (Module.scrubWeb = {});
  var page = window.scrubbly || (window.scrubbly = {});
  var marks = page.marks || (page.marks = {});
  var C = W.content = {files: new Map(), groups: [], released: false, bootDone: false, index: null};
  // A few requests at once: enough to fill a slow link's round trips.
  var PARALLEL = 4;
  var queue = [];
  var running = 0;

  function where(path) {
    return typeof Module.locateFile === 'function' ? Module.locateFile(path, '') : path;
  }
  function say(line) {
    (Module.printErr || console.error)('WebContent: ' + line);
  }

  // Sounds are decoded without a running AudioContext (no gesture needed).
  var decoder = null;
  function decodeSound(bytes) {
    if (!decoder) {
      var Offline = window.OfflineAudioContext || window.webkitOfflineAudioContext;
      if (!Offline) return Promise.reject(new Error('this browser has no OfflineAudioContext'));
      decoder = new Offline(1, 1, 48000);
    }
    return new Promise(function (ok, fail) {
      decoder.decodeAudioData(bytes, ok, function (e) { fail(e || new Error('the sound does not decode')); });
    });
  }

  // An SVG drawn as an image cannot load the files it names: each
  // href="other.svg" becomes the other file's own text, as a data address.
  // Texts as they came (from a pack, or fetched alone), and with what they need put in.
  var raw = new Map();
  var resolved = new Map();
  function rawText(path) {
    if (!raw.has(path)) {
      raw.set(path, fetch(where(path), {credentials: 'same-origin'}).then(function (r) {
        if (!r.ok) throw new Error('HTTP ' + r.status);
        return r.text();
      }));
    }
    return raw.get(path);
  }
  function svgText(entry) {
    if (resolved.has(entry.path)) return resolved.get(entry.path);
    var p = rawText(entry.path).then(function (text) {
      var needs = (entry.needs || []).map(function (path) {
        var other = C.files.get(path);
        if (!other) return Promise.reject(new Error('it needs ' + path + ', which is not listed'));
        return svgText(other).then(function (t) { return [path.slice(path.lastIndexOf('/') + 1), t]; });
      });
      return Promise.all(needs).then(function (pairs) {
        pairs.forEach(function (pair) {
          text = text.split('href="' + pair[0] + '"').join('href="' + dataAddress(pair[0], pair[1]) + '"');
        });
        return text;
      });
    });
    resolved.set(entry.path, p);
    return p;
  }

  // A picture drawn into many others is encoded once.
  var addresses = new Map();
  function dataAddress(name, text) {
    if (!addresses.has(name)) addresses.set(name, 'data:image/svg+xml;charset=utf-8,' + encodeURIComponent(text));
    return addresses.get(name);
  }

  // Lets the game draw a frame (or, on a hidden page, lets a moment pass)
  // before the next piece of work: a slow phone must not lose its frames,
  // and with them game time, to pictures it does not show yet.
  function breathe() {
    return new Promise(function (ok) {
      var done = false;
      function go() {
        if (done) return;
        done = true;
        setTimeout(ok, 0);
      }
      requestAnimationFrame(go);
      setTimeout(go, 100);
    });
  }

  function decodePicture(entry) {
    return svgText(entry).then(function (text) {
      return new Promise(function (ok, fail) {
        var img = new Image();
        img.onload = function () { ok(img); };
        img.onerror = function () { fail(new Error('the picture does not decode')); };
        img.src = URL.createObjectURL(new Blob([text], {type: 'image/svg+xml'}));
      });
    }).then(function (img) {
      entry.image = img;
    });
  }

  function settled(entry, work) {
    return work.then(function () {
      entry.state = 'ready';
    }, function (e) {
      entry.state = 'failed';
      say(entry.path + ' did not load (' + (e && e.message || e) + '); its placeholder stands in');
    });
  }

  // A group's pictures come in one file (its pack). Fetching is all this does.
  function loadPack(group) {
    var pack = group.pack ? fetch(where(group.pack), {credentials: 'same-origin'}).then(function (r) {
      if (!r.ok) throw new Error('HTTP ' + r.status);
      return r.json();
    }).then(function (texts) {
      Object.keys(texts).forEach(function (path) {
        if (!raw.has(path)) raw.set(path, Promise.resolve(texts[path]));
      });
    }, function (e) {
      var why = group.pack + ' did not load (' + (e && e.message || e) + ')';
      say(why);
      group.files.forEach(function (f) {
        if (f.kind === 'picture' && !raw.has(f.path)) raw.set(f.path, Promise.reject(new Error(why)));
      });
    }) : Promise.resolve();
    return pack.then(group.packed);
  }

  // Decoding an SVG takes the page's main thread: a group at a time, in list
  // order whatever order the packs arrive in, so the group needed next is
  // decoded first; one picture at a time, with a frame between, once the game
  // runs (before that the first group has the page to itself).
  var decoding = Promise.resolve();
  function decodeInTurn(group, pictures) {
    decoding = decoding.then(function () { return group.arrived; }).then(function () {
      pictures.forEach(function (f) { f.state = 'loading'; });
      if (!C.released) {
        return Promise.all(pictures.map(function (f) { return settled(f, decodePicture(f)); }));
      }
      return pictures.reduce(function (before, f) {
        return before.then(breathe).then(function () { return settled(f, decodePicture(f)); });
      }, Promise.resolve());
    }).then(settle);
  }

  function loadSound(entry) {
    entry.state = 'loading';
    return settled(entry, fetch(where(entry.path), {credentials: 'same-origin'}).then(function (r) {
      if (!r.ok) throw new Error('HTTP ' + r.status);
      return r.arrayBuffer();
    }).then(decodeSound).then(function (buffer) { entry.buffer = buffer; }));
  }

  function pump() {
    while (running < PARALLEL && queue.length) {
      var task = queue.shift();
      running++;
      (task.group ? loadPack(task.group) : loadSound(task.sound)).then(function () {
        running--;
        settle();
        pump();
      });
    }
  }

  function settle() {
    C.groups.forEach(function (group) {
      if (marks['content.' + group.name]) return;
      var done = group.files.every(function (f) { return f.state === 'ready' || f.state === 'failed'; });
      if (done) marks['content.' + group.name] = performance.now();
    });
    if (!C.bootDone && C.groups.length) {
      C.bootDone = C.groups[0].files.every(function (f) {
        return f.kind !== 'picture' || f.state === 'ready' || f.state === 'failed';
      });
    }
  }

  function enqueuePictures(group) {
    var waiting = group.files.filter(function (f) { return f.kind === 'picture' && f.state === 'listed'; });
    if (!waiting.length) return;
    waiting.forEach(function (f) { f.state = 'queued'; });
    group.arrived = new Promise(function (ok) { group.packed = ok; });
    decodeInTurn(group, waiting);
    queue.push({group: group});
    pump();
  }

  function enqueueSounds(group) {
    group.files.forEach(function (f) {
      if (f.kind === 'sound' && f.state === 'listed') {
        f.state = 'queued';
        queue.push({sound: f});
      }
    });
    pump();
  }

  // Everything past the first group's pictures, in list order (pictures of a
  // group before its sounds: a sound only matters once it is played).
  C.release = function () {
    if (C.released) return;
    C.released = true;
    if (!C.index) return;  // the list comes later and releases itself then
    C.groups.forEach(function (group) {
      enqueuePictures(group);
      enqueueSounds(group);
    });
  };

  fetch(where('content/index.json'), {credentials: 'same-origin'}).then(function (r) {
    if (!r.ok) throw new Error('HTTP ' + r.status);
    return r.json();
  }).then(function (index) {
    C.index = index;
    (index.groups || []).forEach(function (group) {
      var files = [];
      (group.files || []).forEach(function (f) {
        if (C.files.has(f.path)) return;
        f.state = 'listed';
        f.group = group.name;
        C.files.set(f.path, f);
        C.files.set(f.asset, f);
        files.push(f);
      });
      C.groups.push({name: group.name, pack: group.pack, files: files});
    });
    if (C.groups.length) enqueuePictures(C.groups[0]);
    settle();
    if (C.released) {
      C.released = false;
      C.release();
    }
  }).catch(function (e) {
    C.index = {groups: []};
    C.bootDone = true;
    say('content/index.json did not load (' + (e && e.message || e) + '); the game has no pictures or sounds');
  });
})();
