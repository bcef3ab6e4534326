// Keeps every file of the page in a cache of its own build, so that the game starts with
// no network once it has been loaded. A new build comes with a new cache name and fills
// its cache, but a page of the old build goes on whole from the old build's cache: the new
// one takes over once no such page is open, or when the page asks for it (its player took
// the offer of the new version). Only then are the caches of older builds dropped.
'use strict';

const cacheName = '@CACHE_NAME@';
const pageFiles = [
  @PAGE_FILES@
];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(cacheName)
    .then((cache) => cache.addAll(pageFiles.map((name) => new Request(name, { cache: 'reload' })))));
});

self.addEventListener('message', (event) => {
  if (event.data === 'take over') self.skipWaiting();
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names
      .filter((name) => name.startsWith('vexmarch-') && name !== cacheName)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// The page's own files come from the cache; anything else goes to the network as usual.
self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith(caches.open(cacheName)
    .then((cache) => cache.match(event.request, { ignoreSearch: true }))
    .then((cached) => cached || fetch(event.request)));
});
