// The page's service worker: it keeps every file of one build, so that after the first visit
// the game starts and plays with no network. A new build brings a worker with a new stamp,
// which caches the new files and drops the old ones.
'use strict';

const kCache = 'gubbos-@GUBBOS_BUILD@';
const kFiles = [
  './',
@GUBBOS_FILES@];

self.addEventListener('install', (event) => {
  // Straight from the server: a file the browser's own cache kept from an older build would
  // mix two builds.
  const requests = kFiles.map((name) => new Request(name, { cache: 'reload' }));
  event.waitUntil(caches.open(kCache)
      .then((cache) => cache.addAll(requests))
      .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
      .then((names) => Promise.all(names
          .filter((name) => name.startsWith('gubbos-') && name !== kCache)
          .map((name) => caches.delete(name))))
      .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(kCache)
      .then((cache) => cache.match(request, { ignoreSearch: true }))
      .then((hit) => hit || fetch(request)));
});
