// The page's service worker: every file of the game is fetched from the network when there is
// one (so a new build is never hidden behind an old copy) and kept, so a page once loaded also
// opens without a connection.
const CACHE = 'suitstorm-v1';
const FILES = ['./', 'index.html', 'suitstorm.js', 'suitstorm.wasm', 'suitstorm.data', 'icon.svg', 'manifest.webmanifest'];

self.addEventListener('install', event => {
  self.skipWaiting();
  event.waitUntil(caches.open(CACHE).then(cache => cache.addAll(FILES)).catch(() => {}));
});

self.addEventListener('activate', event => event.waitUntil(self.clients.claim()));

self.addEventListener('fetch', event => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(fetch(request).then(response => {
    // Only whole answers are kept: a failed or partial download must not replace a good copy.
    if (response.ok && response.status === 200) {
      const copy = response.clone();
      caches.open(CACHE).then(cache => cache.put(request, copy));
    }
    return response;
  }).catch(() => caches.match(request, { ignoreSearch: true }).then(hit => hit || Promise.reject(new Error('offline')))));
});
