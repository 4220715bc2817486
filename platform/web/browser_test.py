#!/usr/bin/env python3
"""The browser build played in headless Chromium.

Test (default): serves the built page on 127.0.0.1, opens it with the level-1 winning script, and
checks from the page that the level was won, the coins were stored and the canvas shows a drawn
scene; then reloads the page and checks the coins are still there.
--bench: plays level 1 with the scanner dragged and prints the frame figures, the first frame time
and the download size.

Chromium is driven over its DevTools pipe (file descriptors 3 and 4), so nothing beyond the
standard library is needed."""
import base64
import functools
import gzip
import http.server
import json
import os
import pathlib
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

TIMEOUT = 180  # seconds for one page run; swiftshader draws slowly on two cores


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm",
                      ".data": "application/octet-stream", ".js": "text/javascript"}

    def log_message(self, *args):
        pass


class Browser:
    def __init__(self, profile):
        to_browser_r, self.to_browser = os.pipe()
        self.from_browser, from_browser_w = os.pipe()
        # The pipe ends must be fds 3 and 4 in the child: moved out of the way first, then placed.
        def place_fds():
            a, b = os.dup(to_browser_r), os.dup(from_browser_w)
            os.dup2(a, 3)
            os.dup2(b, 4)
        self.proc = subprocess.Popen(
            ["chromium", "--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
             "--remote-debugging-pipe", "--no-sandbox", "--no-first-run", "--no-default-browser-check",
             "--disable-gpu-vsync", "--window-size=540,1200", f"--user-data-dir={profile}", "about:blank"],
            preexec_fn=place_fds, close_fds=False,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self.buffer = b""
        self.next_id = 0
        self.events = []
        target = next(t for t in self.call("Target.getTargets")["targetInfos"] if t["type"] == "page")
        self.session = self.call("Target.attachToTarget", targetId=target["targetId"], flatten=True)["sessionId"]
        self.call("Page.enable", session=True)
        self.call("Runtime.enable", session=True)

    def read_message(self, deadline):
        while b"\0" not in self.buffer:
            if time.monotonic() > deadline:
                raise TimeoutError("the browser did not answer in time")
            chunk = os.read(self.from_browser, 1 << 20)
            if not chunk:
                raise RuntimeError("the browser closed its pipe")
            self.buffer += chunk
        message, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(message)

    def call(self, method, session=False, timeout=TIMEOUT, **params):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params}
        if session:
            message["sessionId"] = self.session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + timeout
        while True:
            reply = self.read_message(deadline)
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise RuntimeError(f"{method}: {reply['error']}")
                return reply.get("result", {})
            self.events.append(reply)

    def wait_event(self, method, timeout=TIMEOUT):
        deadline = time.monotonic() + timeout
        while True:
            for i, e in enumerate(self.events):
                if e.get("method") == method:
                    return self.events.pop(i)
            self.events.append(self.read_message(deadline))

    def evaluate(self, expression, timeout=TIMEOUT):
        result = self.call("Runtime.evaluate", session=True, timeout=timeout, expression=expression,
                           awaitPromise=True, returnByValue=True)
        if "exceptionDetails" in result:
            raise RuntimeError(f"page script failed: {result['exceptionDetails']}")
        return result["result"].get("value")

    def close(self):
        self.proc.kill()
        self.proc.wait()


# Resolves with the outcome text once a run has finished, or rejects with the page's log.
AWAIT_OUTCOME = """new Promise((resolve, reject) => {
  const started = performance.now();
  const check = () => {
    const outcome = document.getElementById('outcome');
    if (outcome && outcome.textContent) return resolve(outcome.textContent);
    if (performance.now() - started > %d) {
      const log = document.getElementById('log');
      return reject(new Error('no outcome; log: ' + (log ? log.textContent : '(no page)')));
    }
    setTimeout(check, 100);
  };
  check();
})""" % (TIMEOUT * 1000 - 5000)

READ_FILE_BASE64 = """(() => {
  const bytes = FS.readFile(%s);
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  return btoa(text);
})()"""


