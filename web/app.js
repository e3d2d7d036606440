// The page as an app: installed and offline through the service worker;
// replays from ?replay=, from a shared link (#replay=) and from a file opened
// or dropped; every refusal said on the page with a way back to a live game;
// sound from a phone's first tap; Alt+Enter and F11 as the Fullscreen button.
"use strict";
window.CorvaneApp = (function () {
  // Far more than a player records: an hour of the autopilot's play is about
  // 220 KB, of a player holding Space through round after round about 580 KB,
  // and no hour of play reaches 770 KB (a Space every second tick), so this is
  // over 40 hours at the most. The page checks it in a second or two. A larger
  // recording is refused at once, before it is read or checked.
  const kLargest = 32 << 20;
  // A check of a recording shorter than this shows no progress of its own.
  const kNoticeMs = 300;
  // A download that brings no byte for this long is given up, and said.
  const kStallMs = 15000;
  // A file opened on the page waits here for the page's reload that replays it.
  const kOpened = "corvane-opened";
  // Where the page hands the game its recording, and where the game records.
  const kReplayFile = "/replay.sim";

  const $ = (id) => document.getElementById(id);

  function count(n) {
    return n.toLocaleString("en-US");
  }
  function size(n) {
    if (n >= 1 << 20) return (n / (1 << 20)).toFixed(1) + " MB";
    if (n >= 1 << 10) return Math.round(n / (1 << 10)) + " KB";
    return n + " bytes";
  }
  function tooLarge(what, bytes) {
    return `${what} is too large to replay: ${count(bytes)} bytes (${size(bytes)}), and the page replays ` +
           `recordings of up to ${count(kLargest)} bytes (${size(kLargest)}).`;
  }

  // The page's address without a replay: the live game, with the player's other options.
  function liveAddress() {
    const query = new URLSearchParams(location.search);
    query.delete("replay");
    const rest = query.toString().replace(/=(&|$)/g, "$1");
    return location.pathname + (rest ? "?" + rest : "");
  }

  // A refusal on the page, in words, with the way back to a live game. While a
  // live game runs (a dropped file refused), the way back is to dismiss it.
  let gameRunning = false;
  function refuse(text) {
    $("loading").hidden = true;
    $("refusal-text").textContent = text;
    $("refusal").hidden = false;
    if (!gameRunning) $("stage").hidden = true;
    $("back").textContent = gameRunning ? "Back to the game" : "Play a live game";
    $("back").focus();
  }
  function dismiss() {
    if (!gameRunning) {
      location.href = liveAddress();
      return;
    }
    $("refusal").hidden = true;
    $("canvas").focus();
  }

  // base64url without padding (RFC 4648 §5), of raw DEFLATE (RFC 1951).
  function toBase64Url(bytes) {
    let text = "";
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
  }
  function fromBase64Url(text) {
    if (!/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1) return null;
    const binary = atob(text.replace(/-/g, "+").replace(/_/g, "/") + "==".slice(0, (4 - text.length % 4) % 4));
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }
  async function readAll(stream, what, limit) {
    const reader = stream.getReader();
    const parts = [];
    let total = 0;
    for (;;) {
      const {done, value} = await reader.read();
      if (done) break;
      total += value.length;
      if (total > limit) {
        reader.cancel().catch(() => {});
        throw new Refusal(`${what} unpacks to more than ${count(limit)} bytes (${size(limit)}), the most the page ` +
                          "replays.");
      }
      parts.push(value);
    }
    const all = new Uint8Array(total);
    let at = 0;
    for (const part of parts) {
      all.set(part, at);
      at += part.length;
    }
    return all;
  }
  async function pack(bytes) {
    const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream("deflate-raw"));
    return toBase64Url(await readAll(stream, "The recording", Infinity));
  }
  async function unpack(text, what) {
    const packed = fromBase64Url(text);
    if (!packed) throw new Refusal(`${what} is damaged: it holds characters a link made by Share never has.`);
    try {
      return await readAll(new Blob([packed]).stream().pipeThrough(new DecompressionStream("deflate-raw")), what,
                           kLargest);
    } catch (e) {
      if (e instanceof Refusal) throw e;
      throw new Refusal(`${what} is damaged: it does not unpack (cut short or changed).`);
    }
  }

  class Refusal extends Error {}

  // A download counted as its bytes arrive, given up when none come for kStallMs.
  // `expected` is the size of the bytes as they come out of the body (decoded),
  // when known; else Content-Length, which is those bytes only when not encoded.
  function countedFetch(url, onProgress, expected) {
    const abort = new AbortController();
    let stalled = false;
    let timer = 0;
    const wait = () => {
      clearTimeout(timer);
      timer = setTimeout(() => {
        stalled = true;
        abort.abort();
      }, kStallMs);
    };
    const failure = (e) => {
      clearTimeout(timer);
      if (stalled) return new Error(`the download stalled: nothing arrived for ${kStallMs / 1000} s`);
      return e instanceof TypeError ? new Error("the download failed (the network or the server)") : e;
    };
    wait();
    return fetch(url, {signal: abort.signal}).then((response) => {
      if (!response.ok) throw new Error(`the server answered ${response.status} ${response.statusText}`);
      const encoded = (response.headers.get("Content-Encoding") || "identity") !== "identity";
      const length = Number(response.headers.get("Content-Length")) || 0;
      const total = expected || (encoded ? 0 : length);
      onProgress(0, total);
      let got = 0;
      const counted = response.body.pipeThrough(new TransformStream({
        transform(chunk, out) {
          got += chunk.length;
          wait();
          onProgress(got, total);
          out.enqueue(chunk);
        },
        flush() {
          clearTimeout(timer);
        },
      }));
      const headers = {"Content-Type": response.headers.get("Content-Type") || "application/octet-stream"};
      return {response: new Response(counted, {headers}), length: encoded ? 0 : length, failure};
    }, (e) => {
      throw failure(e);
    });
  }

  // The recording to replay, if the address or a file opened on the page asks
  // for one: `what` names it in the player's words; `load` gives its bytes.
  function replaySource(query) {
    let opened = null;
    try {
      opened = JSON.parse(sessionStorage.getItem(kOpened) || "null");
      sessionStorage.removeItem(kOpened);
    } catch (e) {
      opened = null;
    }
    if (opened && typeof opened.name === "string" && typeof opened.data === "string") {
      const what = `The recording “${opened.name}”`;
      return {what, name: `“${opened.name}”`, load: () => unpack(opened.data, what)};
    }
    const hash = new URLSearchParams(location.hash.slice(1));
    if (hash.has("replay")) {
      const what = "The shared link's recording";
      return {what, name: "the shared link's recording", load: () => unpack(hash.get("replay"), what)};
    }
    const asked = query.get("replay");
    if (!asked) return null;
    const what = `The recording “${asked}”`;
    let url;
    try {
      url = new URL(asked, location.href);
    } catch (e) {
      return {what, refused: `?replay= takes the address of a recording on this site; “${asked}” is not an address.`};
    }
    if (url.protocol === "javascript:") {
      return {what, refused: "?replay= takes the address of a recording on this site; “javascript:…” is a script, " +
                             "not a recording, and the page never runs it."};
    }
    if (url.protocol === "data:" || url.protocol === "blob:") {
      return {what, refused: `?replay= takes the address of a recording on this site; a “${url.protocol}…” address ` +
                             "is not one. A link made by Share carries its recording after #replay=."};
    }
    if (url.origin !== location.origin) {
      return {what, refused: `?replay= takes a recording from this site only, not from ${url.origin}.`};
    }
    return {
      what,
      name: `“${asked}”`,
      load: async (onProgress) => {
        let got;
        try {
          got = await countedFetch(url, onProgress, 0);
        } catch (e) {
          throw new Refusal(`${what} cannot be replayed: ${e.message}.`);
        }
        if (got.length > kLargest) throw new Refusal(tooLarge(what, got.length));
        try {
          return await readAll(got.response.body, what, kLargest);
        } catch (e) {
          if (e instanceof Refusal) throw e;
          throw new Refusal(`${what} cannot be replayed: ${got.failure(e).message}.`);
        }
      },
    };
  }

  // A file chosen or dropped: refused at once when too large; else kept for
  // the reload that replays it (the game plays one session per start).
  async function openFile(file) {
    const what = `The recording “${file.name}”`;
    if (file.size > kLargest) {
      refuse(tooLarge(what, file.size));
      return;
    }
    let data;
    try {
      data = await pack(new Uint8Array(await file.arrayBuffer()));
    } catch (e) {
      refuse(`${what} cannot be read: ${e.message}.`);
      return;
    }
    try {
      sessionStorage.setItem(kOpened, JSON.stringify({name: file.name, data}));
    } catch (e) {
      if (e.name === "QuotaExceededError" || e.code === 22 || e.code === 1014) {
        // Real play packs to a tenth of its size or less; this one does not.
        refuse(`${what} cannot be replayed: packed, it still takes ${count(data.length)} characters ` +
               `(${size(data.length)}), more than this browser keeps for the page across its reload.`);
      } else {
        // Storage turned off for the site: a link or ?replay= still replays.
        refuse(`${what} cannot be replayed here: this browser keeps nothing for the page across its reload ` +
               `(${e.message}). A shared link to the recording still replays.`);
      }
      return;
    }
    location.href = liveAddress();
  }

  // The session so far (the replay it began with, if any, and what was played
  // after it), as the game's recorder holds it.
  function recording(Module, recordingFile) {
    Module._corvane_flush_recording();
    return Module.FS.readFile(recordingFile);
  }

  function attach(Module, options) {
    const {query, args, recordingFile, note, progress} = options;
    const source = replaySource(query);
    if (source && source.refused) {
      refuse(source.refused);
      return false;
    }
    if (source) args.push("--replay=" + kReplayFile);
    // Recorded always: after a replay, the session goes on live and is saved and shared like any.
    args.push("--record=" + recordingFile);

    // The game's own refusal of a replay (a faulty line) is its last error
    // line before main returns 2; said with the player's name for the file.
    let lastError = "";
    let checking = false, checkStart = 0;
    const printErr = Module.printErr;
    Module.printErr = (text) => {
      lastError = text;
      printErr(text);
    };
    Module.quit = (status, toThrow) => {
      if (status === 2) {
        gameRunning = checking = false;
        const reason = lastError.replace(/^corvane: /, "").replace(kReplayFile + ": ", "")
                           .split(`'${kReplayFile}'`).join("it").split(kReplayFile).join("it");
        refuse(source ? `${source.what} cannot be replayed: ${reason}.` : `Corvane cannot start: ${reason}.`);
      }
      throw toThrow;
    };
    if (source) {
      Module.preRun.push(() => {
        Module.addRunDependency("replay");
        $("loading-text").textContent = "Corvane is loading the recording…";
        source.load((got, total) => {
          if (total) progress.value = Math.min(1, got / total);
        }).then((bytes) => {
          // Handed over, not copied; the game's start in a task of its own.
          Module.FS.writeFile(kReplayFile, bytes, {canOwn: true});
          setTimeout(() => Module.removeRunDependency("replay"), 0);
        }, (e) => refuse(e instanceof Refusal ? e.message : `${source.what} cannot be replayed: ${e.message}.`));
      });
    }
    // The game starts once its replay is checked: it checks a share on each
    // animation frame, so the page draws and answers meanwhile, and says how
    // far the check is once it has taken long enough to be noticed. Esc or
    // the button beside leaves it for a live game.
    const initialized = Module.onRuntimeInitialized;
    const leave = (e) => {
      if (!checking || e.key !== "Escape") return;
      e.preventDefault();
      location.href = liveAddress();
    };
    Module.onRuntimeInitialized = () => {
      if (!source) {
        gameRunning = true;
        initialized();
        return;
      }
      checking = true;
      checkStart = performance.now();
      window.addEventListener("keydown", leave, true);
    };
    Module.onSlicesProgress = (done) => {
      if (!checking) return;
      if (done >= 1) {
        checking = false;
        window.removeEventListener("keydown", leave, true);
        $("stop").hidden = true;
        gameRunning = true;
        initialized();
        return;
      }
      if (performance.now() - checkStart < kNoticeMs) return;
      const percent = Math.floor(100 * done);
      $("loading-text").textContent = `Checking ${source.name}: ${percent} %`;
      progress.value = done;
      $("stop").hidden = false;
    };
    $("stop").addEventListener("click", () => {
      location.href = liveAddress();
    });

    $("back").addEventListener("click", dismiss);
    // Another #replay= link pasted into this tab's address: the page replays it.
    window.addEventListener("hashchange", () => {
      if (new URLSearchParams(location.hash.slice(1)).has("replay")) location.reload();
    });

    // Share: the session as a link; copied where the browser lets the page.
    $("share").addEventListener("click", async () => {
      let link;
      try {
        const bytes = recording(Module, recordingFile);
        link = location.origin + location.pathname + "#replay=" + (await pack(bytes));
      } catch (e) {
        note.textContent = "No recording to share yet.";
        return;
      }
      const field = $("link");
      field.value = link;
      field.hidden = false;
      field.select();
      try {
        await navigator.clipboard.writeText(link);
        note.textContent = `Link copied (${count(link.length)} characters).`;
      } catch (e) {
        note.textContent = `The link (${count(link.length)} characters) is selected beside: copy it.`;
      }
    });

    // A .sim opened with the file control or dropped on the page replays.
    const chooser = $("file");
    $("open").addEventListener("click", () => chooser.click());
    chooser.addEventListener("change", () => {
      if (chooser.files.length) openFile(chooser.files[0]);
    });
    document.addEventListener("dragover", (e) => {
      if (e.dataTransfer && Array.from(e.dataTransfer.types).includes("Files")) e.preventDefault();
    });
    document.addEventListener("drop", (e) => {
      if (!e.dataTransfer || !e.dataTransfer.files.length) return;
      e.preventDefault();
      openFile(e.dataTransfer.files[0]);
    });

    // A phone's tap is the gesture a browser starts sound on; Emscripten's own
    // listener (touchstart, once) is not one Chromium accepts, so the tap's
    // own handlers resume the context too.
    const canvas = $("canvas");
    const resume = () => {
      const context = Module.SDL2 && Module.SDL2.audioContext;
      // Muted, the game holds the output stopped (Module.audioHeld).
      if (context && context.state !== "running" && !Module.audioHeld) context.resume().catch(() => {});
    };
    for (const type of ["pointerdown", "touchend", "keydown"]) canvas.addEventListener(type, resume);
    const touch = navigator.maxTouchPoints > 0 || matchMedia("(pointer: coarse)").matches;
    const tap = $("tap");
    tap.hidden = !touch;
    canvas.addEventListener("pointerdown", () => {
      tap.hidden = true;
    });

    // Alt+Enter and F11 do what the Fullscreen button does (the stage, not the
    // bare canvas); taken before the game sees them.
    window.addEventListener("keydown", (e) => {
      if (e.key === "F11" || (e.key === "Enter" && e.altKey)) {
        e.preventDefault();
        e.stopImmediatePropagation();
        if (!e.repeat && document.fullscreenEnabled) $("fullscreen").click();
      }
    }, true);

    // Installed and offline: every file of the page cached, after the game's
    // first frame (the worker's start would otherwise share the page's with
    // the game's).
    if ("serviceWorker" in navigator && window.isSecureContext) {
      Module.afterFirstFrame = () => {
        // Asked for a new version on every visit, not only when the browser gets round to it.
        navigator.serviceWorker.register("sw.js").then((registration) => {
          if (registration.active) return registration.update();
        }).catch((e) => console.warn("no service worker: " + e.message));
      };
    }
    return true;
  }

  return {attach, countedFetch, refuse};
})();
