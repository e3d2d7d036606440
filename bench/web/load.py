#!/usr/bin/python3
"""How soon the page shows its first frame and what it costs while playing,
beside the least SDL pages built the same way, in one headless Chromium
session, loads interleaved, the cache off:

  - bytes fetched before the first frame and for the whole page (as served,
    and as gzip -9 would send them);
  - time from navigation to the first frame on the canvas, locally and on a
    link throttled to 20 Mbit/s with 40 ms round trips (served uncompressed);
  - CPU of the whole browser while the game plays (?autopilot&mute) against
    the least page presenting at the same rate: on every animation frame
    (bench/frames.html) for the default, on 33 ms ticks (?tick) for ?nosmooth;
    and beside that page taking gamepads as the game does (?gamepad).

    load.py WEB_BUILD [--before OTHER_WEB_BUILD] [--rounds N] [--cpu-seconds S]
            [--cpu-only [--cpu-runs N]]

With --before, another build of the page (an older commit's) is measured in
the same runs, as "before".
"""
import argparse
import collections
import functools
import gzip
import http.server
import os
import shutil
import statistics
import tempfile
import threading
import time


# The first frame seen as bench.py sees it, its server, and its CPU count.
from bench import Quiet, cpu_seconds, start_browser

THROTTLED = {"offline": False, "latency": 40, "downloadThroughput": 20e6 / 8, "uploadThroughput": 20e6 / 8}
UNTHROTTLED = {"offline": False, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1}
GOALS = {"before first frame, gzip": "<= 1.2 MB", "whole page, gzip": "<= 5.5 MB",
         "first frame, local": "<= 1.5 x floor", "first frame, 20 Mbit/s": "<= 2 x floor",
         "CPU": "<= 1.2 x the least page at the same rate"}


def thread_seconds(root):
    """CPU time of every thread below `root`, summed by the thread's name
    (Chromium names them: the compositors, the gamepad poller, each main thread)."""
    children = collections.defaultdict(list)
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/stat") as f:
                children[int(f.read().rsplit(")", 1)[1].split()[1])].append(int(pid))
        except (OSError, IndexError):
            pass
    by_name, todo = collections.Counter(), [root]
    while todo:
        for pid in children.get(todo.pop(), []):
            todo.append(pid)
            try:
                for tid in os.listdir(f"/proc/{pid}/task"):
                    with open(f"/proc/{pid}/task/{tid}/stat") as f:
                        stat = f.read()
                    fields = stat.rsplit(")", 1)[1].split()
                    by_name[stat[stat.index("(") + 1:stat.rindex(")")]] += int(fields[11]) + int(fields[12])
            except (OSError, IndexError):
                pass
    return {name: ticks / os.sysconf("SC_CLK_TCK") for name, ticks in by_name.items()}


def sizes(site, paths):
    raw = zipped = 0
    for p in paths:
        with open(os.path.join(site, p.lstrip("/")), "rb") as f:
            body = f.read()
        raw += len(body)
        zipped += len(gzip.compress(body, 9))
    return raw, zipped


