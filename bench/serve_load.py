#!/usr/bin/env python3
"""Load on `veldra serve`: many clients, strangers without the secret, and what is left after.

usage: /usr/bin/python3 bench/serve_load.py --veldra build/veldra [--commands 1000]
           [--clients 16] [--strangers 100] [--seed 1] [--time-limit 600]

Starts `veldra serve --port 0` on a fresh data directory and sends the commands, a mix of what
the interface does (uploads of small generated PDF and DOCX files, scans, reviews, exports,
deletions, history) plus calls that must be refused, from the client threads, all with the
secret. The clients share one pool of documents, so one may delete a document another is
scanning or exporting. The first half runs alone, the second half beside the strangers:
sockets without the secret that connect and stay silent, send their headers one byte at a
time, promise a large body and trickle it, or send whole requests. Reports every reply code,
the clients' latency percentiles without and with the strangers, and the total time; then
stops the server (SIGTERM) and, without starting Veldra again (start-up would tidy what is
being looked for), checks the database's integrity, rows of documents that do not exist,
files in documents/, clean/, text/ and model/ that belong to no document, and documents whose
files are missing.

Exit status 0 only when every reply was 200 or a 4xx with a message, every call that must be
refused was, the server stopped within ten seconds, and the checks found nothing.
"""
import argparse
import base64
import collections
import http.client
import io
import json
import os
import random
import re
import selectors
import shutil
import signal
import socket
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import zipfile

APP_ID = "app.veldra.desktop"

PEOPLE = [
    ("Maria Silva", "maria.silva@example.com", "555-123-4567"),
    ("John Smith", "john.smith@example.org", "555-987-6543"),
    ("Ana Souza", "ana.souza@example.net", "555-246-8101"),
    ("Peter Brown", "peter.brown@example.com", "555-369-1215"),
    ("Laura Costa", "laura.costa@example.org", "555-482-1620"),
]
FILLER = "The parties agree to the terms set out in the schedule below."


# ----- documents ---------------------------------------------------------------------------

def contract_lines(rng, page):
    name, mail, phone = rng.choice(PEOPLE)
    ssn = f"{rng.randint(100, 899)}-{rng.randint(10, 99)}-{rng.randint(1000, 9999)}"
    return [f"Page {page + 1}: agreement with {name}.", f"Contact {mail} or {phone}.",
            f"SSN {ssn}, {rng.randint(1, 99)} Main Street."] + [FILLER] * rng.randint(10, 40)


def make_pdf(pages):
    """A PDF of text pages in Helvetica, one line per entry."""
    objs = [b"<< /Type /Catalog /Pages 2 0 R >>"]
    kids = " ".join(f"{4 + 2 * i} 0 R" for i in range(len(pages)))
    objs.append(f"<< /Type /Pages /Kids [{kids}] /Count {len(pages)} >>".encode())
    objs.append(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
                b"/Encoding /WinAnsiEncoding >>")
    for i, lines in enumerate(pages):
        text = " ".join("(" + l.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")
                        + ") '" for l in lines)
        content = f"BT /F1 11 Tf 72 740 Td 14 TL {text} ET".encode("latin-1")
        objs.append(f"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources "
                    f"<< /Font << /F1 3 0 R >> >> /Contents {5 + 2 * i} 0 R >>".encode())
        objs.append(b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream")
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for n, obj in enumerate(objs, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % n + obj + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objs) + 1)
    for o in offsets:
        out += b"%010d 00000 n \n" % o
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objs) + 1, xref)
    return bytes(out)


def make_docx(paragraphs):
    body = "".join(
        "<w:p><w:r><w:t xml:space=\"preserve\">" + p.replace("&", "&amp;").replace("<", "&lt;")
        + "</w:t></w:r></w:p>" for p in paragraphs)
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml",
                   '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats'
                   '.org/package/2006/content-types"><Default Extension="rels" ContentType="applicat'
                   'ion/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" '
                   'ContentType="application/xml"/><Override PartName="/word/document.xml" Content'
                   'Type="application/vnd.openxmlformats-officedocument.wordprocessingml.document.'
                   'main+xml"/></Types>')
        z.writestr("_rels/.rels",
                   '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.open'
                   'xmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http:'
                   '//schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument"'
                   ' Target="word/document.xml"/></Relationships>')
        z.writestr("word/document.xml",
                   '<?xml version="1.0" encoding="UTF-8"?><w:document xmlns:w="http://schemas.open'
                   'xmlformats.org/wordprocessingml/2006/main"><w:body>' + body +
                   "</w:body></w:document>")
    return buf.getvalue()


