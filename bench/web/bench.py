#!/usr/bin/python3
"""The web page's figures beside the floor page's, in one headless Chromium
session, loads interleaved, the cache off:

  - bytes a visit transfers (as served, and gzip -9 of the same files);
  - time from navigation to the first frame on the canvas;
  - CPU of the whole browser while the page plays (the game on ?autopilot)
    against the floor page presenting its picture thirty times a second, as
    the game presents its frames.

    bench.py WEB_BUILD [ROUNDS]
"""
import functools
import gzip
import http.server
import os
import shutil
import statistics
import sys
import tempfile
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

# Notes when the canvas first shows something other than black, each frame.
WATCH = """
(function () {
  function look() {
    const c = document.getElementById('canvas');
    if (c && c.width) {
      const ctx = c.getContext('2d');
      const p = ctx ? ctx.getImageData(c.width / 2, c.height / 2, 1, 1).data : [0, 0, 0];
      if (p[0] || p[1] || p[2]) { window.__firstFrame = performance.now(); return; }
    }
    requestAnimationFrame(look);
  }
  requestAnimationFrame(look);
})();
"""


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def cpu_seconds(root):
    """CPU time of `root` and every process below it."""
    children = {}
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            children.setdefault(int(fields[1]), []).append((int(pid), int(fields[11]) + int(fields[12])))
        except (OSError, IndexError):
            pass
    total, todo = 0, [root]
    while todo:
        for pid, ticks in children.get(todo.pop(), []):
            total += ticks
            todo.append(pid)
    return total / os.sysconf("SC_CLK_TCK")


def start_browser():
    """Headless Chromium in a profile of its own, the cache off, the first frame
    watched on every page, service workers passed by: (driver, its service, the profile's folder)."""
    profile = tempfile.mkdtemp(prefix="corvane-bench-")
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 f"--user-data-dir={profile}", "--window-size=900,900", "--autoplay-policy=no-user-gesture-required"):
        options.add_argument(flag)
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium will not start as root with its sandbox
    service = Service("/usr/bin/chromedriver")
    driver = webdriver.Chrome(service=service, options=options)
    driver.execute_cdp_cmd("Network.enable", {})
    driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": True})
    # Every load a first visit: a service worker installed by an earlier load
    # (the game's, or the build it is compared with) would serve from its cache.
    driver.execute_cdp_cmd("Network.setBypassServiceWorker", {"bypass": True})
    driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": WATCH})
    return driver, service, profile


def main():
    web = os.path.abspath(sys.argv[1])
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Quiet, directory=web))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    base = f"http://127.0.0.1:{server.server_address[1]}/"
    driver, service, profile = start_browser()
    try:
        pages = {"floor": "bench/floor.html", "game": "index.html"}
        first = {name: [] for name in pages}
        sizes = {}
        for _ in range(rounds):
            for name, path in pages.items():
                driver.get("about:blank")
                driver.get(base + path)
                end = time.monotonic() + 60
                while time.monotonic() < end and driver.execute_script("return window.__firstFrame") is None:
                    time.sleep(0.05)
                first[name].append(driver.execute_script("return window.__firstFrame"))
                files = driver.execute_script(
                    "return [location.pathname].concat(performance.getEntriesByType('resource').map(e => new URL(e.name).pathname))")
                raw = zipped = 0
                files = [f for f in files if os.path.isfile(os.path.join(web, f.lstrip("/")))]  # no 404s
                for f in files:
                    with open(os.path.join(web, f.lstrip("/")), "rb") as data:
                        body = data.read()
                    raw += len(body)
                    zipped += len(gzip.compress(body, 9))
                sizes[name] = (raw, zipped, len(files))
        print(f"{'page':6} {'files':>5} {'bytes':>12} {'gzip -9':>12} {'first frame, ms (each load)':>30}")
        for name in pages:
            raw, zipped, count = sizes[name]
            loads = ", ".join(f"{t:.0f}" for t in first[name])
            print(f"{name:6} {count:5} {raw:12,} {zipped:12,}   median {statistics.median(first[name]):6.0f} ({loads})")
        ratio = statistics.median(first["game"]) / statistics.median(first["floor"])
        print(f"first frame: the game {ratio:.2f} x the floor page")

        browser = service.process.pid
        for name, path in (("floor", "bench/floor.html"), ("game", "index.html?autopilot&mute"), ("floor", "bench/floor.html"),
                           ("game", "index.html?autopilot&mute")):
            driver.get(base + path)
            time.sleep(5)
            a, t = cpu_seconds(browser), time.monotonic()
            time.sleep(20)
            b, u = cpu_seconds(browser), time.monotonic()
            print(f"CPU while {'playing' if name == 'game' else 'presenting'}: {name:5} {100 * (b - a) / (u - t):5.1f} % of one core (browser, all its processes)")
    finally:
        driver.quit()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)


if __name__ == "__main__":
    main()