def png_pixels(data):
    """(width, height, rows of RGBA bytes) of an 8-bit RGBA PNG as the game writes it."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour != 6:
                raise ValueError("not 8-bit RGBA")
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 4
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - 4] if x >= 4 else 0
            b = previous[x]
            c = previous[x - 4] if x >= 4 else 0
            if kind == 1: line[x] = (line[x] + a) & 255
            elif kind == 2: line[x] = (line[x] + b) & 255
            elif kind == 3: line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        previous = line
    return width, height, rows


def drawn_scene(png):
    """Why the picture is not a drawn scene, or None: it must be mostly lit and many-coloured."""
    width, height, rows = png_pixels(png)
    colours, lit, total = set(), 0, 0
    for row in rows[::4]:
        for x in range(0, width * 4, 16):
            r, g, b = row[x], row[x + 1], row[x + 2]
            total += 1
            lit += (r + g + b) > 30
            colours.add((r >> 4, g >> 4, b >> 4))
    if width < 100 or height < 100:
        return f"only {width}x{height}"
    if lit < total * 0.5:
        return f"{lit} of {total} sampled pixels are lit"
    if len(colours) < 40:
        return f"only {len(colours)} colours"
    return None


def serve(folder):
    handler = functools.partial(Handler, directory=str(folder))
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, f"http://127.0.0.1:{server.server_address[1]}/"


def run_page(browser, url):
    browser.call("Page.navigate", session=True, url=url)
    browser.wait_event("Page.loadEventFired")
    return json.loads(browser.evaluate(AWAIT_OUTCOME))


TWO_FRAMES = "new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r(true))))"
AWAIT_FIRST_FRAME = """new Promise((resolve) => {
  const check = () => document.getElementById('first-frame')?.textContent ? resolve(true) : setTimeout(check, 50);
  check();
})"""


def play_by_hand(browser, base, width, height, ratio, to):
    """A screen of width x height CSS pixels at a device pixel ratio: one finger pressed and moved
    to `to`, a second finger that must not take over, Escape and the browser's back. The page
    reports what the game saw."""
    browser.call("Emulation.setDeviceMetricsOverride", session=True, width=width, height=height,
                 deviceScaleFactor=ratio, mobile=True)
    browser.call("Emulation.setTouchEmulationEnabled", session=True, enabled=True, maxTouchPoints=5)
    browser.call("Page.navigate", session=True, url=base + "index.html?scene=content/scenes/level-01.json&max-seconds=4")
    browser.wait_event("Page.loadEventFired")
    browser.evaluate(AWAIT_FIRST_FRAME)
    def touch(kind, *points):
        browser.call("Input.dispatchTouchEvent", session=True, type=kind,
                     touchPoints=[{"x": x, "y": y, "id": i} for i, x, y in points])
        browser.evaluate(TWO_FRAMES)
    x, y = to
    touch("touchStart", (0, x / 2, y / 2))
    touch("touchMove", (0, x, y))
    touch("touchStart", (0, x, y), (1, width - 20, height - 20))  # a second finger joins
    touch("touchMove", (0, x, y), (1, 10, 10))
    touch("touchEnd", (0, x, y))
    touch("touchEnd")
    browser.call("Input.dispatchKeyEvent", session=True, type="keyDown", key="Escape", code="Escape",
                 windowsVirtualKeyCode=27)
    browser.call("Input.dispatchKeyEvent", session=True, type="keyUp", key="Escape", code="Escape",
                 windowsVirtualKeyCode=27)
    browser.evaluate(TWO_FRAMES)
    browser.evaluate("history.back()")
    browser.evaluate(TWO_FRAMES)
    outcome = json.loads(browser.evaluate(AWAIT_OUTCOME))
    browser.call("Emulation.clearDeviceMetricsOverride", session=True)
    browser.call("Emulation.setTouchEmulationEnabled", session=True, enabled=False)
    return outcome


def test(folder):
    failures = []
    def check(ok, what):
        print(("ok   " if ok else "FAIL ") + what)
        if not ok:
            failures.append(what)

    server, base = serve(folder)
    profile = tempfile.mkdtemp(prefix="zelk-browser-")
    browser = Browser(profile)
    try:
        url = (base + "index.html?script=tests/win-level-1.txt"
               "&quit-after-script&seed=1&fixed-dt=0.0166667")
        first = run_page(browser, url)
        print("first run:", json.dumps(first))
        check(first.get("status") == 0, "the scripted run ends cleanly")
        check(first.get("scene") == "level-02", "level 1 is won: the next level is loaded")
        check(first.get("coinsAtStart") == 0 and first.get("coins") == 20, "the level's 20 coins are stored")
        shot = base64.b64decode(browser.evaluate(READ_FILE_BASE64 % json.dumps("/scanning.png")))
        (folder.resolve().parent / "web-test-scanning.png").write_bytes(shot)  # kept for a look
        why = drawn_scene(shot)
        check(why is None, "the canvas shows a drawn scene" + (f" ({why})" if why else ""))
        first_frame = float(browser.evaluate("document.getElementById('first-frame').textContent") or "nan")
        print(f"first frame {first_frame:.0f} ms after the page opened")

        browser.call("Page.reload", session=True)
        browser.wait_event("Page.loadEventFired")
        second = json.loads(browser.evaluate(AWAIT_OUTCOME))
        print("after a reload:", json.dumps(second))
        check(second.get("coinsAtStart") == 20, "the coins are still there after a reload")
        # The save file brought the player back to the level after the one won, so the script that
        # wins the first level finds the second and leaves the coins as they were.
        check(second.get("scene") == "level-02", "the saved progress survives the reload: the second level plays")

        # A phone in portrait at ratio 2: CSS (200, 400) is drawing pixel (400, 800) from the top,
        # (400, 1200) from the bottom. A landscape window letterboxes the game: 1000x540 shows a
        # 405-pixel-wide screen from x = 297, so CSS (500, 270) is (203, 270) in it.
        cases = [("a phone in portrait", 540, 1000, 2, (200, 400), [1080, 2000], [400, 1200]),
                 ("a landscape window", 1000, 540, 1, (500, 270), [405, 540], [203, 270])]
        for name, width, height, ratio, to, screen, point in cases:
            by_hand = play_by_hand(browser, base, width, height, ratio, to)
            print(f"by hand on {name}:", json.dumps(by_hand))
            seen = by_hand.get("input", {})
            check(seen.get("screen") == screen, f"{name}: the game's screen is {screen[0]}x{screen[1]} device pixels")
            check(seen.get("presses") == 1, f"{name}: one finger presses once; a second finger does not press again")
            check(seen.get("last") == point, f"{name}: the finger's point reaches the game in its screen's pixels")
            check(seen.get("backs") == 2, f"{name}: Escape and the browser's back are the back key")
            sound = by_hand.get("audio", {})
            check(sound.get("state") == "running" and sound.get("buffers", 0) > 10,
                  f"{name}: the first touch starts the sound and the mixer's frames are played")
    finally:
        browser.close()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)
    if failures:
        print(f"browser test: {len(failures)} check(s) failed", file=sys.stderr)
        return 1
    print("browser test: passed")
    return 0


def download_size(folder):
    files = [folder / n for n in ("index.html", "zelk.js", "zelk.wasm", "zelk.data")]
    raw = sum(f.stat().st_size for f in files)
    packed = sum(len(gzip.compress(f.read_bytes(), 9)) for f in files)
    return raw, packed


def bench(folder):
    server, base = serve(folder)
    profile = tempfile.mkdtemp(prefix="zelk-browser-")
    browser = Browser(profile)
    try:
        url = base + "index.html?scene=content/scenes/level-01.json&script=tests/scan-level-1.txt&quit-after-script&seed=1&bench"
        outcome = run_page(browser, url)
        first_frame = float(browser.evaluate("document.getElementById('first-frame').textContent") or "nan")
    finally:
        browser.close()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)
    raw, packed = download_size(folder)
    font = folder.resolve().parent / "web-cmake" / "ui-cjk.ttf"
    b = outcome.get("bench", {})
    print("browser (headless Chromium, WebGL 2 on swiftshader), level 1 with the scanner dragged:")
    for key in ("frameMs", "stepMs", "drawMs"):
        if key in b:
            print(f"  {key:8} median {b[key]['median']:7.2f}  p95 {b[key]['p95']:7.2f}  ({b['frames']} frames)")
    print(f"  first frame {first_frame:.0f} ms after the page opened (goal: within 3000)")
    print(f"  download {raw / 1e6:.2f} MB, {packed / 1e6:.2f} MB compressed (goal: under 8)")
    if font.exists():
        print(f"  font subset {font.stat().st_size / 1e3:.1f} kB, {len(gzip.compress(font.read_bytes(), 9)) / 1e3:.1f} kB compressed")
    return 0


if __name__ == "__main__":
    folder = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "build/web")
    sys.exit(bench(folder) if "--bench" in sys.argv else test(folder))
