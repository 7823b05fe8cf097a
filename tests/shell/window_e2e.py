#!/usr/bin/env python3
"""Drives the real desktop window through WebKitWebDriver; run under xvfb-run.

usage: window_e2e.py <window test host> <veldra binary> <output folder>

Checks, on the real window: the embedded page loads with its module script (and, on the
built-in page, its module worker); a command called from the page gets its reply or its
error string; an event emitted by the backend reaches the page; a drop of two files delivers
their two paths and leaves the page where it was; a remote image is refused by the content
policy. Keeps a screenshot. Also checks that without a display `veldra` serves to a browser.

The window is launched with a PDF, as `veldra FILE` does, and must show it in the review; then
`veldra OTHER.pdf` must hand its file to that window and end. That needs the session bus the
single-instance application registers on: run it under dbus-run-session (window.sh does), which
also keeps it away from a desktop's own bus.
"""
import base64
import json
import os
import socket
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "bench"))
from serve_load import make_pdf  # noqa: E402

HOST_BIN, VELDRA_BIN, OUT_DIR = sys.argv[1], sys.argv[2], sys.argv[3]
os.makedirs(OUT_DIR, exist_ok=True)
failures = []


def check(name, ok, detail=""):
    print(("ok   " if ok else "FAIL ") + name + ("" if ok else f": {detail}"), flush=True)
    if not ok:
        failures.append(name)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Driver:
    def __init__(self, port):
        self.base = f"http://127.0.0.1:{port}"
        self.sid = None

    def call(self, method, path, body=None, timeout=60):
        data = None if body is None else json.dumps(body).encode()
        req = urllib.request.Request(self.base + path, data=data, method=method,
                                     headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(req, timeout=timeout) as r:
                return json.load(r)["value"]
        except urllib.error.HTTPError as e:
            raise RuntimeError(f"{method} {path}: {e.read().decode(errors='replace')}")

    def run(self, script, *args):
        return self.call("POST", f"/session/{self.sid}/execute/sync",
                         {"script": script, "args": list(args)})

    def run_async(self, script, *args):
        return self.call("POST", f"/session/{self.sid}/execute/async",
                         {"script": script, "args": list(args)})

    def wait_for(self, script, timeout=20):
        end = time.monotonic() + timeout
        value = None
        while time.monotonic() < end:
            value = self.run(script)
            if value:
                return value
            time.sleep(0.2)
        return value


# Calls window.__veldra.invoke and resolves with {ok: value} or {err: rejection}.
INVOKE = """
const [command, args, done] = arguments;
window.__veldra.invoke(command, args).then((v) => done({ ok: v }), (e) => done({ err: e }));
"""


REVIEW_FILENAME = "return document.querySelector('[data-testid=review-filename]')?.textContent"


def review_shows(d, name):
    return d.wait_for(f"{REVIEW_FILENAME} === {json.dumps(name)}", timeout=60)


def opened_file_checks(d, xdg, launched):
    """The file given at launch is in the review; a second launch hands its file over."""
    check("the file given at launch opens in the review",
          review_shows(d, os.path.basename(launched)), d.run(REVIEW_FILENAME))
    # The engine's own drawing stands in for the first page until the PDF library has opened
    # the file; the library must start and draw in this web view as it does in a browser.
    drawn = d.wait_for("return document.querySelector('[data-testid=pdf-page] "
                       "[data-drawing=library]') !== null && document.querySelector("
                       "'[data-testid=highlight]') !== null", timeout=60)
    check("the PDF library draws the page and its highlights", bool(drawn),
          d.run("return document.querySelector('[data-testid=pdf-page]')?.outerHTML?.slice(0, 300)"))

    # A relative path, resolved in the second launch's folder, not the window's.
    with open(os.path.join(xdg, "Second lease.pdf"), "wb") as f:
        f.write(make_pdf([["Lease between Ana Souza and Carlos Lima."]]))
    env = dict(os.environ, XDG_DATA_HOME=os.path.join(xdg, "elsewhere"))
    try:
        second = subprocess.run([VELDRA_BIN, "Second lease.pdf"], cwd=xdg, env=env,
                                capture_output=True, text=True, timeout=60)
        check("a second launch hands its file over and ends", second.returncode == 0,
              second.returncode)
    except subprocess.TimeoutExpired:
        check("a second launch hands its file over and ends", False, "it kept running")
    check("the window shows the handed-over file in the review",
          review_shows(d, "Second lease.pdf"), d.run(REVIEW_FILENAME))
    check("the second launch stored nothing of its own",
          not os.path.exists(os.path.join(xdg, "elsewhere")))


def window_checks(xdg):
    launched = os.path.join(xdg, "Launch contract.pdf")
    with open(launched, "wb") as f:
        f.write(make_pdf([["Agreement with Maria Silva, maria@example.com."]]))
    port = free_port()
    env = dict(os.environ, XDG_DATA_HOME=xdg, GSETTINGS_BACKEND="memory")
    log = open(os.path.join(OUT_DIR, "webdriver.log"), "w")
    driver_proc = subprocess.Popen(["WebKitWebDriver", f"--port={port}"], env=env, stdout=log,
                                   stderr=subprocess.STDOUT)
    d = Driver(port)
    try:
        for _ in range(100):
            try:
                socket.create_connection(("127.0.0.1", port), timeout=1).close()
                break
            except OSError:
                time.sleep(0.1)
        caps = {"capabilities": {"alwaysMatch": {"webkitgtk:browserOptions": {
            "binary": HOST_BIN, "args": ["--automation", launched]}}}}
        d.sid = d.call("POST", "/session", caps, timeout=120)["sessionId"]

        ready = d.wait_for("return document.readyState === 'complete' && !!window.__veldra")
        check("page loads with the window runtime", bool(ready))
        check("page title", d.run("return document.title") == "Veldra")
        start_url = d.run("return location.href")
        check("page comes from the application's scheme", start_url.startswith("veldra://app/"),
              start_url)
        fallback = d.run("return document.body.dataset.module === 'loaded'")
        if fallback:
            worker = d.wait_for("return document.body.dataset.worker")
            check("module worker runs", worker == "ready", worker)
        else:
            rendered = d.wait_for("return document.querySelector('#root')?.children.length > 0")
            check("module script renders the interface", bool(rendered))
            opened_file_checks(d, xdg, launched)

        r = d.run_async(INVOKE, "get_document", {"id": "no-such-id"})
        check("a failing command rejects with its code and error text",
              r == {"err": {"code": "document_not_found", "message": "Document not found"}}, r)
        r = d.run_async(INVOKE, "no_such_command", {})
        check("an unknown command is refused",
              r.get("err", {}).get("code") == "unknown_command"
              and "not found" in r["err"].get("message", ""), r)

        contract = os.path.join(xdg, "Contrato de serviços.pdf")
        with open(contract, "wb") as f:
            f.write(b"%PDF-1.4\n%%EOF\n")
        r = d.run_async(INVOKE, "upload_document", {"filePath": contract, "pageCount": 0})
        check("a command from the page gets its reply", isinstance(r.get("ok"), str)
              and len(r["ok"]) == 36, r)
        doc_id = r.get("ok")
        r = d.run_async(INVOKE, "get_document", {"id": doc_id})
        row = r.get("ok") or {}
        check("reply carries the row with its snake_case keys and its text",
              row.get("id") == doc_id and row.get("filename") == "Contrato de serviços.pdf"
              and row.get("page_count") == 0, r)

        # The viewer reads the stored original from the application's scheme, not as Base64.
        got = d.run_async("""
const done = arguments[arguments.length - 1];
fetch('/original/' + encodeURIComponent(arguments[0]))
  .then((r) => (r.ok ? r.arrayBuffer() : Promise.reject(r.status)))
  .then((b) => done(new TextDecoder().decode(b)), (e) => done('failed: ' + e));
""", doc_id)
        check("the viewer reads a document's original from the application's scheme",
              got == "%PDF-1.4\n%%EOF\n", got)

        # Events: listen, then have the backend emit. The scan command emits scan-progress
        # once it is in the build; until then the event goes through the commands' AppHandle.
        d.run("window.__events = []; window.__veldra.listen('scan-progress', "
              "(p) => window.__events.push(p));")
        r = d.run_async(INVOKE, "scan_document_text",
                        {"id": doc_id, "pages": ["Maria Silva, maria@example.com", "page two"]})
        if "err" in r and "not found" in r["err"]:
            for page in range(2):
                d.run("window.webkit.messageHandlers.veldraTest.postMessage(JSON.stringify("
                      "{ emit: { event: 'scan-progress', payload: arguments[0] } }))",
                      {"page": page, "total": 2})
        events = d.wait_for("return window.__events.length >= 2 && window.__events")
        check("scan-progress events reach the page in order", isinstance(events, list)
              and [e.get("page") for e in events[:2]] == [0, 1], events)

        # Drop of two files.
        paths = [os.path.join(xdg, "a.pdf"), os.path.join(xdg, "b ç.docx")]
        for p in paths:
            open(p, "wb").close()
        uris = ["file://" + urllib.request.pathname2url(p) for p in paths]
        d.run("window.__drops = []; window.__veldra.onFileDrop((e) => window.__drops.push(e));"
              "window.webkit.messageHandlers.veldraTest.postMessage("
              "JSON.stringify({ drop: arguments[0] }));", uris)
        drops = d.wait_for("return window.__drops.some((e) => e.kind === 'drop') && "
                           "window.__drops")
        kinds = [e["kind"] for e in drops] if isinstance(drops, list) else drops
        dropped = [e for e in drops if e["kind"] == "drop"] if isinstance(drops, list) else []
        check("a drop of two files delivers their two paths",
              len(dropped) == 1 and dropped[0].get("paths") == paths, drops)
        check("drag events come in order without a leave", kinds == ["enter", "over", "drop"],
              kinds)
        check("the page stays after a drop", d.run("return location.href") == start_url)

        # Content policy: a remote image is refused.
        blocked = d.run_async("""
const done = arguments[0];
document.addEventListener('securitypolicyviolation', (e) => done(e.violatedDirective));
const img = new Image();
img.onload = () => done('loaded');
img.src = 'http://127.0.0.1:9/x.png';
document.body.append(img);
setTimeout(() => done('no verdict'), 5000);
""")
        check("a remote image is refused by the content policy",
              isinstance(blocked, str) and blocked.startswith("img-src"), blocked)

        png = base64.b64decode(d.call("GET", f"/session/{d.sid}/screenshot"))
        with open(os.path.join(OUT_DIR, "window.png"), "wb") as f:
            f.write(png)
        check("screenshot taken", png[:8] == b"\x89PNG\r\n\x1a\n" and len(png) > 5000, len(png))
    finally:
        if d.sid:
            try:
                d.call("DELETE", f"/session/{d.sid}")
            except Exception as e:  # the session may already be gone after a failure
                print("closing the session:", e)
        driver_proc.terminate()
        driver_proc.wait(timeout=30)
        log.close()


def no_display_check(xdg):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env["XDG_DATA_HOME"] = xdg
    proc = subprocess.Popen([VELDRA_BIN], env=env, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True)
    try:
        line = proc.stdout.readline()
        check("without a display veldra serves and prints the address",
              "http://127.0.0.1:" in line and "?token=" in line, line)
    finally:
        proc.terminate()
        proc.wait(timeout=30)
    check("the server stops cleanly on SIGTERM", proc.returncode == 0, proc.returncode)


with tempfile.TemporaryDirectory() as xdg:
    try:
        window_checks(xdg)
    except Exception as e:
        check("window session", False, e)
    no_display_check(xdg)

sys.exit(1 if failures else 0)
