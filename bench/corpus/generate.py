#!/usr/bin/python3
"""Writes a labelled corpus of fictional contract pages as JSON lines.

Each line is one document: {"id", "locale", "kind", "pages": [text, ...],
"labels": [[{"category", "start", "end", "text"}, ...] per page]}, offsets in UTF-8 bytes of
the page text. Documents are LLC agreements, NDAs, leases, service contracts, intake forms,
invoices and settlements in English (US), Brazilian Portuguese and European Portuguese, built
from clause templates whose slots are filled with fictional values (identifiers carry valid
check digits). A slot written {kind:tag} repeats the same value wherever the tag recurs in a
document, as a party's name does; {kind} draws a fresh value. The same seed gives the same
corpus byte for byte.

    /usr/bin/python3 bench/corpus/generate.py [--seed N] [--docs N] > corpus.jsonl
"""

import argparse
import json
import random
import re
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import identifiers as ids  # noqa: E402
import templates  # noqa: E402
import values as v  # noqa: E402

# kind -> (category or None for unlabelled text, maker(rng, locale))
SLOTS = {
    "name": ("PersonName", v.person),
    # The person of the same tag, by surname alone or in capitals (signature blocks).
    "surname": ("PersonName", None),
    "nameup": ("PersonName", None),
    "title": (None, v.title),
    "company": ("CompanyName", v.company),
    "addr": ("Address", v.address),
    "email": ("Email", lambda r, l: v.email(r)),
    "phone": ("PhoneNumber", v.phone),
    "intlphone": ("PhoneNumber", lambda r, l: v.phone(r, l, international=True)),
    "url": ("Url", lambda r, l: v.url(r)),
    "ip": ("IpAddress", lambda r, l: v.ip(r)),
    "date": ("Date", v.date),
    "esdate": ("Date", lambda r, l: v.date(r, "es")),
    "dob": ("DateOfBirth", v.date),
    "ts": ("Date", lambda r, l: v.timestamp(r)),
    "amount": ("MonetaryAmount", v.amount),
    "words": ("MonetaryAmount", v.amount_words),
    "card": ("CreditCard", lambda r, l: ids.card(r)),
    "iban": ("IBAN", lambda r, l: ids.iban(r)),
    "ibanpt": ("IBAN", lambda r, l: ids.iban(r, "PT")),
    "ibanbr": ("IBAN", lambda r, l: ids.iban(r, "BR")),
    "nib": ("BankAccount", lambda r, l: ids.nib(r)),
    "aba": ("BankAccount", lambda r, l: ids.aba_routing(r)),
    "acct": ("BankAccount", lambda r, l: ids.digits(r, r.randint(8, 12))),
    "agencia": ("BankAccount", lambda r, l: ids.agencia(r)),
    "conta": ("BankAccount", lambda r, l: ids.conta(r)),
    "ssn": ("SocialSecurityNumber", lambda r, l: ids.ssn(r)),
    "ein": ("TaxId", lambda r, l: ids.ein(r)),
    "itin": ("TaxId", lambda r, l: ids.itin(r)),
    "mbi": ("MedicalRecordNumber", lambda r, l: ids.mbi(r)),
    "dl": ("DriversLicense", lambda r, l: ids.drivers_license_us(r)),
    "passport": ("PassportNumber", lambda r, l: ids.passport(r, "us" if l == "en" else l)),
    "cpf": ("NationalId", lambda r, l: ids.cpf(r)),
    "rg": ("NationalId", lambda r, l: ids.rg_sp(r)),
    "cnh": ("DriversLicense", lambda r, l: ids.cnh(r)),
    "cns": ("NationalId", lambda r, l: ids.cns(r)),
    "pis": ("SocialSecurityNumber", lambda r, l: ids.pis(r)),
    "titulo": ("NationalId", lambda r, l: ids.titulo_eleitor(r)),
    "cnpj": ("TaxId", lambda r, l: ids.cnpj_numeric(r)),
    "cnpja": ("TaxId", lambda r, l: ids.cnpj_alphanumeric(r)),
    "cep": ("Address", lambda r, l: ids.cep(r, dash=r.random() < 0.6)),
    "nif": ("TaxId", lambda r, l: ids.nif(r)),
    "nipc": ("TaxId", lambda r, l: ids.nipc(r)),
    "cc": ("NationalId", lambda r, l: ids.cartao_cidadao(r)),
    "niss": ("SocialSecurityNumber", lambda r, l: ids.niss(r)),
    "docket": ("CourtFileNumber", lambda r, l: ids.federal_docket(r)),
    "statecase": ("CourtFileNumber", lambda r, l: ids.state_case(r)),
    "cnj": ("CourtFileNumber", lambda r, l: ids.cnj(r)),
    "caseref": ("CaseNumber", lambda r, l: ids.reference(r, ["CLM", "POL", "MAT", "PRT", "SIN", "AP"])),
    "mrn": ("MedicalRecordNumber", lambda r, l: ids.reference(r, ["MRN", "PT", "H"])),
    "clientid": ("ClientId", lambda r, l: ids.reference(r, ["CL", "C", "CUST", "CLI"])),
    "platebr": ("LicensePlate", lambda r, l: ids.plate_br(r)),
    "platept": ("LicensePlate", lambda r, l: ids.plate_pt(r)),
    "plateus": ("LicensePlate", lambda r, l: ids.plate_us(r)),
    # Unlabelled look-alikes: numbers a contract carries that are nobody's personal data.
    "clause": (None, lambda r, l: ".".join(str(r.randint(1, 14)) for _ in range(r.randint(2, 3)))),
    "year": (None, lambda r, l: str(r.randint(1990, 2030))),
    "pct": (None, lambda r, l: f"{r.randint(1, 60)}{r.choice(['', '.5'])}%"),
    "count": (None, lambda r, l: str(r.choice([5, 10, 15, 30, 45, 60, 90, 120, 180]))),
    "article": (None, lambda r, l: f"{r.randint(100, 2046)}"),
    "sku": (None, lambda r, l: f"{ids.digits(r, 4)}-{ids.digits(r, 4)}-{ids.digits(r, 2)}"),
    "qty": (None, lambda r, l: f"{r.randint(1, 250):,}".replace(",", "." if l != "en" else ",")),
    "price": (None, lambda r, l: f"{r.randint(1, 999)}.{r.randint(0, 99):02d}" if l == "en" else f"{r.randint(1, 999)},{r.randint(0, 99):02d}"),
}

