#!/usr/bin/python3
"""The web page in Debian's headless Chromium, against a server on 127.0.0.1.

    web_test.py CASE WEB_BUILD CORVANE_SIM SOURCE_DIR WORK_DIR

CASE is one of the functions named in CASES. Exits 77 (skipped) when the web
build or the browser is missing, 1 on a failure.
"""
import functools
import hashlib
import http.server
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time

SKIP = 77
FRAME = 600


def skip(why):
    print("SKIP:", why)
    sys.exit(SKIP)


class Failure(Exception):
    pass


def bmp_pixels(data):
    """RGB rows, top first, of the simulator's 24-bit bottom-up BMP."""
    offset, = struct.unpack_from("<I", data, 10)
    width, height = struct.unpack_from("<ii", data, 18)
    if (width, abs(height)) != (FRAME, FRAME):
        raise Failure(f"the simulator's frame is {width}x{height}")
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(FRAME):
        row = data[offset + (FRAME - 1 - y if height > 0 else y) * stride:][:width * 3]
        # BGR to RGB
        rgb = bytearray(len(row))
        rgb[0::3], rgb[1::3], rgb[2::3] = row[2::3], row[1::3], row[0::3]
        rows.append(bytes(rgb))
    return b"".join(rows)


def pixels_differ(a, b):
    return sum(1 for i in range(0, len(a), 3) if a[i:i + 3] != b[i:i + 3])


class Page:
    """One browser on the page, served from a copy of the web build."""

    def __init__(self, web, work):
        self.work = work
        try:
            from selenium import webdriver
            from selenium.webdriver.chrome.service import Service
        except ImportError:
            skip("python3-selenium is not installed for /usr/bin/python3")
        for tool in ("/usr/bin/chromium", "/usr/bin/chromedriver"):
            if not os.path.exists(tool):
                skip(f"{tool} is missing (chromium, chromium-driver)")
        self.site = os.path.join(work, "site")
        shutil.rmtree(self.site, ignore_errors=True)
        shutil.copytree(web, self.site)
        self.downloads = os.path.join(work, "downloads")
        shutil.rmtree(self.downloads, ignore_errors=True)
        os.makedirs(self.downloads)
        handler = functools.partial(Quiet, directory=self.site)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.base = f"http://127.0.0.1:{self.server.server_address[1]}/"
        self.profile = tempfile.mkdtemp(prefix="profile-", dir=work)
        options = webdriver.ChromeOptions()
        options.binary_location = "/usr/bin/chromium"
        for flag in ("--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update", "--disable-sync",
                     f"--user-data-dir={self.profile}", "--window-size=900,900"):
            options.add_argument(flag)
        self.driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
        self.driver.set_script_timeout(30)
        self.driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                                    {"behavior": "allow", "downloadPath": self.downloads})

    def close(self):
        try:
            self.driver.quit()
        finally:
            self.server.shutdown()
            shutil.rmtree(self.profile, ignore_errors=True)

    def open(self, query=""):
        self.driver.get(self.base + "index.html" + query)
        self.wait(60, lambda: self.js("return !document.getElementById('stage').hidden"), "the page to start")

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def frame(self):
        """The canvas' pixels, RGB, top row first."""
        import base64
        data = self.js("""
            const c = document.getElementById('canvas');
            const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
            const rgb = new Uint8Array(d.length / 4 * 3);
            for (let i = 0, j = 0; i < d.length; i += 4, j += 3) {
              rgb[j] = d[i]; rgb[j + 1] = d[i + 1]; rgb[j + 2] = d[i + 2];
            }
            let s = '';
            for (let i = 0; i < rgb.length; i += 0x8000) s += String.fromCharCode.apply(null, rgb.subarray(i, i + 0x8000));
            return [c.width, c.height, btoa(s)];""")
        if data[:2] != [FRAME, FRAME]:
            raise Failure(f"the canvas is {data[0]}x{data[1]}")
        return base64.b64decode(data[2])

    def keys(self, *keys):
        from selenium.webdriver.common.action_chains import ActionChains
        chain = ActionChains(self.driver)
        for k in keys:
            chain.send_keys(k)
        chain.perform()

    def tap(self):
        """A touch on the canvas' middle, as a phone sends it."""
        box = self.js("const r = document.getElementById('canvas').getBoundingClientRect();"
                      "return [r.left + r.width / 2, r.top + r.height / 2];")
        point = {"x": box[0], "y": box[1]}
        self.driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [point]})
        self.driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})

    def recording(self):
        return self.js("try { return new TextDecoder().decode(Module.FS.readFile('/session.sim')); }"
                       " catch (e) { return null; }")

    @staticmethod
    def wait(seconds, check, what, every=0.2):
        end = time.monotonic() + seconds
        while True:
            value = check()
            if value:
                return value
            if time.monotonic() > end:
                raise Failure(f"timed out after {seconds} s waiting for {what}")
            time.sleep(every)

    def still(self, seconds=1.5):
        """The frame once it has stayed the same for `seconds`."""
        last, since = self.frame(), time.monotonic()
        end = since + 60
        while time.monotonic() < end:
            time.sleep(0.25)
            now = self.frame()
            if now != last:
                last, since = now, time.monotonic()
            elif time.monotonic() - since >= seconds:
                return now
        raise Failure("the frame never settled")


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def sim_frame(sim, work, script_text, name):
    script = os.path.join(work, name + ".sim")
    with open(script, "w") as f:
        f.write(script_text)
    out = os.path.join(work, name + ".bmp")
    subprocess.run([sim, "--dump-frame", out, script], check=True)
    with open(out, "rb") as f:
        return bmp_pixels(f.read())


