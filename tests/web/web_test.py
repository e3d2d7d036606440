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
import random
import re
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
        shutil.copytree(os.path.join(web, "site"), self.site)
        self.downloads = os.path.join(work, "downloads")
        shutil.rmtree(self.downloads, ignore_errors=True)
        os.makedirs(self.downloads)
        # The files the page fetches after its first frame can be held back.
        self.held = Held()
        handler = functools.partial(Quiet, directory=self.site, held=self.held)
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
        self.held.open.set()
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

    def frame(self, size=(FRAME, FRAME)):
        """The canvas' pixels, RGB, top row first; the canvas must be `size`."""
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
        if data[:2] != list(size):
            raise Failure(f"the canvas is {data[0]}x{data[1]}")
        return base64.b64decode(data[2])

    def keys(self, *keys):
        from selenium.webdriver.common.action_chains import ActionChains
        chain = ActionChains(self.driver)
        for k in keys:
            chain.send_keys(k)
        chain.perform()

    def tap(self, hold=0):
        """A touch on the canvas' middle, as a phone sends it, held for `hold` seconds."""
        box = self.js("const r = document.getElementById('canvas').getBoundingClientRect();"
                      "return [r.left + r.width / 2, r.top + r.height / 2];")
        point = {"x": box[0], "y": box[1]}
        self.driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [point]})
        time.sleep(hold)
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


class Held:
    """Requests for data/ wait while `open` is clear; `asked` lists them."""

    def __init__(self):
        self.open = threading.Event()
        self.open.set()
        self.asked = []


class Quiet(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *args, held=None, **kwargs):
        self.held = held
        super().__init__(*args, **kwargs)

    def do_GET(self):
        # stall.sim: the headers and a few bytes, then nothing.
        if self.path.endswith("/stall.sim"):
            self.send_response(200)
            self.send_header("Content-Length", "1000")
            self.end_headers()
            self.wfile.write(b"seed 1\n")
            self.wfile.flush()
            time.sleep(40)
            return
        if self.held and self.path.startswith("/data/"):
            self.held.asked.append(self.path)
            self.held.open.wait(60)
        super().do_GET()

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


def shuttle_tops(sim, work, text, name):
    """(event, Top, visible) of the shuttle at every event of a recording's trace."""
    import json
    script = os.path.join(work, name + ".sim")
    with open(script, "w") as f:
        f.write(text)
    trace = subprocess.run([sim, "--trace", script], check=True, capture_output=True, text=True).stdout
    events = []
    for line in trace.splitlines():
        e = json.loads(line)
        events.append((e["ev"], e["objects"]["Image1"][1], e["objects"]["Image1"][2]))
    return events


def held_space(page, sim, src, work):
    """A held space and a held tap climb: the browser repeats nothing, the page renews the boost itself."""
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.keys import Keys
    for how in ("space", "tap"):
        page.open("?mute")
        if how == "space":
            page.keys(" ")  # a round runs, the shuttle falling, when the hold starts
            time.sleep(0.25)
            ActionChains(page.driver).key_down(Keys.SPACE).perform()
            time.sleep(1.5)
            ActionChains(page.driver).key_up(Keys.SPACE).perform()
        else:
            page.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 1})
            page.tap(hold=1.5)  # from the start screen
        page.still()  # crashed, on a column or the floor: the round is written out
        text = page.recording()
        events = shuttle_tops(sim, work, text, "held_" + how)
        keys = [i for i, e in enumerate(events) if e[0] == "key"]
        press = keys[1] if how == "space" else keys[0]
        top = events[press][1]
        held = [e[1] for e in events[press:] if e[0] == "tick" and e[2]]
        renewals = len(keys) - keys.index(press) - 1
        print(f"held {how}: Top {top} at the press, then {max(held)} at the lowest, {min(held)} at the highest; "
              f"{renewals} renewals")
        if renewals < 15 or "key 32\ntick 1\nkey 32" in text:
            raise Failure(f"held {how}: {renewals} renewals, not one every two ticks:\n{text}")
        if max(held) > top + 20 or min(held) > top - 100:
            raise Failure(f"held {how}: from {top} the shuttle went between {min(held)} and {max(held)}")


