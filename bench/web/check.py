#!/usr/bin/python3
"""A long recording given to the page by ?replay=: how long its check holds the
game's start, how the page answers meanwhile, and what memory it takes, in
headless Chromium (a fresh browser for each load, so each has its own peak):

  - from navigation to the end of the check (the page shows the game);
  - the longest task (PerformanceObserver "longtask") and the longest gap
    between animation frames from the end of the download to the check's end;
  - the renderer's peak resident memory (VmHWM) and the browser's in all.

The recordings are a real session (tests/web/scored.sim, the autopilot's
keys and ticks) repeated to 1 MiB, 8 MiB, 16 MiB and 32 MiB, less one byte.

    check.py WEB_BUILD [--before OTHER_WEB_BUILD] [--rounds N]

With --before, another build of the page is measured in the same runs,
interleaved, as "before".
"""
import argparse
import functools
import http.server
import os
import shutil
import statistics
import tempfile
import threading
import time

from bench import Quiet, start_browser

SIZES = [1 << 20, 8 << 20, 16 << 20, 32 << 20]
WATCH = """
  window.watched = {long: [], frames: [], fetched: 0};
  new PerformanceObserver((l) => {
    for (const e of l.getEntries()) watched.long.push([e.startTime, e.duration]);
  }).observe({type: 'longtask'});
  const frame = (t) => { watched.frames.push(t); requestAnimationFrame(frame); };
  requestAnimationFrame(frame);
  // The check's end: the page shows the game.
  new MutationObserver(() => {
    const stage = document.getElementById('stage');
    if (stage && !stage.hidden && !watched.shown) watched.shown = performance.now();
  }).observe(document, {subtree: true, attributes: true});
"""


class Server(http.server.ThreadingHTTPServer):
    def handle_error(self, request, client_address):
        pass  # a browser that refused a recording closes the transfer


def recording(src, size):
    with open(os.path.join(src, "tests/web/scored.sim")) as f:
        body = "".join(line for line in f if not line.startswith(("seed", "#", "close")))
    head = "seed 12345\n"
    text = head + body * ((size - len(head)) // len(body) + 1)
    cut = text.rfind("\n", 0, size - 1) + 1
    return text[:cut]


def memory(root):
    """(the largest renderer's peak resident KB, all the browser's processes' peaks in KB)."""
    parent = {}
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/stat") as f:
                parent[int(pid)] = int(f.read().rsplit(")", 1)[1].split()[1])
        except (OSError, IndexError):
            pass
    mine, todo = [], [root]
    while todo:
        p = todo.pop()
        kids = [c for c, up in parent.items() if up == p]
        mine += kids
        todo += kids
    renderer = total = 0
    for pid in mine:
        try:
            with open(f"/proc/{pid}/status") as f:
                peak = next(int(line.split()[1]) for line in f if line.startswith("VmHWM:"))
            with open(f"/proc/{pid}/cmdline") as f:
                kind = f.read()
        except (OSError, StopIteration):
            continue
        total += peak
        if "--type=renderer" in kind:
            renderer = max(renderer, peak)
    return renderer, total


def measure(base, name):
    """One load of ?replay=NAME in a fresh browser: its figures, or what the page said."""
    driver, service, profile = start_browser()
    try:
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": WATCH})
        start = time.monotonic()
        driver.get(base + "index.html?replay=" + name)
        end = start + 120
        said = None
        while time.monotonic() < end:
            said = driver.execute_script(
                "const r = document.getElementById('refusal');"
                "if (!r.hidden) return 'refused: ' + document.getElementById('refusal-text').textContent;"
                "return document.title === 'Corvane \u2013 replay' ? 'started' : null")
            if said:
                break
            time.sleep(0.02)
        w = driver.execute_script(
            "const got = performance.getEntriesByType('resource').find((e) => e.name.endsWith(arguments[0]));"
            "return [watched.long, watched.frames, got ? got.responseEnd : 0, watched.shown || performance.now()]",
            name)
        long, frames, fetched, shown = w
        frames = [t for t in frames if fetched <= t <= shown]
        gaps = [b - a for a, b in zip(frames, frames[1:])]
        longest = max((d for t, d in long if t + d >= fetched and t <= shown), default=0)
        renderer, total = memory(service.process.pid)
        return {"said": said or "nothing in 120 s", "ms": shown, "task": longest, "gap": max(gaps, default=0),
                "renderer": renderer, "total": total}
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("web")
    parser.add_argument("--before")
    parser.add_argument("--rounds", type=int, default=1)
    args = parser.parse_args()
    src = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    work = tempfile.mkdtemp(prefix="corvane-check-")
    builds = {"after": args.web} if not args.before else {"before": args.before, "after": args.web}
    servers, bases = [], {}
    try:
        for label, web in builds.items():
            site = os.path.join(work, label)
            shutil.copytree(os.path.join(web, "site"), site)
            for size in SIZES:
                with open(os.path.join(site, f"long-{size >> 20}.sim"), "w") as f:
                    f.write(recording(src, size))
            server = Server(("127.0.0.1", 0), functools.partial(Quiet, directory=site))
            threading.Thread(target=server.serve_forever, daemon=True).start()
            servers.append(server)
            bases[label] = f"http://127.0.0.1:{server.server_address[1]}/"
        results = {(label, size): [] for label in builds for size in SIZES}
        for _ in range(args.rounds):
            for size in SIZES:
                for label in builds:
                    results[(label, size)].append(measure(bases[label], f"long-{size >> 20}.sim"))
        print(f"\nA long recording by ?replay= (a real session repeated; median of {args.rounds}; a fresh browser each):")
        print(f"{'page':7} {'recording':>12} {'check done, ms':>16} {'longest task':>13} {'longest gap':>12}"
              f" {'renderer peak':>14} {'browser peak':>13}  outcome")
        for size in SIZES:
            for label in builds:
                runs = results[(label, size)]
                med = {k: statistics.median(r[k] for r in runs) for k in ("ms", "task", "gap", "renderer", "total")}
                said = runs[-1]["said"]
                print(f"{label:7} {os.path.getsize(os.path.join(work, label, f'long-{size >> 20}.sim')):12,}"
                      f" {med['ms']:16.0f} {med['task']:10.0f} ms {med['gap']:9.0f} ms {med['renderer'] / 1024:11.0f} MB"
                      f" {med['total'] / 1024:10.0f} MB  {said[:90]}")
        print("goal: no task over 50 ms while the page checks; refused at once above the cap")
    finally:
        for server in servers:
            server.shutdown()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
