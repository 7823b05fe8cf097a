#!/usr/bin/python3
"""Scores `veldra detect` on the labelled corpus and prints a table per category.

    /usr/bin/python3 bench/corpus/score.py [--veldra build/veldra] [--corpus FILE]
                                           [--seed N] [--docs N] [--misses CATEGORY] [--stray]
                                           [--without-layer NAME] [--style ours|realistic]

Without --corpus the corpus is generated in memory, the same text as the generator writes:
generate.py's by default, realistic.py's with --style realistic.

caught      labelled strings (one per document, category and text) whose every occurrence is
            covered by findings, each letter and digit of it (separators may stay), whatever
            category the findings carry; "right cat." additionally asks that a finding of the label's
            category touch every occurrence.
inside      of the characters the findings cover, the share that lies inside some label; a
            finding row is the category the detector gave.
--without-layer NAME  drops that layer's findings before scoring: as layers only add to
            what earlier ones found, this is the table of the layers before it.
--misses C  lists missed strings of category C (or "all"); --stray lists finding texts that
            cover characters outside every label, most frequent first.
"""

import argparse
import collections
import json
import subprocess
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))


def char_index(text):
    """Byte offset -> number of characters before it, for every character boundary."""
    index, count, pos = {}, 0, 0
    for ch in text:
        index[pos] = count
        pos += len(ch.encode())
        count += 1
    index[pos] = count
    return index


def informative(text, start):
    """Byte offsets of the letters and digits of a label that starts at `start`."""
    pos = start
    for ch in text:
        if ch.isalnum():
            yield pos
        pos += len(ch.encode())


def run_detect(veldra, docs):
    payload = "".join(json.dumps({"pages": d["pages"]}, ensure_ascii=False) + "\n" for d in docs)
    out = subprocess.run([veldra, "detect"], input=payload.encode(), stdout=subprocess.PIPE, check=True)
    lines = out.stdout.decode().splitlines()
    if len(lines) != len(docs):
        sys.exit(f"expected {len(docs)} output lines, got {len(lines)}")
    return [json.loads(line)["pages"] for line in lines]


def score(docs, results):
    labelled = collections.defaultdict(lambda: [0, 0, 0])  # category -> strings, caught, right
    predicted = collections.defaultdict(lambda: [0, 0])  # category -> chars, chars inside
    misses = collections.defaultdict(list)
    stray = collections.Counter()
    for doc, pages in zip(docs, results):
        strings = {}  # (category, text) -> [all covered, all right]
        for text, labels, found in zip(doc["pages"], doc["labels"], pages):
            chars = char_index(text)
            raw = text.encode()
            covered = bytearray(len(raw))
            by_category = collections.defaultdict(bytearray)
            for f in found:
                covered[f["start"]:f["end"]] = b"\1" * (f["end"] - f["start"])
            inside = bytearray(len(raw))
            for lab in labels:
                inside[lab["start"]:lab["end"]] = b"\1" * (lab["end"] - lab["start"])
            for lab in labels:
                whole = all(covered[b] for b in informative(lab["text"], lab["start"]))
                right = whole and any(f["category"] == lab["category"] and f["start"] < lab["end"]
                                      and lab["start"] < f["end"] for f in found)
                key = (lab["category"], lab["text"])
                state = strings.setdefault(key, [True, True])
                state[0] &= whole
                state[1] &= right
            for f in found:
                n = chars[f["end"]] - chars[f["start"]]
                ins = sum(1 for i in range(f["start"], f["end"])
                          if inside[i] and (raw[i] & 0xC0) != 0x80)
                predicted[f["category"]][0] += n
                predicted[f["category"]][1] += ins
                if ins < n:
                    stray[(f["category"], f["text"])] += 1
        for (category, text), (whole, right) in strings.items():
            row = labelled[category]
            row[0] += 1
            row[1] += whole
            row[2] += right
            if not whole:
                misses[category].append((doc["id"], text))
    return labelled, predicted, misses, stray


def pct(a, b):
    return f"{100.0 * a / b:6.1f}" if b else "     -"


def table(labelled, predicted):
    lines = [f"{'category':22} {'strings':>8} {'caught%':>8} {'right cat.%':>12} {'pred chars':>11} {'inside%':>8}",
             "-" * 74]
    def row(name, l, p):
        return f"{name:22} {l[0]:8d} {pct(l[1], l[0]):>8} {pct(l[2], l[0]):>12} {p[0]:11d} {pct(p[1], p[0]):>8}"

    def total(cats):
        l = [sum(labelled.get(c, [0, 0, 0])[i] for c in cats) for i in range(3)]
        p = [sum(predicted.get(c, [0, 0])[i] for c in cats) for i in range(2)]
        return l, p

    cats = sorted(set(labelled) | set(predicted))
    for cat in cats:
        lines.append(row(cat, labelled.get(cat, [0, 0, 0]), predicted.get(cat, [0, 0])))
    lines.append("-" * 74)
    lines.append(row("overall", *total(cats)))
    lines.append(row("overall but names", *total([c for c in cats if c != "PersonName"])))
    return "\n".join(lines)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--veldra", default=str(HERE.parent.parent / "build" / "veldra"))
    ap.add_argument("--corpus")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--docs", type=int, default=400)
    ap.add_argument("--misses")
    ap.add_argument("--stray", action="store_true")
    ap.add_argument("--without-layer")
    ap.add_argument("--style", choices=["ours", "realistic"], default="ours")
    args = ap.parse_args()
    if args.corpus:
        docs = [json.loads(line) for line in open(args.corpus, encoding="utf-8")]
    elif args.style == "realistic":
        import realistic
        docs = realistic.corpus(args.seed, args.docs)
    else:
        import generate
        docs = generate.corpus(args.seed, args.docs)
    results = run_detect(args.veldra, docs)
    if args.without_layer:
        results = [[[f for f in page if f["layer"] != args.without_layer] for page in pages]
                   for pages in results]
    labelled, predicted, misses, stray = score(docs, results)
    pages = sum(len(d["pages"]) for d in docs)
    print(f"{len(docs)} documents, {pages} pages")
    print(table(labelled, predicted))
    if args.misses:
        for cat, items in sorted(misses.items()):
            if args.misses in ("all", cat):
                for doc_id, text in items:
                    print(f"miss {cat:20} {doc_id}  {text!r}")
    if args.stray:
        for (cat, text), n in stray.most_common(80):
            print(f"stray {cat:20} x{n:<3} {text!r}")


if __name__ == "__main__":
    main()
