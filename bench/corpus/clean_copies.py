#!/usr/bin/python3
"""Measures clean copies end to end on generated contracts that carry labels.

Writes the labelled corpus (generate.py, same seed, same text) as PDF files (Helvetica, not
embedded, 10 pt, lines wrapped at 90 characters, so labelled values also break over lines)
and as DOCX files, runs `veldra redact --all` over them in a fresh data folder, and reads the
originals and the clean copies back as text (pdftotext; the DOCX's XML parts):

kept        of the words outside every label in the original, the share still readable in
            the clean copy (each occurrence counted once);
readable    of the labelled values, the share still readable in the clean copy (every
            approved finding is removed; what stays is what detection missed);
size        total size of the clean copies over the originals';
pages/s     pages cleaned per second by `veldra redact`, wall clock.

    /usr/bin/python3 bench/corpus/clean_copies.py [--veldra build/veldra] [--seed N]
                                                  [--docs N] [--jobs N] [--keep DIR]
"""

import argparse
import collections
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))

import generate  # noqa: E402

WORD = re.compile(r"\w+", re.UNICODE)


def pdf_string(line):
    data = line.encode("cp1252", "replace")
    out = bytearray(b"(")
    for b in data:
        if b in b"()\\":
            out += b"\\"
        out.append(b)
    return bytes(out + b")")


def wrap(text, width=90):
    lines = []
    for paragraph in text.split("\n"):
        line = ""
        for word in paragraph.split(" "):
            if line and len(line) + 1 + len(word) > width:
                lines.append(line)
                line = word
            else:
                line = f"{line} {word}" if line else word
        lines.append(line)
    return lines


def write_pdf(pages, path):
    """A plain PDF: one page per page text, 46 lines a page (long pages continue)."""
    page_lines = []
    for text in pages:
        lines = wrap(text)
        for start in range(0, max(len(lines), 1), 46):
            page_lines.append(lines[start:start + 46])
    objects = []
    kids = []
    font = 3
    objects.append(None)  # 1: catalog
    objects.append(None)  # 2: pages
    objects.append(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>")
    for lines in page_lines:
        content = b"".join(
            b"BT /F1 10 Tf 56 %d Td " % (760 - 15 * i) + pdf_string(l) + b" Tj ET\n"
            for i, l in enumerate(lines))
        objects.append(b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream")
        content_num = len(objects)
        objects.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] "
                       b"/Resources << /Font << /F1 %d 0 R >> >> /Contents %d 0 R >>" % (font, content_num))
        kids.append(len(objects))
    objects[0] = b"<< /Type /Catalog /Pages 2 0 R >>"
    objects[1] = b"<< /Type /Pages /Count %d /Kids [%s] >>" % (
        len(kids), b" ".join(b"%d 0 R" % k for k in kids))
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for i, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % i + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for off in offsets:
        out += b"%010d 00000 n \n" % off
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    path.write_bytes(bytes(out))


def xml_escape(s):
    return s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def write_docx(pages, path):
    body = "".join(
        f'<w:p><w:r><w:t xml:space="preserve">{xml_escape(line)}</w:t></w:r></w:p>'
        for text in pages for line in text.split("\n"))
    document = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
                '<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">'
                f"<w:body>{body}</w:body></w:document>")
    types = ('<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/'
             'package/2006/content-types"><Default Extension="xml" ContentType="application/xml"/>'
             '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-'
             'officedocument.wordprocessingml.document.main+xml"/></Types>')
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", types)
        z.writestr("word/document.xml", document)


def read_text(path):
    if path.suffix == ".pdf":
        return subprocess.run(["pdftotext", str(path), "-"], capture_output=True, text=True).stdout
    with zipfile.ZipFile(path) as z:
        xml = z.read("word/document.xml").decode()
    return re.sub(r"<[^>]+>", " ", xml).replace("&amp;", "&").replace("&lt;", "<").replace("&gt;", ">")


def squash(text):
    return re.sub(r"[\s\-\u00ad]+", "", text).lower()


