// The service worker of one build: it keeps every file of that build in one
// cache and serves the page and those files from it, so a visit without
// network plays as the last one did, and a page never mixes two builds.
// web/publish.py fills in the build id and the file list when it writes
// the site; a new build is a new worker (its bytes change), which fills its
// own cache while the old one still serves, and takes over when the page
// asks (at a start, before the game loads) or when no page uses the old one.
// The server's data (remote parameters, house ads) is not kept here: without
// network the game answers from its own kept copies.
'use strict';

const BUILD = @BUILD_ID@;
const FILES = @FILES@;
const CACHE = 'scrubbly-' + BUILD;
const PREFIX = 'scrubbly-';
// Content-hashed names never change their bytes; the browser's own cache may
// answer for them. The page, manifest and other fixed names are asked again.
const HASHED = /\.[0-9a-f]{10}\.[A-Za-z0-9]+$/;

const scope = new URL(self.registration.scope);
const inBuild = new Set(FILES.map((f) => new URL(f, scope).pathname));

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => Promise.all(FILES.map((file) => {
    const request = new Request(new URL(file, scope), {cache: HASHED.test(file) ? 'default' : 'no-cache'});
    return fetch(request).then((response) => {
      if (!response.ok) throw new Error(file + ': HTTP ' + response.status);
      return cache.put(request.url, response);
    });
  }))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith(PREFIX) && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('message', (event) => {
  if (event.data === 'scrubbly-update') self.skipWaiting();
  else if (event.data === 'scrubbly-build' && event.source) event.source.postMessage({build: BUILD, files: FILES});
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== scope.origin) return;
  // Any address of the page itself ("./", "index.html", "?fresh=1") is this build's page.
  const page = request.mode === 'navigate' || url.pathname === scope.pathname + 'index.html';
  if (!page && !inBuild.has(url.pathname)) return;
  const key = page ? new URL('./', scope).href : url.origin + url.pathname;
  event.respondWith(caches.open(CACHE).then((cache) => cache.match(key)).then((hit) => hit || fetch(request)));
});
