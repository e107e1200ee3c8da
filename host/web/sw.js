// Keeps the page's files, so that after one visit the game starts at once
// whatever the network does: slow, stalled or off. publish.py writes the
// version and the list of files as published ahead of this; the script's
// and the WebAssembly's names carry their content's digest, so that the
// page kept and the game it names are always of one version.
//
// A new version is a new worker. The browser looks for one in the
// background on each visit; it keeps its version's files and takes over
// once it has them all, so that the next visit plays that version. A file
// named by its content is the one its name says wherever it comes from, so
// the copy the page has just fetched does; anything else is asked of the
// server past any HTTP cache, which costs a question where the copy is
// current. A reload asks the server first, as a
// reload does, and a new page plays at once; the kept one answers when
// the server fails or has not answered within a second.
'use strict';

const kept = 'tolvenix ' + self.registration.scope + ' ';
const patience = 1000;

// The page is asked for as the scope, the address the visit itself just
// fetched it by. All of the files are kept, or none.
self.addEventListener('install', (e) => {
  const asked = files.map((name) => fetch(new Request(name === 'index.html' ? './' : name,
    { cache: named.includes(name) ? 'default' : 'no-cache' })).then((a) => {
    if (!a.ok) throw new Error(name + ': ' + a.status);
    return a;
  }));
  e.waitUntil(Promise.all([caches.open(kept + version), Promise.all(asked)])
    .then(([cache, answers]) => Promise.all(answers.map((a, i) => cache.put(files[i], a))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (e) => {
  e.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith(kept) && n !== kept + version).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

// The kept file a request asks for, the scope itself being the page; null
// when it asks for anything else, which goes to the network as without a
// worker.
function keptname(request) {
  const url = new URL(request.url), scope = self.registration.scope;
  const path = url.origin + url.pathname;
  if (request.method !== 'GET' || !path.startsWith(scope)) return null;
  const name = path.slice(scope.length) || 'index.html';
  return files.includes(name) ? name : null;
}

function keptcopy(request, name) {
  return caches.open(kept + version).then((cache) => cache.match(name)).then((copy) => copy || fetch(request));
}

function reload(request, name) {
  const answer = fetch(request).then((a) => (a.ok ? a : null), () => null);
  const late = new Promise((resolve) => setTimeout(resolve, patience, null));
  return Promise.race([answer, late]).then((a) => a || keptcopy(request, name));
}

self.addEventListener('fetch', (e) => {
  const name = keptname(e.request);
  if (!name) return;
  const asked = e.request.cache === 'no-cache' || e.request.cache === 'reload';
  e.respondWith(e.request.mode === 'navigate' && asked ? reload(e.request, name) : keptcopy(e.request, name));
});