def make_document(rng, n):
    if rng.random() < 0.6:
        pages = [contract_lines(rng, p) for p in range(rng.randint(1, 4))]
        return f"contract-{n}.pdf", make_pdf(pages)
    return f"contract-{n}.docx", make_docx(contract_lines(rng, 0))


# ----- the clients -------------------------------------------------------------------------

class Pool:
    """Documents any client may work on; a deleted one leaves the pool at once."""

    def __init__(self):
        self.lock = threading.Lock()
        self.docs = {}  # id -> redaction ids last seen
        self.uploads = 0

    def add(self, doc_id):
        with self.lock:
            self.docs[doc_id] = []

    def pick(self, rng):
        with self.lock:
            return rng.choice(list(self.docs)) if self.docs else None

    def remove(self, doc_id):
        with self.lock:
            self.docs.pop(doc_id, None)

    def size(self):
        with self.lock:
            return len(self.docs)

    def set_redactions(self, doc_id, ids):
        with self.lock:
            if doc_id in self.docs:
                self.docs[doc_id] = ids

    def redaction(self, rng):
        with self.lock:
            known = [r for ids in self.docs.values() for r in ids]
            return rng.choice(known) if known else None

    def next_upload(self):
        with self.lock:
            self.uploads += 1
            return self.uploads


# Weights of what a client does next; calls that must be refused are a few percent.
MIX = [("upload", 10), ("get_history", 12), ("search_history", 4), ("get_document", 8),
       ("get_document_bytes", 2), ("scan_document", 10), ("get_page_model", 5),
       ("get_redactions", 12), ("update_redaction", 8), ("bulk_approve", 4),
       ("export_clean", 8), ("delete_document", 6), ("get_entity_summary", 3),
       ("get_document_entities", 3), ("llm_status", 2), ("must_refuse", 3)]
# Share of calls made on a new connection, as a browser opens and drops its connections.
FRESH_CONNECTION = 0.1
LONG = {"upload_document_bytes", "scan_document", "export_clean"}
MISSING = "00000000-0000-4000-8000-000000000000"


class Results:
    def __init__(self):
        self.lock = threading.Lock()
        self.samples = []  # (phase, command, status, seconds)
        self.codes = collections.Counter()  # (command, status)
        self.refusals = collections.Counter()  # (command, status, message)
        self.faults = []  # text of each reply that breaks the rules

    def record(self, phase, command, status, seconds, message, must_refuse):
        with self.lock:
            self.samples.append((phase, command, status, seconds))
            self.codes[(command, status)] += 1
            clear = isinstance(status, int) and (status == 200 or (
                400 <= status < 500 and isinstance(message, str) and message.strip()))
            if isinstance(status, int) and 400 <= status < 500:
                self.refusals[(command, status, str(message)[:90])] += 1
            if not clear:
                self.faults.append(
                    f"{command} (half {phase + 1}): {status} {str(message)[:200]!r}")
            elif must_refuse and status == 200:
                self.faults.append(f"{command} accepted a call it must refuse: {must_refuse}")


