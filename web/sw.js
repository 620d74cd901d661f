// The offline copy of the game. Each build's page, script, module and data file are cached
// together under that build's name on the first visit; the build's own files have the build id
// in their names, so two builds can never be mixed: a page of one build only ever asks for its
// own files. A new build's worker fills its cache, takes over and removes every older cache.
// scripts/web-assemble.py fills in the build id and the file list.
'use strict';
const BUILD = '@BUILD_ID@';
const CACHE = 'stampede-' + BUILD;
const FILES = @FILES@;
// A page request waits this long for the network before the cached page answers (a train
// tunnel's network that neither answers nor fails).
const NETWORK_WAIT_MS = 4000;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    // The page first: when the server already has a newer build, this page names other files
    // and the install stops here, before anything of two builds lands in one cache.
    const page = await fetch('./', {cache: 'no-cache'});
    if (!page.ok || !(await page.clone().text()).includes(BUILD)) throw new Error(`the server no longer has build ${BUILD}`);
    const cache = await caches.open(CACHE);
    try {
      await cache.put('./', page);
      // The page's own fetches just downloaded these; they come from the browser's HTTP cache.
      await cache.addAll(FILES);
    } catch (e) {
      await caches.delete(CACHE);  // half a copy is no copy
      throw e;
    }
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith('stampede-') && name !== CACHE) await caches.delete(name);
    await self.clients.claim();
  })());
});

async function fromCache(request) {
  const cache = await caches.open(CACHE);
  return cache.match(request);
}

// Pages: the network's when it answers in time (a new build shows on its first visit), else
// this build's copy. Query flags (?bot, ?fixed-step) do not change the page.
async function page(request) {
  const network = fetch(request);
  network.catch(() => {});  // a late failure after the copy answered is no error
  const timeout = new Promise((resolve) => setTimeout(resolve, NETWORK_WAIT_MS));
  try {
    const answer = await Promise.race([network, timeout]);
    if (answer) return answer;
  } catch { /* offline: the copy below */ }
  const copy = await fromCache('./');
  return copy || network;
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;  // the backend, ads, anything not ours
  if (request.mode === 'navigate') {
    event.respondWith(page(request));
    return;
  }
  const inBuild = FILES.some((f) => new URL(f, self.location.href).href === url.href);
  if (!inBuild) return;  // everything else goes to the network as if there were no worker
  event.respondWith(fromCache(request).then((hit) => hit || fetch(request)));
});
