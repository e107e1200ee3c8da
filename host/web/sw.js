// Keeps the page's files, so that after one visit the game starts with the
// network off. Each file is asked for from the network first, so that a
// new build is played as soon as it is published, and its copy kept; the
// copy answers when the network does not.
'use strict';

const files = ['./', 'index.html', 'tolvenix.js', 'tolvenix.wasm', 'manifest.webmanifest', '192.png', '512.png'];

self.addEventListener('install', (e) => {
  e.waitUntil(caches.open('tolvenix').then((cache) => cache.addAll(files)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (e) => {
  e.waitUntil(self.clients.claim());
});

self.addEventListener('fetch', (e) => {
  if (e.request.method !== 'GET' || new URL(e.request.url).origin !== location.origin) return;
  e.respondWith(fetch(e.request).then((answer) => {
    if (answer.ok) {
      const copy = answer.clone();
      caches.open('tolvenix').then((cache) => cache.put(e.request, copy));
    }
    return answer;
  }, () => caches.match(e.request, { ignoreSearch: true }).then((kept) => kept || Response.error())));
});