SLOT = re.compile(r"\{(\w+)(?::(\w+))?\}")


class Page:
    def __init__(self):
        self.parts, self.size, self.labels = [], 0, []

    def add(self, text, category=None):
        raw = text.encode()
        if category:
            self.labels.append({"category": category, "start": self.size,
                                "end": self.size + len(raw), "text": text})
        self.parts.append(text)
        self.size += len(raw)

    def text(self):
        return "".join(self.parts)


class Document:
    # Kinds whose value is a figure and the same sum in words, written "first (second)".
    PAIRED = ("pair",)
    SLOTS = SLOTS

    def __init__(self, rng, locale):
        self.rng, self.locale, self.fixed = rng, locale, {}

    def value(self, kind, tag):
        if kind == "pair":  # a figure followed by the same figure in words
            key = ("pair", tag)
            if tag is None or key not in self.fixed:
                self.fixed[key] = v.amount_with_words(self.rng, self.locale)
            return self.fixed[key]
        if kind in ("surname", "nameup"):
            full = self.value("name", tag)
            return full.upper() if kind == "nameup" else v.surname(full)
        if tag is not None and (kind, tag) in self.fixed:
            return self.fixed[(kind, tag)]
        text = self.SLOTS[kind][1](self.rng, self.locale)
        if tag is not None:
            self.fixed[(kind, tag)] = text
        return text

    def fill(self, page, template):
        pos = 0
        for m in SLOT.finditer(template):
            page.add(template[pos:m.start()])
            kind, tag = m.group(1), m.group(2)
            if kind in self.PAIRED:
                figure, words = self.value(kind, tag)
                page.add(figure, "MonetaryAmount")
                page.add(" (")
                page.add(words, "MonetaryAmount")
                page.add(")")
            else:
                page.add(self.value(kind, tag), self.SLOTS[kind][0])
            pos = m.end()
        page.add(template[pos:])


def paginate(doc, paragraphs, budget=(1800, 3600), breaks=("\n", "\n", " ", "\n\n")):
    """The paragraphs filled in order onto pages of about `budget` bytes, and their labels."""
    rng = doc.rng
    pages, page = [], Page()
    size = rng.randint(*budget)
    for paragraph in paragraphs:
        if page.size > size:
            pages.append(page)
            page, size = Page(), rng.randint(*budget)
        doc.fill(page, paragraph)
        page.add(rng.choice(breaks))
    pages.append(page)
    return {"pages": [p.text() for p in pages], "labels": [p.labels for p in pages]}


def build(rng, index):
    locale = rng.choice(["en", "en", "br", "pt"])
    kind = rng.choice(sorted(templates.KINDS))
    doc = Document(rng, locale)
    paragraphs = templates.document(rng, locale, kind)
    return {"id": f"doc-{index:04d}", "locale": locale, "kind": kind, **paginate(doc, paragraphs)}


def corpus(seed=1, docs=400):
    rng = random.Random(seed)
    return [build(rng, i) for i in range(docs)]


def write(corpus_of, doc, default_docs):
    """The command line of a corpus script: --seed and --docs, one JSON line per document."""
    ap = argparse.ArgumentParser(description=doc, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--docs", type=int, default=default_docs)
    args = ap.parse_args()
    for d in corpus_of(args.seed, args.docs):
        sys.stdout.write(json.dumps(d, ensure_ascii=False) + "\n")


if __name__ == "__main__":
    write(corpus, __doc__, 400)