def other_canvas_size(page, sim, src, work):
    """A canvas SDL gives another size shows the frame fitted into it, centred on black."""
    want = sim_frame(sim, work, "", "start")
    page.open("")  # not muted: the simulator draws no muted mark
    expect_frame(page, want, "the start frame")
    width, height = 700, 500
    if not page.js(f"const w = Module._SDL_GetWindowFromID(1); if (w) Module._SDL_SetWindowSize(w, {width}, {height});"
                   "return w;"):
        raise Failure("the page has no SDL window 1")
    page.wait(10, lambda: page.js("const c = document.getElementById('canvas'); return [c.width, c.height];")
              == [width, height], "the canvas to take the new size")
    # 500 / 600: no whole multiple fits, so the frame is scaled to the height.
    side, left = height, (width - height) // 2
    # The frame scaled as SDL's nearest-pixel blit does, 16.16 fixed point.
    step = (FRAME << 16) // side
    fitted = bytearray(width * height * 3)
    for y in range(side):
        sy = (y * step + step // 2) >> 16
        for x in range(side):
            sx = (x * step + step // 2) >> 16
            at, src_at = (y * width + left + x) * 3, (sy * FRAME + sx) * 3
            fitted[at:at + 3] = want[src_at:src_at + 3]
    got = [None]

    def shown():
        got[0] = page.frame((width, height))
        return pixels_differ(got[0], fitted) * 100 < width * height
    try:
        page.wait(15, shown, "the fitted frame", every=0.3)
    except Failure:
        with open(os.path.join(work, "fitted.page.ppm"), "wb") as f:
            f.write(b"P6 %d %d 255\n" % (width, height) + got[0])
        raise Failure(f"the {width}x{height} canvas differs from the frame fitted into it in "
                      f"{pixels_differ(got[0], fitted)} pixels (fitted.page.ppm)")
    bands = [got[0][(y * width + x) * 3:][:3] for y in range(0, height, 7) for x in
             list(range(0, left, 3)) + list(range(left + side, width, 3))]
    if any(p != b"\0\0\0" for p in bands):
        raise Failure("the bands beside the fitted frame are not black")


def late_files(page, sim, src, work):
    """The first frame needs only the program: the rest is fetched after it, in
    parallel, and a key pressed before it arrives waits, said on the page, and is
    kept. The muted mark shows on the first frame as it does on the desktop."""
    start = sim_frame(sim, work, "", "start")
    # Every load from the server, as on a first visit: the service worker would
    # serve the files it cached on the first load at once.
    page.driver.execute_cdp_cmd("Network.enable", {})
    page.driver.execute_cdp_cmd("Network.setBypassServiceWorker", {"bypass": True})
    page.held.open.clear()
    page.open("")
    expect_frame(page, start, "the start frame, the other files held back")
    mark = page.wait(10, lambda: page.js("const m = performance.getEntriesByName('corvane-first-frame');"
                                         "return m.length ? m[0].startTime : null"), "the first frame's mark")
    later = page.js("return Module.laterFiles")
    # As many at once as the browser opens connections to one server (six).
    parallel = min(6, len(later))
    page.wait(10, lambda: len(page.held.asked) >= parallel, f"{parallel} files to be asked for at once")
    page.keys(" ")
    note = page.wait(5, lambda: page.js("const t = document.getElementById('note').textContent;"
                                        "return t.startsWith('Starting as soon as') ? t : ''"), "the waiting note")
    time.sleep(1)
    if page.frame() != start or "key 32" in (page.recording() or ""):
        raise Failure("the key was handled before the files arrived")
    page.held.open.set()
    page.wait(10, lambda: page.frame() != start, "the waiting Space to start the round")
    rec = page.wait(5, lambda: page.recording(), "the recording")
    if rec.count("key 32") != 1:
        raise Failure(f"the waiting Space gave {rec.count('key 32')} key 32 lines:\n{rec}")
    if page.js("return document.getElementById('note').textContent").startswith("Starting"):
        raise Failure(f"the page still says {note!r}")
    fetched = page.js("return performance.getEntriesByType('resource')"
                      ".filter(e => e.name.includes('/data/')).map(e => e.startTime)")
    if len(fetched) != len(later) or min(fetched) < mark:
        raise Failure(f"{len(fetched)} of {len(later)} files fetched, the first at {min(fetched, default=0):.0f} ms,"
                      f" the first frame at {mark:.0f} ms")
    # Muted, the first frame shows its mark at once, in the corner, with no error.
    page.held.open.clear()
    page.held.asked.clear()
    page.driver.execute_cdp_cmd("Network.enable", {})
    page.driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": True})  # asked for afresh
    page.open("?mute")
    page.wait(10, lambda: len(page.held.asked) >= parallel, "the files after a muted first frame")
    muted = page.frame()
    moved = [(i // 3 % FRAME, i // 3 // FRAME) for i in range(0, len(muted), 3) if muted[i:i + 3] != start[i:i + 3]]
    problem = page.js("const p = document.getElementById('problem'); return p.hidden ? '' : p.textContent")
    if not moved or any(x > 120 or y < 540 for x, y in moved) or problem:
        raise Failure(f"the muted first frame differs from the start frame in {len(moved)} pixels,"
                      f" {sum(1 for x, y in moved if x > 120 or y < 540)} outside the mark's corner; {problem!r}")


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
    """The first key starts the sound; the music's position advances and wraps at the loop; muting stops the
    output and unmuting finds the track where it would have been."""
    page.open("")
    if "first key" not in page.js("return document.getElementById('note').textContent"):
        raise Failure("the page does not say that sound starts with a key")
    page.keys("a")
    audio_runs(page, 10)  # SDL's object may be there before its audio context is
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
    # Muted, the output stops (its context suspended, a key or tap does not
    # start it again) and nothing is decoded; M brings the track back where it
    # would have been.
    state = lambda: page.js("return Module.SDL2.audioContext.state")
    page.keys("m")
    page.wait(5, lambda: state() == "suspended", "the muted output to stop")
    a, since = position(), time.monotonic()
    page.keys("a")
    page.js("document.getElementById('canvas').dispatchEvent(new PointerEvent('pointerdown'))")
    time.sleep(1.5)
    if state() != "suspended" or position() != a:
        raise Failure(f"muted, the output is {state()} and the music moved from {a:.3f} s to {position():.3f} s")
    page.keys("m")
    page.wait(5, lambda: state() == "running", "the unmuted output to run")
    time.sleep(0.5)
    want, got = a + time.monotonic() - since, position()
    if abs(got - want) > 0.3:
        raise Failure(f"unmuted at {got:.3f} s in the track, not at {want:.3f} s where it would have been")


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


def packed(text):
    """A recording as Share writes it into a link: raw DEFLATE, base64url without padding."""
    import base64
    import zlib
    squeeze = zlib.compressobj(9, zlib.DEFLATED, -15)
    data = squeeze.compress(text.encode() if isinstance(text, str) else text) + squeeze.flush()
    return base64.urlsafe_b64encode(data).decode().rstrip("=")


def unpacked(link):
    import base64
    import zlib
    data = link.split("#replay=", 1)[1]
    return zlib.decompress(base64.urlsafe_b64decode(data + "=" * (-len(data) % 4)), -15).decode()


def refusal(page, seconds=20):
    return page.wait(seconds, lambda: page.js("const r = document.getElementById('refusal');"
                                              "return r.hidden ? '' : document.getElementById('refusal-text').textContent"),
                     "the refusal on the page")


def audio_runs(page, seconds=5):
    page.wait(seconds, lambda: page.js("return Module.SDL2 && Module.SDL2.audioContext &&"
                                       " Module.SDL2.audioContext.state") == "running", "the audio context to run")


def music_moves(page):
    position = lambda: page.js("return Module._Mix_GetMusicPosition(0)")
    a = position()
    time.sleep(1.5)
    b = position()
    if not 0.5 < b - a < 3:
        raise Failure(f"the music moved from {a:.3f} s to {b:.3f} s in 1.5 s")


def offline(page, sim, src, work):
    """Chromium finds the page installable; a new build replaces the cached one; cut from the network, a reload
    shows the start frame and plays music."""
    page.open("")
    errors = page.driver.execute_cdp_cmd("Page.getInstallabilityErrors", {})["installabilityErrors"]
    if errors:
        raise Failure(f"Chromium's installability check says {errors}")
    files = page.wait(30, lambda: page.driver.execute_async_script("""
        const done = arguments[arguments.length - 1];
        navigator.serviceWorker.ready.then(() => caches.keys()).then(async (names) => {
          const mine = names.filter((n) => n.startsWith('corvane-'));
          if (mine.length !== 1 || !navigator.serviceWorker.controller) return done(null);
          const keys = await (await caches.open(mine[0])).keys();
          done(keys.map((r) => new URL(r.url).pathname.slice(1)).sort());
        });"""), "the service worker to cache the page")
    want = sorted(os.path.relpath(os.path.join(top, f), page.site) for top, _, names in os.walk(page.site)
                  for f in names if f != "sw.js")
    if files != want:
        raise Failure(f"the service worker cached {files}, not the page's files {want}")
    # A new build (another app.js, so another version): the next visits get it
    # whole, and the old version's cache goes. (Before the network is cut: the
    # worker's own requests stay cut once DevTools has cut them.)
    with open(os.path.join(page.site, "app.js"), "a") as f:
        f.write("// the next build\n")
    worker = os.path.join(page.site, "sw.js")
    with open(worker) as f:
        text = f.read()
    old = re.search(r'const version = "([0-9a-f]+)"', text).group(1)
    with open(worker, "w") as f:
        f.write(text.replace(old, "0123456789abcdef"))

    page.open("")
    page.wait(30, lambda: page.driver.execute_async_script("""
        const done = arguments[arguments.length - 1];
        caches.keys().then((names) => done(names.join() === 'corvane-0123456789abcdef'));"""),
              "the new version's cache to replace the old", every=0.5)
    page.open("")
    script = page.driver.execute_async_script("""
        const done = arguments[arguments.length - 1];
        fetch('app.js').then((r) => r.text()).then(done);""")
    if not script.endswith("// the next build\n"):
        raise Failure("the page's files are still the old version's")
    page.driver.execute_cdp_cmd("Network.enable", {})
    page.driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
        "offline": True, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})
    page.open("")
    expect_frame(page, sim_frame(sim, work, "", "start"), "the start frame offline")
    page.keys(" ")
    audio_runs(page)
    music_moves(page)
    page.wait(5, lambda: "key 32" in (page.recording() or ""), "Space offline in the recording")


def shared_link(page, sim, src, work):
    """A #replay= link replays to the simulator's frame; the live play after it is saved and shared."""
    with open(os.path.join(src, "tests/web/scored.sim")) as f:
        text = f.read()
    want = sim_frame(sim, work, text, "scored")
    page.open("#replay=" + packed(text))
    page.wait(10, lambda: page.js("return document.title") == "Corvane \u2013 replay", "the replay caption")
    page.wait(120, lambda: page.js("return document.title") == "Corvane", "the replay to end", every=0.5)
    expect_frame(page, want, "the shared replay's last frame", seconds=10)
    # Live from here: a round of its own, ended by a crash.
    page.keys(" ")
    time.sleep(0.5)
    page.keys(" ")
    last = page.still()
    if last == want:
        raise Failure("Space after the replay played no round")
    page.js("document.getElementById('share').click()")
    link = page.wait(10, lambda: page.js("const l = document.getElementById('link'); return l.hidden ? '' : l.value"),
                     "the shared link")
    if not link.startswith(page.base + "index.html#replay=") or "=" in link.split("#replay=")[1]:
        raise Failure(f"the link is {link[:80]}...")
    differ = pixels_differ(last, sim_frame(sim, work, unpacked(link), "shared"))
    if differ:
        raise Failure(f"the shared link replays to a frame {differ} pixels from the page's last")
    page.js("document.getElementById('save').click()")
    saved = page.wait(10, lambda: [f for f in os.listdir(page.downloads) if f.endswith(".sim")], "the download")
    with open(os.path.join(page.downloads, saved[0])) as f:
        differ = pixels_differ(last, sim_frame(sim, work, f.read(), "saved"))
    if differ:
        raise Failure(f"the recording saved after the replay replays to a frame {differ} pixels from the page's last")


def drop(page, name, text):
    page.js("""
        const t = new DataTransfer();
        t.items.add(new File([arguments[1]], arguments[0], {type: 'text/plain'}));
        for (const type of ['dragenter', 'dragover', 'drop'])
          document.getElementById('canvas').dispatchEvent(new DragEvent(type, {dataTransfer: t, bubbles: true, cancelable: true}));""",
            name, text)


def opened_files(page, sim, src, work):
    """A .sim dropped on the page replays; one chosen with the file control and faulty is refused by its name."""
    with open(os.path.join(src, "tests/web/scored.sim")) as f:
        text = f.read()
    want = sim_frame(sim, work, text, "scored")
    page.open("")  # not muted: the simulator draws no muted mark
    drop(page, "scored.sim", text)
    page.wait(20, lambda: page.js("return document.title") == "Corvane \u2013 replay", "the dropped file to replay")
    page.wait(120, lambda: page.js("return document.title") == "Corvane", "the replay to end", every=0.5)
    expect_frame(page, want, "the dropped replay's last frame", seconds=10)
    faulty = os.path.join(work, "my faulty.sim")
    with open(faulty, "w") as f:
        f.write("seed 7\nkey 32\ntick 20\njump 3\n")
    page.js("document.getElementById('file').hidden = false")
    page.driver.find_element("id", "file").send_keys(faulty)
    said = refusal(page)
    if "“my faulty.sim”" not in said or "line 4: unknown command 'jump'" not in said or "/replay.sim" in said:
        raise Failure(f"the page says {said!r}")


def refused_replays(page, sim, src, work):
    """Each faulty replay is refused on the page, in words naming the player's file or link, with the way back."""
    site = page.site
    with open(os.path.join(site, "banana.sim"), "w") as f:
        f.write("seed 1\nkey banana\n")
    with open(os.path.join(site, "long.sim"), "w") as f:
        f.write("tick " + "1" * 5000 + "\n")
    with open(os.path.join(site, "nul.sim"), "wb") as f:
        f.write(b"key 32\n\0\0tick\n")
    with open(os.path.join(site, "huge.sim"), "w") as f:
        f.write("tick 1\n" * 4_800_000)  # above the page's 32 MiB
    with open(os.path.join(site, "random.sim"), "wb") as f:
        f.write(bytes(range(256)) * 8)
    with open(os.path.join(site, "big-tick.sim"), "w") as f:
        f.write("key 32\ntick 4000000000\n")
    cases = [
        ("?replay=banana.sim", ["“banana.sim”", "line 2:", "banana"]),
        ("?replay=long.sim", ["“long.sim”", "line 1:"]),
        ("?replay=nul.sim", ["“nul.sim”", "line 2:"]),
        ("?replay=big-tick.sim", ["“big-tick.sim”", "line 2:", "4000000000"]),
        ("?replay=random.sim", ["“random.sim”", "line 1:"]),
        ("?replay=favicon.png", ["“favicon.png”", "line 1:"]),
        ("?replay=missing.sim", ["“missing.sim” cannot be replayed: the server answered 404"]),
        ("?replay=huge.sim", ["“huge.sim”", "too large", "33,600,000 bytes", "33,554,432 bytes (32.0 MB)"]),
        ("?replay=javascript:alert(1)", ["is a script, not a recording"]),
        ("?replay=data:text/plain,key%2032", ["“data:…” address is not one"]),
        ("?replay=http://example.com/a.sim", ["this site only, not from http://example.com"]),
        ("#replay=not*base64", ["shared link's recording is damaged"]),
        ("#replay=" + packed("seed 1\nkey 32\ntick 20\n" * 20)[:12], ["shared link's recording is damaged: it does not"]),
        ("#replay=" + packed("seed 1\nkey banana\n"), ["The shared link's recording cannot be replayed: line 2:"]),
        ("#replay=" + packed("tick 1\n" * 4_800_000),
         ["shared link's recording unpacks to more than 33,554,432 bytes"]),
        ("?replay=stall.sim", ["“stall.sim”", "stalled"]),
    ]
    problems = []
    for query, words in cases:
        page.driver.get(page.base + "index.html" + query)
        try:
            said = refusal(page, seconds=30)
        except Failure as e:
            problems.append(f"{query[:40]}: {e}")
            continue
        print(f"{query[:40]}: {said}")
        back = page.js("const b = document.getElementById('back'); return b.offsetParent ? b.textContent : ''")
        missing = [w for w in words if w not in said]
        if missing or "/replay.sim" in said or back != "Play a live game" or "null" in said:
            problems.append(f"{query[:40]}: the page says {said!r} (the way back: {back!r}), missing {missing}")
    if problems:
        raise Failure("\n".join(problems))
    # The way back is a live game, recorded, from the start frame.
    page.js("document.getElementById('back').click()")
    page.wait(30, lambda: page.js("return !document.getElementById('stage').hidden"), "the live game")
    if "replay" in page.driver.current_url:
        raise Failure(f"the way back went to {page.driver.current_url}")
    expect_frame(page, sim_frame(sim, work, "", "start"), "the live game's start frame")
    # A file too large is refused at once, with its size, and the game plays on.
    page.js("document.getElementById('file').hidden = false")
    page.driver.find_element("id", "file").send_keys(os.path.join(site, "huge.sim"))
    said = refusal(page, seconds=2)
    if "“huge.sim” is too large to replay: 33,600,000 bytes" not in said:
        raise Failure(f"the page says {said!r} of a file too large")
    page.js("document.getElementById('back').click()")
    # Under the size, but packing to more than the tab keeps across its reload (random bytes): said too.
    with open(os.path.join(work, "noise.sim"), "wb") as f:
        f.write(random.Random(1).randbytes(12 << 20))
    page.driver.find_element("id", "file").send_keys(os.path.join(work, "noise.sim"))
    said = refusal(page, seconds=20)
    if "“noise.sim” cannot be replayed: packed, it still takes" not in said:
        raise Failure(f"the page says {said!r} of a file that packs too large to keep")
    page.js("document.getElementById('back').click()")
    if page.js("return document.getElementById('stage').hidden || !document.getElementById('refusal').hidden"):
        raise Failure("Back to the game did not show the game")


# Watches the page from its first script on: tasks longer than 50 ms, the gaps
# between its animation frames, and what the loading words said, with when.
WATCH = """
  window.watched = {long: [], frames: [], said: []};
  new PerformanceObserver((l) => {
    for (const e of l.getEntries()) watched.long.push([e.startTime, e.duration]);
  }).observe({type: 'longtask'});
  const frame = (t) => { watched.frames.push(t); requestAnimationFrame(frame); };
  requestAnimationFrame(frame);
  new MutationObserver(() => {
    const t = document.getElementById('loading-text'), p = document.getElementById('progress');
    if (t && !document.getElementById('loading').hidden) watched.said.push([performance.now(), t.textContent, p.value]);
  }).observe(document, {subtree: true, childList: true, characterData: true, attributes: true});
"""


def long_recording(ticks, tail):
    """A recording that waits `ticks` periods at the start frame (one `tick 1` line each), then goes on with `tail`."""
    return "seed 12345\n" + "tick 1\n" * ticks + tail


def large_replays(page, sim, src, work):
    """A long recording is checked a share on each animation frame: the page says how far, keeps drawing and
    answering (Esc leads to a live game), then replays it to the simulator's frame; a long one with a fault near
    its end is refused with the line and the words corvane-sim gives."""
    with open(os.path.join(src, "tests/web/scored.sim")) as f:
        scored = "".join(line for line in f if not line.startswith(("seed", "#")))
    text = long_recording(4_000_000, scored)  # about 28 MB
    with open(os.path.join(page.site, "long.sim"), "w") as f:
        f.write(text)
    want = sim_frame(sim, work, text, "long")
    page.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": WATCH})
    page.open("?replay=long.sim")
    watched = page.js("return watched")
    checking = [(t, words, value) for t, words, value in watched["said"] if words.startswith("Checking")]
    if not checking:
        raise Failure(f"the page never said how far the check was: {watched['said'][-5:]}")
    shown = sorted({words for _, words, _ in checking})
    if not any(re.fullmatch(r"Checking “long\.sim”: ([1-9]|[1-9][0-9]) %", w) for w in shown):
        raise Failure(f"the check's words: {shown}")
    if not all(0 < value < 1 for _, _, value in checking):
        raise Failure(f"the check's bar: {[value for _, _, value in checking]}")
    began, ended = checking[0][0], checking[-1][0]
    busy = [(round(t), round(d)) for t, d in watched["long"] if began - 50 <= t <= ended]
    frames = [t for t in watched["frames"] if began <= t <= ended]
    gaps = [b - a for a, b in zip(frames, frames[1:])]
    print(f"checked for {ended - began:.0f} ms after the words showed, {len(frames)} frames, the longest gap"
          f" {max(gaps, default=0):.0f} ms, long tasks {busy}")
    # How long its tasks and gaps are is the benchmark's (bench/web/check.py); here, that it drew on meanwhile.
    if len(frames) < 2:
        raise Failure(f"the page drew nothing while it checked: long tasks {busy}")
    page.wait(10, lambda: page.js("return document.title") == "Corvane \u2013 replay", "the replay caption")
    page.wait(120, lambda: page.js("return document.title") == "Corvane", "the replay to end", every=0.5)
    expect_frame(page, want, "the long replay's last frame", seconds=10)

    # Esc during the check: a live game, at once.
    from selenium.webdriver.common.keys import Keys
    page.driver.get(page.base + "index.html?replay=long.sim")
    page.wait(30, lambda: any(w.startswith("Checking") for _, w, _ in page.js("return watched.said")), "the check")
    page.keys(Keys.ESCAPE)
    page.wait(10, lambda: "replay" not in page.driver.current_url, "Esc to leave the check")
    page.wait(30, lambda: page.js("return !document.getElementById('stage').hidden"), "the live game")
    expect_frame(page, sim_frame(sim, work, "", "start"), "the live game's start frame")

    # A fault near the end: refused by its line, as corvane-sim refuses it.
    faulty = long_recording(1_500_000, "key 32\ntick 20\njump 3\ntick 5\n")
    path = os.path.join(page.site, "long-faulty.sim")
    with open(path, "w") as f:
        f.write(faulty)
    run = subprocess.run([sim, path], capture_output=True, text=True)
    words = run.stderr.strip().split(": ", 1)[1]  # less the program's name
    if not words.startswith(f"line {1_500_004}: unknown command 'jump'"):
        raise Failure(f"corvane-sim says {run.stderr!r}")
    page.driver.get(page.base + "index.html?replay=long-faulty.sim")
    said = refusal(page, seconds=60)
    if said != f"The recording “long-faulty.sim” cannot be replayed: {words}.":
        raise Failure(f"the page says {said!r}; corvane-sim says {run.stderr.strip()!r}")


def phone(page, sim, src, work):
    """On a phone, the first tap starts the sound and a round; the frame spans a portrait screen's width."""
    page.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                {"width": 390, "height": 844, "deviceScaleFactor": 3, "mobile": True})
    page.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
    page.open("")
    width = page.js("return document.getElementById('canvas').getBoundingClientRect().width")
    if width != 390:
        raise Failure(f"in portrait the frame is {width} wide, not the screen's 390")
    if not page.js("return document.getElementById('tap').offsetParent !== null"):
        raise Failure("the page does not say Tap to start on a touch screen")
    # The audio opens once the files fetched after the first frame are in.
    state = page.wait(20, lambda: page.js("return Module.SDL2 && Module.SDL2.audioContext &&"
                                          " Module.SDL2.audioContext.state"), "the audio to open")
    if state == "running":
        raise Failure("the sound runs before any tap")
    page.driver.save_screenshot(os.path.join(work, "phone-portrait.png"))
    page.tap()
    audio_runs(page)
    page.wait(5, lambda: "key 32" in (page.recording() or ""), "the tap's Space in the recording")
    page.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                {"width": 844, "height": 390, "deviceScaleFactor": 3, "mobile": True})
    time.sleep(1)
    page.driver.save_screenshot(os.path.join(work, "phone-landscape.png"))
    # In landscape the frame takes the screen's height, the controls beside it, all on the screen.
    frame, bar = page.js("return ['canvas', 'bar'].map((id) => {"
                         " const r = document.getElementById(id).getBoundingClientRect();"
                         " return [r.left, r.top, r.right, r.bottom]; })")
    if frame[3] - frame[1] != 390 or frame[1] != 0:
        raise Failure(f"in landscape the frame spans {frame[1]}..{frame[3]} of the screen's 390")
    if bar[0] < frame[2] or bar[2] > 844 or bar[1] < 0 or bar[3] > 390:
        raise Failure(f"in landscape the controls are at {bar}, not beside the frame {frame} on an 844 x 390 screen")
    # A tap before the music and pictures are in (a slow phone link) waits for
    # them, and the sound still starts.
    page.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                {"width": 390, "height": 844, "deviceScaleFactor": 3, "mobile": True})
    page.driver.execute_cdp_cmd("Network.enable", {})
    page.driver.execute_cdp_cmd("Network.setBypassServiceWorker", {"bypass": True})
    page.held.open.clear()
    page.open("")
    page.wait(10, lambda: page.held.asked, "the page to ask for its files")
    page.tap()
    time.sleep(0.5)
    page.held.open.set()
    audio_runs(page, 20)
    page.wait(5, lambda: "key 32" in (page.recording() or ""), "the early tap's Space in the recording")


