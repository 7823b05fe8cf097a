#!/usr/bin/python3
"""Runs `veldra detect` over a large, varied set of pages and writes every result to one file,
so a change meant only to make detection faster can be checked to change no finding:

    /usr/bin/python3 bench/detect_snapshot.py --veldra build/veldra > before.txt
    ... change, rebuild ...
    /usr/bin/python3 bench/detect_snapshot.py --veldra build/veldra > after.txt
    cmp before.txt after.txt

The pages: the labelled corpus (three seeds), the benchmark's contract pages, every string
literal of the detection tests, shuffled splices of all of these with characters that sit at
the edges of the expressions' classes (accented capitals, dashes, non-breaking and other
Unicode spaces, combining marks, line breaks), strings of identifier-like tokens, and the
sample documents under ../shared/fixtures/real when present. Everything is seeded: the same
build gives the same file byte for byte. The test sources are part of the input, so compare
two builds on the same test tree.
"""

import argparse
import json
import random
import re
import subprocess
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent
sys.path.insert(0, str(HERE / "corpus"))

import generate  # noqa: E402


def corpus_pages():
    pages = []
    for seed in (1, 2, 3):
        for doc in generate.corpus(seed, 150):
            pages.extend(doc["pages"])
    return pages


def english_clause(n):
    return (
        f"This Agreement is entered into on March {n % 28 + 1}rd, 2024 between Acme "
        f"{chr(ord('A') + n % 26)} Holdings LLC and John Smith{chr(ord('a') + n % 26)}, Manager – "
        f"resident of the State of Delaware. Payment of ${n % 9 + 1},234.56 shall be made to "
        f"account DE8937040044053201{n % 10000:04d} or by card 4111111111111111. Contact: "
        f"jane.doe{n}@example.com or 555-123-{n % 10000:04d}. The parties agree – subject to "
        "Section 4.2 and the “Confidential Information” schedule – that the obligations herein "
        "survive termination; notwithstanding the foregoing, either party may disclose "
        "information as required by applicable law, regulation or court order. ")


def portuguese_clause(n):
    return (
        f"Pelo presente instrumento, a CONTRATANTE, representada por seu sócio João "
        f"Pereira{chr(ord('a') + n % 26)}, inscrita no CNPJ 12.345.678/{n % 10000:04d}-95, com "
        f"sede na Rua Augusta, {100 + n}, São Paulo, CEP 01305-{n % 1000:03d}, e a CONTRATADA, "
        f"Maria da Silva – {n % 90 + 10}%, CPF 123.456.{n % 1000:03d}-09, ajustam a prestação dos "
        "serviços descritos na cláusula primeira, mediante pagamento de R$ 1.500,00 até "
        "05/12/2024. As partes elegem o foro da comarca da capital, com renúncia a qualquer "
        "outro, por mais privilegiado que seja, e declaram ciência das obrigações previstas na "
        "legislação aplicável à proteção de dados pessoais. ")


def bench_pages():
    pages = []
    for seed in range(0, 40, 3):
        for english, portuguese in ((True, False), (False, True), (True, True)):
            out, n = "", seed
            while len(out.encode()) < 6000:
                if english:
                    out += english_clause(n)
                if portuguese and len(out.encode()) < 6000:
                    out += portuguese_clause(n)
                n += 1
            pages.append(out)
    return pages


LITERAL = re.compile(r'R"re\((.*?)\)re"|R"\((.*?)\)"|"((?:[^"\\\n]|\\.)*)"', re.S)


def unescape(s):
    try:
        return s.encode("latin-1", "backslashreplace").decode("unicode_escape").encode(
            "latin-1").decode("utf-8")
    except (UnicodeDecodeError, UnicodeEncodeError):
        return s


def test_literals():
    out = []
    for path in sorted((ROOT / "tests").glob("**/*.cpp")):
        if path.parent.name not in ("pipeline", "detection", "app", "commands"):
            continue
        for m in LITERAL.finditer(path.read_text(encoding="utf-8")):
            raw = m.group(1) or m.group(2)
            text = raw if raw is not None else unescape(m.group(3) or "")
            if len(text) >= 3:
                out.append(text)
    return out