def expect_frame(page, want, what, seconds=30):
    got = [None]

    def equal():
        got[0] = page.frame()
        return got[0] == want
    try:
        page.wait(seconds, equal, what, every=0.3)
    except Failure:
        # Both frames kept, as PPM, beside the test's other files.
        for name, pixels in (("page", got[0]), ("sim", want)):
            with open(os.path.join(page.work, f"{what.replace(' ', '_')}.{name}.ppm"), "wb") as f:
                f.write(b"P6 600 600 255\n" + pixels)
        raise Failure(f"{what}: the canvas differs from corvane-sim's frame in "
                      f"{pixels_differ(got[0], want)} pixels")


# The cases.

def start_frame(page, sim, src, work):
    """The first frame is the simulator's start frame, pixel for pixel."""
    want = sim_frame(sim, work, "", "start")
    page.open("")  # not muted: the simulator draws no muted mark
    expect_frame(page, want, "the start frame")
    if page.js("return document.title") != "Corvane":
        raise Failure(f"title {page.js('return document.title')!r}")


def replay(page, sim, src, work):
    """A committed recording given by ?replay= ends on the simulator's last frame."""
    shutil.copy(os.path.join(src, "tests/web/scored.sim"), page.site)
    with open(os.path.join(src, "tests/web/scored.sim")) as f:
        want = sim_frame(sim, work, f.read(), "scored")
    page.open("?replay=scored.sim")
    page.wait(10, lambda: page.js("return document.title") == "Corvane \u2013 replay", "the replay caption")
    page.wait(120, lambda: page.js("return document.title") == "Corvane", "the replay to end", every=0.5)
    expect_frame(page, want, "the replay's last frame", seconds=10)


def input_reaches(page, sim, src, work):
    """Space from the keyboard and a tap on the canvas each start a round."""
    start = sim_frame(sim, work, "", "start")
    page.open("")
    expect_frame(page, start, "the start frame")
    page.keys(" ")
    page.wait(5, lambda: page.frame() != start, "Space to start a round")
    page.wait(5, lambda: "key 32" in (page.recording() or ""), "Space in the recording")
    page.open("")
    expect_frame(page, start, "the start frame after a reload")
    page.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 1})
    page.tap()
    page.wait(5, lambda: page.frame() != start, "a tap to start a round")
    rec = page.wait(5, lambda: page.recording(), "the recording")
    if rec.count("key 32") != 1:
        raise Failure(f"one tap gave {rec.count('key 32')} key 32 lines:\n{rec}")