class Client(threading.Thread):
    def __init__(self, n, port, token, pool, results, budget, phase, seed, deadline):
        super().__init__(daemon=True)
        self.rng = random.Random(seed * 1000 + n)
        self.port, self.token = port, token
        self.pool, self.results, self.budget, self.phase = pool, results, budget, phase
        self.deadline = deadline
        self.conn = http.client.HTTPConnection("127.0.0.1", port, timeout=120)

    def call(self, command, args, must_refuse=None):
        body = json.dumps(args).encode()
        if self.rng.random() < FRESH_CONNECTION:
            self.conn.close()
        start = time.perf_counter()
        try:
            self.conn.request("POST", f"/ipc/{command}", body=body, headers={
                "Content-Type": "application/json", "X-Veldra-Token": self.token})
            resp = self.conn.getresponse()
            data = resp.read()
            status = resp.status
            if resp.will_close:
                self.conn.close()
        except (OSError, http.client.HTTPException) as e:
            self.conn.close()
            status, data = f"{type(e).__name__}", str(e).encode()
        seconds = time.perf_counter() - start
        try:
            value = json.loads(data) if data else None
        except ValueError:
            value = data.decode("utf-8", "replace")
        self.results.record(self.phase, command, status, seconds,
                            value if status != 200 else None, must_refuse)
        return status, value

    def choose(self):
        size = self.pool.size()
        if size < 4:
            return "upload"
        ops, weights = zip(*MIX)
        op = self.rng.choices(ops, weights)[0]
        if op == "upload" and size > 30:
            return "delete_document"
        return op

    def step(self):
        op = self.choose()
        if op == "upload":
            name, data = make_document(self.rng, self.pool.next_upload())
            status, value = self.call("upload_document_bytes", {
                "filename": name, "data": base64.b64encode(data).decode()})
            if status == 200:
                self.pool.add(value)
            return
        if op == "get_history":
            self.call(op, {"offset": 0, "limit": 50})
            return
        if op == "search_history":
            self.call(op, {"query": "contract"})
            return
        if op in ("get_entity_summary", "llm_status"):
            self.call(op, {})
            return
        if op == "must_refuse":
            self.refused_call()
            return
        if op == "update_redaction":
            rid = self.pool.redaction(self.rng)
            if rid:
                self.call(op, {"id": rid, "status": self.rng.choice(["approved", "rejected"])})
                return
            op = "get_redactions"
        doc = self.pool.pick(self.rng)
        if doc is None:
            return
        if op in ("get_redactions", "get_document_entities", "bulk_approve"):
            status, value = self.call(op, {"documentId": doc})
            if op == "get_redactions" and status == 200:
                self.pool.set_redactions(doc, [r["id"] for r in value])
        elif op == "get_page_model":
            self.call(op, {"id": doc, "page": 0})
        elif op == "delete_document":
            self.pool.remove(doc)
            self.call(op, {"id": doc})
        else:
            self.call(op, {"id": doc})

    def refused_call(self):
        doc = self.pool.pick(self.rng) or MISSING
        cases = [
            ("get_document", {"id": MISSING}, "a document that does not exist"),
            ("update_redaction", {"id": MISSING, "status": "approved"}, "an unknown redaction"),
            ("update_redaction", {"id": self.pool.redaction(self.rng) or MISSING,
                                  "status": "maybe"}, "a status that does not exist"),
            ("add_manual_redaction", {"documentId": doc, "page": 0, "startOffset": 9,
                                      "endOffset": 2, "originalText": "x", "replacement": "",
                                      "category": "PersonName"}, "reversed offsets"),
            ("scan_document_text", {"id": MISSING, "pages": ["Maria Silva"]},
             "a scan of a document that does not exist"),
            ("no_such_command", {}, "a command that does not exist"),
            ("get_history", {"offset": "zero"}, "arguments of the wrong type"),
        ]
        command, args, why = self.rng.choice(cases)
        self.call(command, args, must_refuse=why)

    def run(self):
        while time.monotonic() < self.deadline and self.budget.take():
            self.step()
        self.conn.close()


class Budget:
    """The commands of one phase, shared by its clients."""

    def __init__(self, n):
        self.left, self.lock = n, threading.Lock()

    def take(self):
        with self.lock:
            if self.left <= 0:
                return False
            self.left -= 1
            return True


# ----- the strangers -----------------------------------------------------------------------