def load(driver, url, site):
    """(first frame ms, the page's own mark or None, bytes before it, bytes in all)."""
    driver.get("about:blank")
    driver.get(url)
    end = time.monotonic() + 90
    while time.monotonic() < end and driver.execute_script("return window.__firstFrame") is None:
        time.sleep(0.02)
    first = driver.execute_script("return window.__firstFrame")
    # The whole page: the game's files after the first frame too.
    while time.monotonic() < end and driver.execute_script("return !!(window.Module && Module.laterFiles)"
                                                           " && !Module.filesArrived"):
        time.sleep(0.05)
    time.sleep(0.3)
    mark = driver.execute_script("const m = performance.getEntriesByName('corvane-first-frame');"
                                 "return m.length ? m[0].startTime : null")
    entries = driver.execute_script(
        "return performance.getEntriesByType('resource').map(e => [new URL(e.name).pathname, e.startTime])")
    page = driver.execute_script("return location.pathname")
    exists = lambda p: os.path.isfile(os.path.join(site, p.lstrip("/")))
    # What was asked for before the frame showed: the game's own mark where it
    # has one (its later files are asked for right after it), else the frame seen.
    shown = mark if mark is not None else first
    before = [page] + [p for p, start in entries if shown is not None and start < shown and exists(p)]
    whole = [page] + [p for p, _ in entries if exists(p)]
    return first, mark, sizes(site, before), sizes(site, whole), len(whole)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("web")
    ap.add_argument("--before")
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--cpu-seconds", type=float, default=20)
    # Only the CPU while playing, over more runs: its spread between runs is
    # what a change to the frames' cost has to stand out from.
    ap.add_argument("--cpu-only", action="store_true")
    ap.add_argument("--cpu-runs", type=int, default=2)
    args = ap.parse_args()
    site = tempfile.mkdtemp(prefix="corvane-load-")
    for name in os.listdir(args.web):
        os.symlink(os.path.abspath(os.path.join(args.web, name)), os.path.join(site, name))
    pages = {"floor": "bench/floor.html", "frames": "bench/frames.html", "game": "index.html"}
    if args.before:
        os.symlink(os.path.abspath(args.before), os.path.join(site, "before"))
        pages["before"] = "before/index.html"
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Quiet, directory=site))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    base = f"http://127.0.0.1:{server.server_address[1]}/"
    driver, service, profile = start_browser()
    try:
        links = () if args.cpu_only else (("local", UNTHROTTLED), ("20 Mbit/s, 40 ms", THROTTLED))
        for link, conditions in links:
            driver.execute_cdp_cmd("Network.emulateNetworkConditions", conditions)
            first = {n: [] for n in pages}
            marks = {n: [] for n in pages}
            info = {}
            for _ in range(args.rounds):
                for name, path in pages.items():
                    f, m, before, whole, count = load(driver, base + path, site)
                    first[name].append(f)
                    if m is not None:
                        marks[name].append(m)
                    info[name] = (before, whole, count)
            print(f"\n{link}, median of {args.rounds} loads each (cache off, served uncompressed):")
            print(f"{'page':7} {'files':>5} {'before first frame':>22} {'whole page':>22} {'first frame ms':>15}  each load")
            print(f"{'':7} {'':5} {'bytes':>11} {'gzip -9':>10} {'bytes':>11} {'gzip -9':>10}")
            for name in pages:
                (braw, bzip), (wraw, wzip), count = info[name]
                loads = ", ".join(f"{t:.0f}" for t in first[name] if t is not None)
                med = statistics.median([t for t in first[name] if t is not None] or [0])
                mark = f"; mark {statistics.median(marks[name]):.0f}" if marks[name] else ""
                print(f"{name:7} {count:5} {braw:11,} {bzip:10,} {wraw:11,} {wzip:10,} {med:15.0f}  ({loads}{mark})")
            floor = statistics.median(first["floor"])
            for name in ("game", "before"):
                if name in pages:
                    print(f"first frame, {link}: {name} {statistics.median(first[name]) / floor:.2f} x the floor page,"
                          f" {statistics.median(first[name]) / statistics.median(first['frames']):.2f} x the least page")
        if not args.cpu_only:
            print("goals:", "; ".join(f"{k} {v}" for k, v in GOALS.items()))

        driver.execute_cdp_cmd("Network.emulateNetworkConditions", UNTHROTTLED)
        browser = service.process.pid
        runs = [("frames", "bench/frames.html"), ("game", "index.html?autopilot&mute"),
                ("frames ?tick", "bench/frames.html?tick"), ("game ?nosmooth", "index.html?autopilot&mute&nosmooth"),
                # The least page taking gamepads as the game does: Chromium's
                # polling for them is a cost of the feature, not of the frames.
                ("frames ?gamepad", "bench/frames.html?gamepad"), ("frames ?tick&gamepad", "bench/frames.html?tick&gamepad")]
        if args.before:
            runs.append(("before", "before/index.html?autopilot&mute"))
        cpu, threads = {}, {}
        for _ in range(args.cpu_runs):
            for name, path in runs:
                driver.get(base + path)
                time.sleep(5)
                a, at, t = cpu_seconds(browser), thread_seconds(browser), time.monotonic()
                time.sleep(args.cpu_seconds)
                b, bt, u = cpu_seconds(browser), thread_seconds(browser), time.monotonic()
                cpu.setdefault(name, []).append(100 * (b - a) / (u - t))
                for thread in bt:
                    threads.setdefault(name, collections.defaultdict(list))[thread].append(
                        100 * max(0.0, bt[thread] - at.get(thread, 0.0)) / (u - t))
        print(f"\nCPU of the whole browser (all its processes), % of one core, {args.cpu_seconds:.0f} s each,"
              f" {args.cpu_runs} runs:")
        for name, values in cpu.items():
            print(f"  {name:15} {statistics.mean(values):5.1f}  ({', '.join(f'{v:.1f}' for v in values)})")
        print(f"  game ÷ frames: {statistics.mean(cpu['game']) / statistics.mean(cpu['frames']):.2f};"
              f" game ?nosmooth ÷ frames ?tick: {statistics.mean(cpu['game ?nosmooth']) / statistics.mean(cpu['frames ?tick']):.2f}"
              " (goal <= 1.2)")
        print(f"  beside the least page taking gamepads: game ÷ frames ?gamepad:"
              f" {statistics.mean(cpu['game']) / statistics.mean(cpu['frames ?gamepad']):.2f};"
              f" game ?nosmooth ÷ frames ?tick&gamepad:"
              f" {statistics.mean(cpu['game ?nosmooth']) / statistics.mean(cpu['frames ?tick&gamepad']):.2f}")
        # Where it goes: the threads that take the most, by name, summed over processes.
        shown = [n for n in ("frames", "frames ?gamepad", "game", "before") if n in threads]
        names = sorted({t for n in shown for t in threads[n]},
                       key=lambda t: -max(sum(threads[n].get(t, [0])) / args.cpu_runs for n in shown))
        print(f"\nby thread, % of one core (mean of {args.cpu_runs} runs):")
        print(f"  {'thread':20}" + "".join(f"{n:>17}" for n in shown))
        for t in names:
            means = [sum(threads[n].get(t, [0])) / args.cpu_runs for n in shown]
            if max(means) >= 0.2:
                print(f"  {t:20}" + "".join(f"{m:17.2f}" for m in means))

        # The page's own frames: the tick log's `frame` lines (?ticklog) over a
        # stretch of play, their rate and the spread of the gaps between them.
        for name, query, goal in (("default", "", " (goal: >= 58 a second, p95 <= 20 ms)"),
                                  ("?nosmooth", "&nosmooth", " (one a tick)")):
            driver.get(base + "index.html?autopilot&mute&ticklog" + query)
            time.sleep(3)
            time.sleep(args.cpu_seconds / 2)
            log = driver.execute_script("try { return new TextDecoder().decode(Module.FS.readFile('/ticklog')); }"
                                        " catch (e) { return ''; }")
            times = [int(line.split()[3]) for line in log.splitlines() if line.startswith("frame ")]
            # Only the stretch measured: the start-up (the late files, the music's start) is not play.
            times = [t for t in times if times and t >= times[-1] - args.cpu_seconds / 2 * 1e9]
            gaps = sorted((b - a) / 1e6 for a, b in zip(times, times[1:]))
            if len(gaps) < 10:
                print(f"\nthe page's frames, {name}: too few frame lines in /ticklog ({len(times)})")
                continue
            span = (times[-1] - times[0]) / 1e9
            pct = lambda q: gaps[min(len(gaps) - 1, int(q * len(gaps)))]
            print(f"\nthe page's frames, {name} (?autopilot&mute, headless Chromium's animation frames):"
                  f" {len(gaps) / span:.1f} a second over {span:.1f} s; gaps p50 {pct(0.5):.1f} ms,"
                  f" p95 {pct(0.95):.1f} ms, max {gaps[-1]:.1f} ms{goal}")
    finally:
        driver.quit()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)
        shutil.rmtree(site, ignore_errors=True)


if __name__ == "__main__":
    main()
