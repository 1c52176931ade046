#!/usr/bin/env python3
"""The batch command's review page in a real browser (headless Chromium).

   review_page_browser.py ZELFORGE MAKE_SAMPLE [--screenshot PNG]

Makes the sample pictures plus a pair of different sizes, runs
`zelforge --auto ... --report`, opens the page from its file in Chromium with
every host name unresolvable, and checks through the DevTools protocol: no
request leaves the file, every changed pair and every rectangle is shown,
every embedded picture decodes, the skipped picture is named, a drag moves a
before/after slider, and j / k move between pairs. Exit 77 when Chromium is
not installed.
"""
import base64
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.request

DEADLINE_SECONDS = 60


def fail(message):
    print("review page: " + message, file=sys.stderr)
    sys.exit(1)


class DevTools:
    """A minimal client of the DevTools protocol over one WebSocket: text
    frames only, each command waited for by its id, events kept."""

    def __init__(self, url):
        rest = url.split("://", 1)[1]
        hostport, path = rest.split("/", 1)
        host, port = hostport.split(":")
        self.sock = socket.create_connection((host, int(port)), timeout=DEADLINE_SECONDS)
        key = base64.b64encode(os.urandom(16)).decode()
        request = (f"GET /{path} HTTP/1.1\r\nHost: {hostport}\r\nUpgrade: websocket\r\n"
                   f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n\r\n")
        self.sock.sendall(request.encode())
        answer = b""
        while b"\r\n\r\n" not in answer:
            chunk = self.sock.recv(4096)
            if not chunk:
                fail("the browser closed the DevTools connection")
            answer += chunk
        if b" 101 " not in answer.split(b"\r\n", 1)[0]:
            fail("no WebSocket upgrade: " + answer.split(b"\r\n", 1)[0].decode(errors="replace"))
        self.buffer = answer.split(b"\r\n\r\n", 1)[1]
        self.next_id = 0
        self.events = []

    def _exact(self, n):
        while len(self.buffer) < n:
            chunk = self.sock.recv(1 << 16)
            if not chunk:
                fail("the browser closed the DevTools connection")
            self.buffer += chunk
        out, self.buffer = self.buffer[:n], self.buffer[n:]
        return out

    def _send(self, text):
        payload = text.encode()
        mask = os.urandom(4)
        header = bytearray([0x81])
        if len(payload) < 126:
            header.append(0x80 | len(payload))
        elif len(payload) < 1 << 16:
            header.append(0x80 | 126)
            header += len(payload).to_bytes(2, "big")
        else:
            header.append(0x80 | 127)
            header += len(payload).to_bytes(8, "big")
        masked = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
        self.sock.sendall(bytes(header) + mask + masked)

    def _receive(self):
        message = b""
        while True:
            first, second = self._exact(2)
            length = second & 0x7F
            if length == 126:
                length = int.from_bytes(self._exact(2), "big")
            elif length == 127:
                length = int.from_bytes(self._exact(8), "big")
            payload = self._exact(length)
            opcode = first & 0x0F
            if opcode == 0x8:
                fail("the browser closed the DevTools connection")
            if opcode in (0x1, 0x0):
                message += payload
                if first & 0x80:
                    return json.loads(message)

    def call(self, method, **params):
        self.next_id += 1
        wanted = self.next_id
        self._send(json.dumps({"id": wanted, "method": method, "params": params}))
        while True:
            message = self._receive()
            if message.get("id") == wanted:
                if "error" in message:
                    fail(f"{method}: {message['error']}")
                return message.get("result", {})
            if "method" in message:
                self.events.append(message)

    def wait_event(self, method):
        deadline = time.monotonic() + DEADLINE_SECONDS
        while time.monotonic() < deadline:
            for event in self.events:
                if event["method"] == method:
                    return event
            message = self._receive()
            if "method" in message:
                self.events.append(message)
        fail("no " + method)

    def value(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in result:
            fail(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")


def make_batch(work, zelforge, make_sample):
    sample = os.path.join(work, "sample")
    subprocess.run([make_sample, sample], check=True, stdout=subprocess.DEVNULL)
    # A pair of different sizes: the run skips it and the page names it.
    shutil.copy(os.path.join(sample, "garden.jpg"), os.path.join(sample, "odd.jpg"))
    shutil.copy(os.path.join(sample, "harbour.jpg"), os.path.join(sample, "corrected", "odd.jpg"))
    page = os.path.join(work, "review.html")
    run = subprocess.run([zelforge, "--auto", sample, os.path.join(sample, "corrected"),
                          os.path.join(sample, "package", "patch"), "--report", page],
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if run.returncode != 3:
        fail(f"the batch command ended with {run.returncode}, not 3:\n{run.stderr.decode(errors='replace')}")
    return page


def start_browser(work):
    browser = shutil.which("chromium") or shutil.which("chromium-browser")
    if browser is None:
        print("review page: chromium is not installed", file=sys.stderr)
        sys.exit(77)
    profile = os.path.join(work, "profile")
    process = subprocess.Popen(
        [browser, "--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
         "--disable-extensions", "--disable-background-networking", "--hide-scrollbars",
         # Nothing on the page may need the network: no name resolves.
         "--host-resolver-rules=MAP * ~NOTFOUND",
         "--window-size=1100,1400", "--remote-debugging-port=0", "--user-data-dir=" + profile, "about:blank"],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    port_file = os.path.join(profile, "DevToolsActivePort")
    deadline = time.monotonic() + DEADLINE_SECONDS
    while not (os.path.exists(port_file) and open(port_file).read().count("\n") >= 1):
        if process.poll() is not None or time.monotonic() > deadline:
            fail("the browser did not start its DevTools endpoint")
        time.sleep(0.05)
    port = int(open(port_file).read().split("\n")[0])
    while True:
        targets = json.load(urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list", timeout=10))
        pages = [t for t in targets if t.get("type") == "page"]
        if pages:
            return process, DevTools(pages[0]["webSocketDebuggerUrl"])
        if time.monotonic() > deadline:
            fail("the browser shows no page")
        time.sleep(0.05)


def check_page(tools, page):
    tools.call("Network.enable")
    tools.call("Page.enable")
    url = "file://" + page
    tools.call("Page.navigate", url=url)
    tools.wait_event("Page.loadEventFired")

    requested = [e["params"]["request"]["url"] for e in tools.events if e["method"] == "Network.requestWillBeSent"]
    outside = [u for u in requested if u != url and not u.startswith("data:")]
    if outside:
        fail("the page asked for " + ", ".join(outside))

    pairs = tools.value("document.querySelectorAll('section.pair').length")
    if pairs != 3:
        fail(f"{pairs} pairs shown, not the 3 changed ones")
    listed = tools.value("Array.from(document.querySelectorAll('table.rects tr')).length - "
                         "document.querySelectorAll('table.rects').length")
    outlines = tools.value("document.querySelectorAll('.frame svg rect').length")
    sliders = tools.value("document.querySelectorAll('input.slider').length")
    if listed < pairs or outlines != 3 * listed or sliders != listed:
        fail(f"{listed} rectangles listed, {outlines} outlines (3 views each), {sliders} sliders")
    broken = tools.value("Array.from(document.images).filter(i => !i.complete || i.naturalWidth === 0).length")
    images = tools.value("document.images.length")
    if broken != 0 or images != 3 * pairs + 2 * sliders:
        fail(f"{broken} of {images} pictures do not show")
    skipped = tools.value("document.querySelector('ul.skipped').textContent")
    if "odd.jpg" not in skipped:
        fail("the skipped pair is not named: " + skipped)

    # A drag on the first slider from its middle to near its right end.
    box = tools.value("(() => { const r = document.querySelector('input.slider').getBoundingClientRect();"
                      " document.querySelector('input.slider').scrollIntoView({block: 'center'});"
                      " const s = document.querySelector('input.slider').getBoundingClientRect();"
                      " return [s.left, s.top, s.width, s.height]; })()")
    left, top, width, height = box
    y = top + height / 2
    tools.call("Input.dispatchMouseEvent", type="mousePressed", x=left + width / 2, y=y, button="left", clickCount=1)
    tools.call("Input.dispatchMouseEvent", type="mouseMoved", x=left + width * 0.95, y=y, button="left")
    tools.call("Input.dispatchMouseEvent", type="mouseReleased", x=left + width * 0.95, y=y, button="left",
               clickCount=1)
    shown = tools.value("parseFloat(document.querySelector('.compare .before').style.width)")
    if not shown or shown < 85:
        fail(f"the slider did not move the divide (now {shown} %)")

    # Keys move between pairs (the slider gave focus away first).
    tools.value("document.activeElement.blur()")
    for key, expected in (("j", "1"), ("j", "2"), ("j", "3"), ("j", "3"), ("k", "2")):
        tools.call("Input.dispatchKeyEvent", type="keyDown", key=key, text=key)
        tools.call("Input.dispatchKeyEvent", type="keyUp", key=key)
        current = tools.value("document.body.getAttribute('data-current')")
        if current != expected:
            fail(f"after {key} the page shows pair {current}, not {expected}")
    # Scrolled into view: its top at the window's top, or lower where the
    # page ends first. "| 0": a top of -0.3 rounds to -0, which the protocol
    # sends without a value.
    top_of_pair = tools.value(
        "Math.round(document.querySelector('section.pair.current').getBoundingClientRect().top) | 0")
    at_end = tools.value("Math.ceil(window.scrollY + window.innerHeight) >= document.documentElement.scrollHeight")
    if top_of_pair < -2 or (top_of_pair > 2 and not at_end):
        fail(f"the current pair is not scrolled into view (top {top_of_pair})")


def main():
    if len(sys.argv) not in (3, 5):
        fail("usage: review_page_browser.py ZELFORGE MAKE_SAMPLE [--screenshot PNG]")
    zelforge, make_sample = sys.argv[1], sys.argv[2]
    screenshot = sys.argv[4] if len(sys.argv) == 5 else None
    work = tempfile.mkdtemp(prefix="zel-review.")
    process = None
    try:
        page = make_batch(work, zelforge, make_sample)
        process, tools = start_browser(work)
        check_page(tools, page)
        if screenshot:
            tools.value("window.scrollTo(0, 0)")
            shot = tools.call("Page.captureScreenshot", format="png")
            with open(screenshot, "wb") as out:
                out.write(base64.b64decode(shot["data"]))
        print(f"review page: {os.path.getsize(page)} bytes, checked in the browser")
    finally:
        if process is not None:
            process.kill()
            process.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