class Strangers(threading.Thread):
    """Sockets without the secret, each in one of four manners, reconnected whenever closed."""

    KINDS = ("idle", "trickle-headers", "trickle-body", "whole-request")

    def __init__(self, port, count, reconnect_after):
        super().__init__(daemon=True)
        self.port, self.count, self.reconnect_after = port, count, reconnect_after
        self.due = []  # (when, kind) of sockets to open again
        self.stop = threading.Event()
        self.connected = threading.Event()
        self.opened = 0
        self.closed_by_server = 0
        self.replies = collections.Counter()
        self.lifetimes = []
        self.sel = selectors.DefaultSelector()

    def request_bytes(self, kind):
        host = f"Host: 127.0.0.1:{self.port}\r\n"
        if kind == "trickle-headers":
            return (f"POST /ipc/get_history HTTP/1.1\r\n{host}X-Padding: " + "a" * 4096
                    + "\r\n\r\n").encode()
        if kind == "trickle-body":
            return (f"POST /ipc/upload_document_bytes HTTP/1.1\r\n{host}Content-Type: "
                    f"application/json\r\nContent-Length: 268435456\r\n\r\n").encode() + b"x" * 65536
        body = b'{"offset":0,"limit":50}'
        return (f"POST /ipc/get_history HTTP/1.1\r\n{host}Content-Type: application/json\r\n"
                f"Content-Length: {len(body)}\r\n\r\n").encode() + body

    def open_one(self, kind):
        s = socket.socket()
        s.setblocking(False)
        s.connect_ex(("127.0.0.1", self.port))
        self.opened += 1
        data = self.request_bytes(kind)
        state = {"kind": kind, "data": data, "sent": 0, "head": data.find(b"\r\n\r\n") + 4,
                 "born": time.monotonic(), "next": time.monotonic(), "reply": b""}
        self.sel.register(s, selectors.EVENT_READ, state)

    def close(self, s, state, by_server):
        self.sel.unregister(s)
        s.close()
        if by_server:
            self.closed_by_server += 1
            self.lifetimes.append(time.monotonic() - state["born"])
            m = re.match(rb"HTTP/1\.[01] (\d{3})", state["reply"])
            if m:
                self.replies[int(m.group(1))] += 1
        self.due.append((time.monotonic() + self.reconnect_after, state["kind"]))

    def run(self):
        for i in range(self.count):
            self.open_one(self.KINDS[i % len(self.KINDS)])
        self.connected.set()
        while not self.stop.is_set():
            now = time.monotonic()
            for when, kind in [d for d in self.due if d[0] <= now]:
                self.due.remove((when, kind))
                self.open_one(kind)
            for key, _ in self.sel.select(timeout=0.05):
                s, state = key.fileobj, key.data
                try:
                    chunk = s.recv(65536)
                except BlockingIOError:
                    continue
                except OSError:
                    chunk = b""
                state["reply"] += chunk[:64]
                if not chunk:
                    self.close(s, state, True)
            for key in list(self.sel.get_map().values()):
                s, state = key.fileobj, key.data
                if state["kind"] == "idle" or now < state["next"]:
                    continue
                if state["sent"] >= len(state["data"]):
                    if state["kind"] == "whole-request":
                        continue  # waits for its reply and the close
                    state["sent"] = len(state["data"]) - 1  # keeps trickling
                step = 1
                if state["kind"] == "whole-request":
                    step = len(state["data"])
                elif state["kind"] == "trickle-body" and state["sent"] < state["head"]:
                    step = state["head"] - state["sent"]
                try:
                    state["sent"] += s.send(state["data"][state["sent"]:state["sent"] + step])
                except BlockingIOError:
                    pass
                except OSError:
                    self.close(s, state, True)
                    continue
                state["next"] = now + (0.1 if state["kind"] == "whole-request" else 0.2)
        for key in list(self.sel.get_map().values()):
            self.sel.unregister(key.fileobj)
            key.fileobj.close()


# ----- after the run -----------------------------------------------------------------------

