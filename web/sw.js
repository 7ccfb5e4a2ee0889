// The page's service worker. The program's files carry a hash of their content in their names
// (web/site.mjs), so a copy once kept is right for good: those are answered from the worker's
// cache. The page registers the worker only once they are all downloaded (the match's package
// too, which arrives while the home screen shows), so the worker fills its cache from the
// browser's own copies of the page's downloads (cache: 'force-cache') and nothing crosses the
// network twice. The page itself is asked of the network first (a new build is never
// hidden behind an old page) and kept, so a page once loaded also opens without a connection.
const CACHE = 'suitstorm-dev';
const HASHED = /*SUITSTORM_HASHED*/[];
const PAGE = ['./', 'manifest.webmanifest'];

function keep(cache, url) {
  return fetch(new Request(url, { cache: 'force-cache' })).then(response => {
    // Only whole answers are kept: a failed or partial download must not replace a good copy.
    if (response.ok && response.status === 200) return cache.put(url, response);
  });
}

self.addEventListener('install', event => {
  self.skipWaiting();
  event.waitUntil(caches.open(CACHE).then(cache => Promise.all([...HASHED, ...PAGE].map(url => keep(cache, url)))).catch(() => {}));
});

// The caches of earlier builds go once this one runs.
self.addEventListener('activate', event => event.waitUntil(
  caches.keys().then(keys => Promise.all(keys.filter(k => k !== CACHE).map(k => caches.delete(k))))
    .then(() => self.clients.claim())));

self.addEventListener('fetch', event => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  const name = url.pathname.slice(url.pathname.lastIndexOf('/') + 1);
  if (HASHED.includes(name)) {
    event.respondWith(caches.open(CACHE).then(cache => cache.match(name).then(hit => hit || fetch(request).then(response => {
      if (response.ok && response.status === 200) cache.put(name, response.clone());
      return response;
    }))));
    return;
  }
  event.respondWith(fetch(request).then(response => {
    if (response.ok && response.status === 200) {
      const copy = response.clone();
      caches.open(CACHE).then(cache => cache.put(request, copy));
    }
    return response;
  }).catch(() => caches.match(request, { ignoreSearch: true }).then(hit => hit || Promise.reject(new Error('offline')))));
});