EDGES = ["\n", "\r\n", " ", "  ", "\t", "\u00a0", "\u2009", "\u3000", "\u2028", "–", "—", "-",
         "À", "Ú", "Ý", "×", "÷", "ÿ", "é", "É", "ç", "º", "°", "ª", "\u0301", "_", "·", "’",
         "'", "\"", "“", "”", ":", ";", ",", ".", "/", "%", "$", "R$", "€", "@", "#", "(", ")",
         "٣", "１", "𝟙", "🙂", "Ⅻ", "ǅ"]

TOKENS = ["R$", "US$", "USD", "EUR", "BRL", "GBP", "$", "1", "12", "123", "1234", "12345",
          "123456789", "4111111111111111", "5500 0000 0000 0004", "DE89", "BR97", "PT50",
          "GB29NWBK60161331926819", "+55", "+1", "+351", "(11)", "98765-4321", "555-123-4567",
          "1-800-555-0199", "123.456.789-09", "12.345.678/0001-95", "01305-100", "12-3456789",
          "123-45-6789", "12 345 67890", "192.168.0.1", "256.1.1.1", "http://", "https://",
          "www.", "a@b.co", "x.y@example.com", "/path?q=1", "March", "May", "3rd,", "2024",
          "05/12/2024", "1/2/24", "Rua", "Avenida", "Av.", "nº", "n°", "Praça", "Inc.", "LLC",
          "Ltda.", "S.A.", "S/A", "Co.", "ME", "of", "by", "and", "é", "representada", "por",
          "pelo", "seu", "sócio", "Manager", "Director,", "–", "—", "%", "50%", "12.5%",
          "John", "Smith", "Maria", "da", "Silva", "dos", "Santos", "van", "Dijk", "José",
          "ÁLVARO", "Ângela", "The", "Company", "Agreement", "Effective", "Date", "São", "Paulo",
          "Tenant:", "Attn:", "Mr.", "Dra.", "Grant", "O'Brien", "Allen-Nguyen", "McAllister",
          "\n", "\n\n", ",", ".", ";", ":", "(", ")", "\"", "“", "”", "’"]


def splices(rng, sources, count):
    out = []
    for _ in range(count):
        parts = []
        for _ in range(rng.randint(2, 12)):
            src = rng.choice(sources)
            a = rng.randrange(len(src))
            parts.append(src[a:a + rng.randint(1, 400)])
            if rng.random() < 0.7:
                parts.append(rng.choice(EDGES) * rng.randint(1, 2))
        out.append("".join(parts))
    return out


def token_strings(rng, count):
    out = []
    for _ in range(count):
        words = [rng.choice(TOKENS) for _ in range(rng.randint(3, 40))]
        seps = [rng.choice([" ", " ", " ", "", "\n", ", ", "\u00a0", "-", "."]) for _ in words]
        out.append("".join(w + s for w, s in zip(words, seps)))
    return out


def run(veldra, pages, out):
    payload = "".join(json.dumps({"pages": [p]}, ensure_ascii=False) + "\n" for p in pages)
    result = subprocess.run([veldra, "detect"], input=payload.encode(), stdout=subprocess.PIPE,
                            check=True)
    out.write(result.stdout)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--veldra", default=str(ROOT / "build" / "veldra"))
    parser.add_argument("--fixtures", default=str(ROOT.parent / "shared" / "fixtures" / "real"))
    args = parser.parse_args()
    rng = random.Random(20240615)
    corpus = corpus_pages()
    benches = bench_pages()
    literals = test_literals()
    sources = corpus + benches + literals
    pages = (corpus + benches + literals + splices(rng, sources, 4000) +
             token_strings(rng, 4000))
    out = sys.stdout.buffer
    run(args.veldra, pages, out)
    fixtures = sorted(Path(args.fixtures).glob("*/*")) if Path(args.fixtures).is_dir() else []
    for path in fixtures:
        if path.suffix.lower() not in (".pdf", ".docx"):
            continue
        result = subprocess.run([args.veldra, "detect", str(path)], stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL)
        out.write(f"{path.name} exit {result.returncode}\n".encode())
        out.write(result.stdout)


if __name__ == "__main__":
    main()