def moving(page, seconds=1.0):
    a = page.frame()
    time.sleep(seconds)
    return page.frame() != a


def pause(page, sim, src, work):
    """P pauses and resumes; a hidden tab pauses (and P resumes)."""
    page.open("?mute")
    page.keys(" ", "p")
    time.sleep(0.5)  # the keys handled and the paused frame drawn
    if moving(page):
        raise Failure("the frame still moves after P")
    page.keys("p")
    if not moving(page, 1.0):
        raise Failure("P did not resume the round")
    page.open("?mute")
    page.keys(" ")
    first = page.driver.current_window_handle
    page.driver.switch_to.new_window("tab")
    time.sleep(1)
    page.driver.close()
    page.driver.switch_to.window(first)
    time.sleep(0.5)
    if moving(page):
        raise Failure("the round went on while the tab was hidden, or after it came back")
    page.keys("p")
    if not moving(page, 1.0):
        raise Failure("the round could not be resumed after the hidden tab")


def tick_log(page):
    return page.js("try { return new TextDecoder().decode(Module.FS.readFile('/ticklog')); }"
                   " catch (e) { return ''; }")


def round_frames(log):
    """(tick, fraction) of the presented frames from a round's tick 2 on."""
    frames = [line.split() for line in log.splitlines() if line.startswith("frame ")]
    return [(int(f[1]), f[2]) for f in frames if int(f[1]) > 1]


def smooth(page, sim, src, work):
    """Frames at the display's rate, each part-way between two ticks; one a tick with
    ?nosmooth. P holds the picture where it stood: the paused canvas is the
    simulator's --fraction frame of the recording so far, outside the Paused band."""
    page.open("?ticklog")  # not muted: the Muted mark would stand over the frame
    page.keys(" ")
    time.sleep(0.2)
    page.keys(" ")  # the boost keeps the round going a while
    time.sleep(0.4)
    page.keys("p")
    time.sleep(0.5)  # the paused frame drawn
    frames = round_frames(tick_log(page))
    ticks = len({t for t, _ in frames})
    if ticks < 5 or len(frames) < 1.7 * ticks:
        raise Failure(f"{len(frames)} frames over {ticks} ticks, not about two a tick")
    print(f"{len(frames)} frames over {ticks} ticks of the round")
    fraction = [line.split()[2] for line in tick_log(page).splitlines() if line.startswith("frame ")][-1]
    script = os.path.join(work, "paused.sim")
    with open(script, "w") as f:
        f.write(page.recording())
    out = os.path.join(work, "paused.bmp")
    subprocess.run([sim, "--dump-frame", out, "--fraction", fraction, script], check=True)
    with open(out, "rb") as f:
        want = bmp_pixels(f.read())
    got = page.frame()
    row = FRAME * 3
    outside = lambda p: p[:240 * row] + p[360 * row:]
    if outside(got) != outside(want):
        for name, pixels in (("page", got), ("sim", want)):
            with open(os.path.join(work, f"paused.{name}.ppm"), "wb") as f:
                f.write(b"P6 600 600 255\n" + pixels)
        raise Failure(f"paused at fraction {fraction}: {pixels_differ(outside(got), outside(want))} pixels "
                      "differ from corvane-sim --fraction outside the Paused band")
    print(f"paused at fraction {fraction}: the canvas is corvane-sim's --fraction frame")

    page.open("?mute&ticklog&nosmooth")
    page.keys(" ")
    time.sleep(0.3)
    page.keys(" ")
    time.sleep(0.4)
    frames = round_frames(tick_log(page))
    if not frames or any(f != "1.000" for _, f in frames):
        raise Failure(f"?nosmooth: frames between ticks: {frames[:10]}")