def check_data(data_dir):
    """What the run left: [(check, problem)] and a few counts."""
    problems, counts = [], {}
    db = sqlite3.connect(f"file:{data_dir / 'veldra.db'}?mode=ro", uri=True)
    integrity = db.execute("PRAGMA integrity_check").fetchone()[0]
    if integrity != "ok":
        problems.append(("integrity", integrity))
    docs = {r[0]: r for r in db.execute(
        "SELECT id, original_path, clean_path, status FROM documents")}
    counts["documents"] = len(docs)
    for table in ("redactions", "entities", "document_pages"):
        n = db.execute(f"SELECT count(*) FROM {table} WHERE document_id NOT IN "
                       "(SELECT id FROM documents)").fetchone()[0]
        counts[f"{table} rows"] = db.execute(f"SELECT count(*) FROM {table}").fetchone()[0]
        if n:
            problems.append(("orphan rows", f"{n} in {table}"))
    # The audit log keeps what happened to documents since deleted; counted, not judged.
    counts["audit entries of deleted documents"] = db.execute(
        "SELECT count(*) FROM audit_log WHERE document_id IS NOT NULL AND document_id NOT IN "
        "(SELECT id FROM documents)").fetchone()[0]
    counts["documents by status"] = dict(collections.Counter(r[3] for r in docs.values()))
    db.close()

    def owner_missing(owner, path):
        if owner not in docs:
            problems.append(("orphan file", str(path.relative_to(data_dir))))

    for p in sorted((data_dir / "documents").glob("*")):
        owner_missing(p.name.split(".", 1)[0], p)
    for p in sorted((data_dir / "text").glob("*")):
        owner_missing(p.name.rsplit("_", 1)[0], p)
    for folder in ("clean", "model"):
        for p in sorted((data_dir / folder).glob("*")):
            owner_missing(p.name, p)
            for inner in sorted(p.glob(".*")) if p.is_dir() else []:
                problems.append(("unfinished file", str(inner.relative_to(data_dir))))
    for p in sorted(data_dir.iterdir()):
        if p.name not in ("veldra.db", "veldra.db-wal", "veldra.db-shm", "documents", "text",
                          "clean", "model"):
            problems.append(("stray file", str(p.relative_to(data_dir))))
    for doc_id, original, clean, status in docs.values():
        if not os.path.exists(original):
            problems.append(("lost file", f"original of {doc_id}"))
        if status == "complete" and not (clean and os.path.exists(clean)):
            problems.append(("lost file", f"clean copy of complete {doc_id}"))
    return problems, counts


def percentiles(xs):
    if not xs:
        return "-"
    xs = sorted(xs)
    pick = lambda q: xs[min(len(xs) - 1, int(q * len(xs)))] * 1000
    return (f"n={len(xs):4d}  p50 {pick(0.50):7.1f}  p90 {pick(0.90):7.1f}  "
            f"p99 {pick(0.99):7.1f}  max {xs[-1] * 1000:7.1f} ms")