def outside_words(doc):
    """The words of the document that lie outside every label."""
    words = collections.Counter()
    for text, labels in zip(doc["pages"], doc["labels"]):
        raw = text.encode()
        spans = sorted((l["start"], l["end"]) for l in labels)
        masked = bytearray(raw)
        for s, e in spans:
            masked[s:e] = b" " * (e - s)
        for w in WORD.findall(masked.decode("utf-8", "replace")):
            words[w] += 1
    return words


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--veldra", default=str(HERE.parents[1] / "build" / "veldra"))
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--docs", type=int, default=40)
    ap.add_argument("--jobs", type=int, default=os.cpu_count())
    ap.add_argument("--keep", help="keep the files in this folder")
    args = ap.parse_args()

    work = Path(args.keep) if args.keep else Path(tempfile.mkdtemp(prefix="veldra-clean-"))
    shutil.rmtree(work, ignore_errors=True)
    inputs, out, data = work / "in", work / "out", work / "data"
    for d in (inputs, out, data):
        d.mkdir(parents=True)
    docs = {}
    for doc in generate.corpus(args.seed, args.docs):
        name = f"{doc['id']}"
        docs[name] = doc
        write_pdf(doc["pages"], inputs / f"{name}.pdf")
        write_docx(doc["pages"], inputs / f"{name}.docx")

    env = dict(os.environ, XDG_DATA_HOME=str(data))
    start = time.monotonic()
    run = subprocess.run([args.veldra, "redact", "--all", "--jobs", str(args.jobs), "--out", str(out),
                          str(inputs)], capture_output=True, text=True, env=env)
    seconds = time.monotonic() - start
    lines = [json.loads(l) for l in run.stdout.splitlines() if l.strip()]
    results = [l for l in lines if "file" in l]
    summary = next((l["summary"] for l in lines if "summary" in l), {})

    table = {}
    for kind in ("pdf", "docx"):
        kept = total_words = readable = labels = 0
        size_in = size_out = pages = failed = 0
        for r in results:
            src = Path(r["file"])
            if src.suffix != f".{kind}":
                continue
            if r["status"] != "cleaned":
                failed += 1
                continue
            doc = docs[src.stem]
            clean = Path(r["clean"])
            size_in += src.stat().st_size
            size_out += clean.stat().st_size
            pages += r.get("pages", 0)
            clean_text = read_text(clean)
            clean_words = collections.Counter(WORD.findall(clean_text))
            for w, n in outside_words(doc).items():
                total_words += n
                kept += min(n, clean_words[w])
            flat = squash(clean_text)
            seen = set()
            for page in doc["labels"]:
                for l in page:
                    key = (l["category"], l["text"])
                    if key in seen:
                        continue
                    seen.add(key)
                    labels += 1
                    readable += squash(l["text"]) in flat
        table[kind] = dict(files=sum(1 for r in results if Path(r["file"]).suffix == f".{kind}"),
                           failed=failed, kept=kept / max(total_words, 1),
                           readable=readable / max(labels, 1), labels=labels,
                           size=size_out / max(size_in, 1), pages=pages)

    print(f"corpus: seed {args.seed}, {args.docs} documents as PDF and DOCX; "
          f"veldra redact --all --jobs {args.jobs}: {seconds:.1f} s, exit {run.returncode}")
    print(f"{'':6} {'files':>6} {'failed':>6} {'kept':>8} {'readable':>9} {'size':>6}")
    for kind, t in table.items():
        print(f"{kind:6} {t['files']:>6} {t['failed']:>6} {t['kept']:>8.1%} {t['readable']:>9.1%} "
              f"{t['size']:>5.2f}x")
    total_pages = summary.get("pages", 0)
    print(f"pages cleaned: {total_pages} in {seconds:.1f} s = {total_pages / max(seconds, 1e-9):.1f} pages/s")
    if run.returncode not in (0, 1):
        sys.stderr.write(run.stderr)
        return 1
    if not args.keep:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