def music(page, sim, src, work):
    """The first key starts the sound; the music's position advances and wraps at the loop."""
    page.open("")
    if "first key" not in page.js("return document.getElementById('note').textContent"):
        raise Failure("the page does not say that sound starts with a key")
    page.keys("a")
    page.wait(10, lambda: page.js("return Module.SDL2 && Module.SDL2.audioContext.state") == "running",
              "the audio context to run")
    page.wait(5, lambda: page.js("return document.getElementById('note').textContent") == "", "the note to go")
    position = lambda: page.js("return Module._Mix_GetMusicPosition(0)")
    a = position()
    time.sleep(2)
    b = position()
    if not 1.0 < b - a < 3.5:
        raise Failure(f"the music moved from {a:.3f} s to {b:.3f} s in 2 s")
    # Near the end, then across it: back to the start and on from there.
    page.js("Module._Mix_SetMusicPosition(254.0)")
    page.wait(10, lambda: 0 < position() < 2, "the music to wrap to the start", every=0.1)
    c = position()
    time.sleep(1)
    if not position() > c:
        raise Failure("the music did not go on after the loop")


def saved_recording(page, sim, src, work):
    """A recording saved from the page replays in corvane-sim to the page's last frame."""
    page.open("")
    page.keys(" ")
    time.sleep(0.5)
    page.keys(" ")
    last = page.still()  # crashed: the round is over and written out
    page.js("document.getElementById('save').click()")
    saved = page.wait(10, lambda: [f for f in os.listdir(page.downloads) if f.endswith(".sim")], "the download")
    with open(os.path.join(page.downloads, saved[0])) as f:
        text = f.read()
    want = sim_frame(sim, work, text, "saved")
    differ = pixels_differ(last, want)
    if differ:
        raise Failure(f"the saved recording replays to a frame {differ} pixels from the page's last")


def saved_mid_round(page, sim, src, work):
    """A recording saved while a round runs holds that round's ticks up to the save."""
    page.open("")
    page.keys(" ")
    time.sleep(0.3)  # well inside the recorder's one second of held ticks
    page.js("document.getElementById('save').click()")
    saved = page.wait(10, lambda: [f for f in os.listdir(page.downloads) if f.endswith(".sim")], "the download")
    with open(os.path.join(page.downloads, saved[0])) as f:
        lines = f.read().splitlines()
    after_key = lines[next(i for i, line in enumerate(lines) if line == "key 32") + 1:]
    ticks = sum(int(line.split()[1]) for line in after_key if line.startswith("tick "))
    if ticks < 3:
        raise Failure(f"saved 0.3 s into the round, the recording holds {ticks} of its ticks: {lines[-3:]}")


def no_webassembly(page, sim, src, work):
    """A browser without WebAssembly gets a sentence saying so, not a blank page."""
    page.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": "delete window.WebAssembly;"})
    page.driver.get(page.base + "index.html")
    text = page.wait(10, lambda: page.js("const p = document.getElementById('problem');"
                                         "return p.hidden ? '' : p.textContent"), "the message")
    loading = page.js("return !document.getElementById('loading').hidden")
    if "which this browser does not have" not in text or loading:
        raise Failure(f"the page says {text!r}{', the loading bar still shown' if loading else ''}")


CASES = {f.__name__: f for f in (start_frame, replay, input_reaches, pause, smooth, music, saved_recording,
                                  saved_mid_round, no_webassembly)}


def main():
    case, web, sim, src, work = sys.argv[1:6]
    if not os.path.exists(os.path.join(web, "corvane.wasm")):
        skip(f"{web} has no web build (make web)")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    page = Page(web, work)
    try:
        CASES[case](page, sim, src, work)
    except Failure as e:
        print("FAIL:", e)
        return 1
    finally:
        page.close()
    print("ok:", case)
    return 0


if __name__ == "__main__":
    sys.exit(main())