def fullscreen_keys(page, sim, src, work):
    """Alt+Enter and F11 put the stage fullscreen as the button does, unseen by the game; leaving redraws the frame."""
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.keys import Keys
    start = sim_frame(sim, work, "", "start")
    page.open("")
    expect_frame(page, start, "the start frame")
    for name, press in (("Alt+Enter", lambda c: c.key_down(Keys.ALT).send_keys(Keys.ENTER).key_up(Keys.ALT)),
                        ("F11", lambda c: c.send_keys(Keys.F11))):
        press(ActionChains(page.driver)).perform()
        page.wait(5, lambda: page.js("return document.fullscreenElement && document.fullscreenElement.id") == "stage",
                  f"{name} to put the stage fullscreen")
        time.sleep(0.5)
        press(ActionChains(page.driver)).perform()
        page.wait(5, lambda: page.js("return document.fullscreenElement") is None, f"{name} to leave fullscreen")
        # At once the frame the keys the game saw give (Alt is a key of the game's, as on the desktop).
        left = page.frame()
        rec = page.recording() or ""
        if "key 13" in rec or "key 122" in rec:
            raise Failure(f"the game saw {name}'s key:\n{rec}")
        differ = pixels_differ(left, sim_frame(sim, work, rec, "keys"))
        if differ:
            raise Failure(f"after {name} left fullscreen, the frame is {differ} pixels from the simulator's")


CASES = {f.__name__: f for f in (start_frame, replay, input_reaches, late_files, held_space, pause, smooth, music,
                                  saved_recording, saved_mid_round, no_webassembly, offline, shared_link,
                                  opened_files, refused_replays, large_replays, phone, fullscreen_keys,
                                  other_canvas_size)}


def main():
    case, web, sim, src, work = sys.argv[1:6]
    if not os.path.exists(os.path.join(web, "site", "corvane.wasm")):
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