def peak_rss_mib(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1]) / 1024
    except OSError:
        pass
    return None


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--veldra", default="build/veldra")
    ap.add_argument("--commands", type=int, default=1000)
    ap.add_argument("--clients", type=int, default=16)
    ap.add_argument("--strangers", type=int, default=100)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--reconnect-after", type=float, default=0.05,
                    help="seconds before a stranger whose socket was closed connects again")
    ap.add_argument("--warm-up", type=float, default=2,
                    help="seconds the strangers work on the server before the second half")
    ap.add_argument("--time-limit", type=float, default=600, help="seconds for the whole run")
    ap.add_argument("--keep", help="keep the data directory here")
    args = ap.parse_args()

    work = tempfile.mkdtemp(prefix="veldra-load-")
    xdg = os.path.join(work, "xdg")
    data_dir = __import__("pathlib").Path(xdg) / APP_ID
    env = dict(os.environ, XDG_DATA_HOME=xdg)
    started = time.monotonic()
    deadline = started + args.time_limit
    server = subprocess.Popen([os.path.realpath(args.veldra), "serve", "--port", "0"], env=env,
                              stdout=subprocess.PIPE, stderr=open(os.path.join(work, "stderr"), "w"),
                              text=True)
    failures = []
    try:
        sel = selectors.DefaultSelector()
        sel.register(server.stdout, selectors.EVENT_READ)
        line = ""
        if sel.select(timeout=30):
            line = server.stdout.readline()
        m = re.search(r"http://127\.0\.0\.1:(\d+)/\?token=(\S+)", line)
        if not m:
            sys.exit(f"no address from veldra serve: {line!r}")
        port, token = int(m.group(1)), m.group(2)
        threading.Thread(target=server.stdout.read, daemon=True).start()

        pool, results = Pool(), Results()
        strangers = Strangers(port, args.strangers, args.reconnect_after)
        timings = {}
        halves = [("alone", args.commands // 2),
                  (f"beside {args.strangers} strangers", args.commands - args.commands // 2)]
        for phase, (name, n) in enumerate(halves):
            if phase == 1 and args.strangers:
                strangers.start()
                strangers.connected.wait()
                time.sleep(args.warm_up)  # the server is busy with them before the clients start
            budget = Budget(n)
            clients = [Client(i, port, token, pool, results, budget, phase,
                              args.seed * 2 + phase, deadline) for i in range(args.clients)]
            t0 = time.monotonic()
            for c in clients:
                c.start()
            for c in clients:
                c.join(max(0.0, deadline - time.monotonic()))
            timings[name] = time.monotonic() - t0
            if budget.left > 0 or any(c.is_alive() for c in clients):
                failures.append(f"time limit of {args.time_limit:.0f} s reached in phase {name!r}")
                break
        strangers.stop.set()
        if strangers.is_alive():
            strangers.join(5)
        total = time.monotonic() - started
        rss = peak_rss_mib(server.pid)
    finally:
        stop_started = time.monotonic()
        server.send_signal(signal.SIGTERM)
        try:
            server.wait(10)
        except subprocess.TimeoutExpired:
            failures.append("the server did not stop within 10 s of SIGTERM")
            server.kill()
            server.wait()
        stop_seconds = time.monotonic() - stop_started

    print(f"veldra serve: {args.clients} clients, {len(results.samples)} commands "
          f"({args.commands} asked), seed {args.seed}")
    print(f"total {total:.1f} s; " + "; ".join(f"{k}: {v:.1f} s" for k, v in timings.items())
          + f"; stopped {stop_seconds:.2f} s after SIGTERM"
          + (f"; peak RSS {rss:.0f} MiB" if rss else ""))
    print("\nreplies by command and status:")
    by_command = collections.defaultdict(dict)
    for (command, status), n in sorted(results.codes.items(), key=lambda x: (x[0][0], str(x[0][1]))):
        by_command[command][status] = n
    for command, statuses in sorted(by_command.items()):
        print(f"  {command:24s} " + "  ".join(f"{s}: {n}" for s, n in statuses.items()))
    if results.refusals:
        print("\nrefusals (4xx) by message:")
        for (command, status, message), n in results.refusals.most_common(20):
            print(f"  {n:4d}  {command} {status}: {message}")
    print("\nlatency of the clients (all with the secret):")
    for phase, (name, _) in enumerate(halves):
        quick = [s for p, c, st, s in results.samples if p == phase and c not in LONG]
        long = [s for p, c, st, s in results.samples if p == phase and c in LONG]
        print(f"  {name}:")
        print(f"    quick commands  {percentiles(quick)}")
        print(f"    long commands   {percentiles(long)}   (upload, scan, export)")
    if args.strangers:
        lived = statistics.median(strangers.lifetimes) if strangers.lifetimes else float("nan")
        print(f"\nstrangers: {strangers.opened} connections opened, {strangers.closed_by_server} "
              f"closed by the server (median life {lived:.1f} s), replies "
              f"{dict(strangers.replies) or 'none'}")
        if any(code != 403 for code in strangers.replies):
            failures.append(f"a stranger got a reply other than 403: {dict(strangers.replies)}")

    problems, counts = check_data(data_dir)
    print("\nafter the run:", json.dumps(counts))
    for check, what in problems[:40]:
        print(f"  {check}: {what}")
    if len(problems) > 40:
        print(f"  … and {len(problems) - 40} more")
    failures += [f"{check}: {what}" for check, what in problems]
    failures += results.faults
    if args.keep:
        shutil.copytree(work, args.keep, dirs_exist_ok=True)
    shutil.rmtree(work, ignore_errors=True)
    if failures:
        print(f"\nFAILED: {len(failures)} problems; first ones:")
        for f in failures[:20]:
            print(f"  {f}")
        return 1
    print("\nok: every reply 200 or a clear 4xx, database whole, nothing orphaned")
    return 0


if __name__ == "__main__":
    sys.exit(main())
