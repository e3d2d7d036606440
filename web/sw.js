// The page's service worker: every file of the page cached on the first visit
// and served from there, so the game loads and plays offline. The version is
// the hash of the files themselves (made by the build), so a new build is a
// new cache, filled whole before it takes over; an old one is never mixed in.
"use strict";
const version = "@CORVANE_SITE_VERSION@";
const cacheName = "corvane-" + version;
const files = [
@CORVANE_SITE_FILES@];

self.addEventListener("install", (event) => {
  // Checked with the server, never taken unchecked from the HTTP cache: the
  // files of this version, not older copies (an unchanged one costs a 304).
  event.waitUntil(caches.open(cacheName).then((cache) =>
    cache.addAll(files.map((file) => new Request(file, {cache: "no-cache"})))).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys().then((names) => Promise.all(
    names.filter((name) => name.startsWith("corvane-") && name !== cacheName).map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  if (url.origin !== location.origin) return;
  // The page's own files by name, whatever the address's ?options or #link;
  // the folder's address is the page. Anything else (a ?replay= recording)
  // goes to the network as usual.
  const scope = new URL(self.registration.scope);
  let name = url.pathname.startsWith(scope.pathname) ? url.pathname.slice(scope.pathname.length) : null;
  if (name === "") name = "index.html";
  if (name === null || !files.includes(name)) return;
  event.respondWith(caches.open(cacheName).then((cache) => cache.match(name)).then((hit) => hit || fetch(request)));
});
