// The files the game needs after its first frame (the track, the faces, the
// other pictures), fetched in parallel once that frame is on the page and
// written into data/ of the program's file system. Until all have arrived the
// game holds keys and clicks in its queue; the page hears how far the files
// are (Module.onFilesProgress), when they are all there (Module.onFilesArrived)
// or why they are not (Module.onFilesFailed). Module.laterFiles, the list,
// comes from the build (web/web.cmake).
Module.filesArrived = false;
Module.onFirstFrame = function () {
  // Fetched once the frame is on the page: their responses' work (and the
  // writes when they are all in) would otherwise come before its paint. A
  // page not shown gets no animation frames, so a timer starts them too.
  let asked = false;
  const fetchAll = () => {
    if (!asked) {
      asked = true;
      fetchLater();
      // What else the page keeps for after the first frame (its service worker).
      if (typeof Module.afterFirstFrame === "function") Module.afterFirstFrame();
    }
  };
  requestAnimationFrame(() => setTimeout(fetchAll, 0));
  setTimeout(fetchAll, 250);
};

function fetchLater() {
  const names = Module.laterFiles;
  const got = new Array(names.length).fill(0);
  const size = new Array(names.length).fill(0);
  function told() {
    if (typeof Module.onFilesProgress === "function") {
      Module.onFilesProgress(got.reduce((a, b) => a + b, 0), size.reduce((a, b) => a + b, 0));
    }
  }
  async function fetchOne(name, i) {
    const response = await fetch(name);
    if (!response.ok) throw new Error(name + ": " + response.status + " " + response.statusText);
    size[i] = Number(response.headers.get("Content-Length")) || 0;
    const parts = [];
    const reader = response.body.getReader();
    for (;;) {
      const {done, value} = await reader.read();
      if (done) break;
      parts.push(value);
      got[i] += value.length;
      told();
    }
    const bytes = new Uint8Array(got[i]);
    let at = 0;
    for (const part of parts) {
      bytes.set(part, at);
      at += part.length;
    }
    return bytes;
  }
  Promise.all(names.map(fetchOne)).then((all) => {
    try {
      FS.mkdir("/data");
    } catch (e) {
      // there already
    }
    all.forEach((bytes, i) => FS.writeFile("/" + names[i], bytes));
    Module.filesArrived = true;
    if (typeof Module.onFilesArrived === "function") Module.onFilesArrived();
  }, (e) => {
    if (typeof Module.onFilesFailed === "function") Module.onFilesFailed(e.message);
  });
}
