"""Fictional identifiers that pass the check their real counterparts carry.

Every function takes a random.Random and returns the identifier as it would be printed in a
contract, in one of the forms people actually write it. Nothing here is real data: the
numbers are drawn at random and only made to satisfy the published check rules, so a detector
that validates them accepts them and one that checks nothing learns nothing from them.
"""

import string

DIGITS = string.digits
UPPER = string.ascii_uppercase


def digits(rng, n):
    return "".join(rng.choice(DIGITS) for _ in range(n))


def luhn_digit(payload):
    total = 0
    for i, ch in enumerate(reversed(payload)):
        d = int(ch)
        if i % 2 == 0:
            d *= 2
            if d > 9:
                d -= 9
        total += d
    return str((10 - total % 10) % 10)


def group(s, sizes, sep):
    out, i = [], 0
    for n in sizes:
        out.append(s[i:i + n])
        i += n
    return sep.join(out)


# ---- Payment cards ----------------------------------------------------------------------

def card(rng):
    kind = rng.choice(["visa", "visa", "mc", "mc2", "amex", "discover"])
    if kind == "visa":
        body = "4" + digits(rng, 14)
    elif kind == "mc":
        body = "5" + rng.choice("12345") + digits(rng, 13)
    elif kind == "mc2":
        body = "2" + rng.choice(["221", "300", "500", "720"]) + digits(rng, 11)
    elif kind == "discover":
        body = "6011" + digits(rng, 11)
    else:
        body = "3" + rng.choice("47") + digits(rng, 12)
    number = body + luhn_digit(body)
    if kind == "amex":
        return group(number, [4, 6, 5], rng.choice([" ", " ", "-", ""]))
    return group(number, [4, 4, 4, 4], rng.choice([" ", " ", "-", ""]))


# ---- IBAN --------------------------------------------------------------------------------

# Country: BBAN structure as (count, kind) with kind n = digits, a = capitals, c = either.
IBAN_FORMATS = {
    "AD": "4n4n12c", "AE": "3n16n", "AL": "8n16c", "AT": "5n11n", "AZ": "4a20c",
    "BA": "3n3n8n2n", "BE": "3n7n2n", "BG": "4a4n2n8c", "BH": "4a14c", "BR": "8n5n10n1a1c",
    "CH": "5n12c", "CR": "4n14n", "CY": "3n5n16c", "CZ": "4n6n10n", "DE": "8n10n",
    "DK": "4n9n1n", "DO": "4c20n", "EE": "2n2n11n1n", "ES": "4n4n1n1n10n", "FI": "3n11n",
    "FO": "4n9n1n", "FR": "5n5n11c2n", "GB": "4a6n8n", "GE": "2a16n", "GI": "4a15c",
    "GL": "4n9n1n", "GR": "3n4n16c", "GT": "4c20c", "HR": "7n10n", "HU": "3n4n1n15n1n",
    "IE": "4a6n8n", "IL": "3n3n13n", "IS": "4n2n6n10n", "IT": "1a5n5n12c", "JO": "4a4n18c",
    "KW": "4a22c", "KZ": "3n13c", "LB": "4n20c", "LI": "5n12c", "LT": "5n11n",
    "LU": "3n13c", "LV": "4a13c", "MC": "5n5n11c2n", "MD": "2c18c", "ME": "3n13n2n",
    "MK": "3n10c2n", "MR": "5n5n11n2n", "MT": "4a5n18c", "MU": "4a2n2n12n3n3a",
    "NL": "4a10n", "NO": "4n6n1n", "PK": "4a16c", "PL": "8n16n", "PS": "4a21c",
    "PT": "4n4n11n2n", "QA": "4a21c", "RO": "4a16c", "RS": "3n13n2n", "SA": "2n18c",
    "SE": "3n16n1n", "SI": "5n8n2n", "SK": "4n6n10n", "SM": "1a5n5n12c", "TN": "2n3n13n2n",
    "TR": "5n1n16c", "UA": "6n19c", "VG": "4a16n", "XK": "4n10n2n", "EG": "4n4n17n",
}


def _bban(rng, spec):
    out, num = [], ""
    for ch in spec:
        if ch.isdigit():
            num += ch
            continue
        pool = {"n": DIGITS, "a": UPPER, "c": DIGITS + UPPER}[ch]
        # Most alphanumeric account parts are digits in practice.
        if ch == "c":
            pool = DIGITS * 4 + UPPER
        out.append("".join(rng.choice(pool) for _ in range(int(num))))
        num = ""
    return "".join(out)


def mod97(s):
    value = 0
    for ch in s:
        value = (value * (100 if ch.isalpha() else 10) + (ord(ch) - 55 if ch.isalpha() else int(ch))) % 97
    return value


def iban_for(rng, country):
    bban = _bban(rng, IBAN_FORMATS[country])
    check = 98 - mod97(bban + country + "00")
    return country + f"{check:02d}" + bban


def iban(rng, country=None):
    country = country or rng.choice(sorted(IBAN_FORMATS))
    raw = iban_for(rng, country)
    if rng.random() < 0.6:
        return " ".join(raw[i:i + 4] for i in range(0, len(raw), 4))
    return raw


def nib(rng):
    """Portuguese NIB: bank, branch, account, two check digits (98 - n*100 mod 97)."""
    body = digits(rng, 4) + digits(rng, 4) + digits(rng, 11)
    check = 98 - (int(body) * 100) % 97
    raw = body + f"{check:02d}"
    return rng.choice([raw, group(raw, [4, 4, 11, 2], " "), group(raw, [4, 4, 11, 2], ".")])


def aba_routing(rng):
    while True:
        head = rng.choice(["0", "1", "2", "3"]) + rng.choice(DIGITS)
        if not (1 <= int(head) <= 12 or 21 <= int(head) <= 32):
            continue
        d = [int(c) for c in head + digits(rng, 6)]
        partial = 3 * (d[0] + d[3] + d[6]) + 7 * (d[1] + d[4] + d[7]) + (d[2] + d[5])
        d.append((10 - partial % 10) % 10)
        return "".join(map(str, d))


def mod11_dv(body, weights):
    r = sum(int(c) * w for c, w in zip(body, weights)) % 11
    return "0" if r < 2 else str(11 - r)


# ---- Brazil --------------------------------------------------------------------------------

def cpf(rng):
    body = digits(rng, 9)
    d1 = mod11_dv(body, range(10, 1, -1))
    d2 = mod11_dv(body + d1, range(11, 1, -1))
    raw = body + d1 + d2
    return f"{raw[:3]}.{raw[3:6]}.{raw[6:9]}-{raw[9:]}"


def cnpj_numeric(rng):
    return _cnpj(rng, DIGITS)


def cnpj_alphanumeric(rng):
    return _cnpj(rng, DIGITS * 2 + UPPER)


def _cnpj(rng, pool):
    base = "".join(rng.choice(pool) for _ in range(8)) + rng.choice(["0001", "0002", "0003"])
    values = [ord(c) - 48 for c in base]
    w1 = [5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2]
    r = sum(v * w for v, w in zip(values, w1)) % 11
    d1 = 0 if r < 2 else 11 - r
    w2 = [6] + w1
    r = sum(v * w for v, w in zip(values + [d1], w2)) % 11
    d2 = 0 if r < 2 else 11 - r
    raw = base + f"{d1}{d2}"
    return f"{raw[:2]}.{raw[2:5]}.{raw[5:8]}/{raw[8:12]}-{raw[12:]}"


def rg_sp(rng):
    body = digits(rng, 8)
    r = sum(int(c) * w for c, w in zip(body, range(2, 10))) % 11
    dv = "X" if r == 10 else str(r)
    return f"{body[:2]}.{body[2:5]}.{body[5:]}-{dv}"


def cnh(rng):
    while True:
        body = digits(rng, 9)
        s = sum(int(c) * (9 - i) for i, c in enumerate(body))
        dv1, dsc = s % 11, 0
        if dv1 >= 10:
            dv1, dsc = 0, 2
        x = sum(int(c) * (1 + i) for i, c in enumerate(body)) % 11
        dv2 = 0 if x >= 10 else x - dsc
        if dv2 >= 0:
            return body + f"{dv1}{dv2}"


def cns(rng):
    while True:
        body = rng.choice("12789") + digits(rng, 13)
        s = sum(int(c) * (15 - i) for i, c in enumerate(body))
        last = (11 - s % 11) % 11
        if last < 10:
            raw = body + str(last)
            return rng.choice([raw, group(raw, [3, 4, 4, 4], " ")])


def pis(rng):
    body = digits(rng, 10)
    r = sum(int(c) * w for c, w in zip(body, [3, 2, 9, 8, 7, 6, 5, 4, 3, 2])) % 11
    dv = 11 - r
    dv = 0 if dv >= 10 else dv
    raw = body + str(dv)
    return rng.choice([f"{raw[:3]}.{raw[3:8]}.{raw[8:10]}-{raw[10]}", raw])


def titulo_eleitor(rng):
    while True:
        seq = digits(rng, 8)
        uf = f"{rng.randint(1, 28):02d}"
        r1 = sum(int(c) * w for c, w in zip(seq, range(2, 10))) % 11
        d1 = 0 if r1 == 10 else r1
        r2 = (int(uf[0]) * 7 + int(uf[1]) * 8 + d1 * 9) % 11
        d2 = 0 if r2 == 10 else r2
        if uf in ("01", "02"):
            d1 = 1 if r1 == 0 else d1
            d2 = 1 if r2 == 0 else d2
        raw = seq + uf + f"{d1}{d2}"
        return rng.choice([raw, group(raw, [4, 4, 4], " ")])


def cep(rng, dash=True):
    raw = f"{rng.randint(1000, 99999):05d}" + digits(rng, 3)
    return f"{raw[:5]}-{raw[5:]}" if dash else raw


def cnj(rng):
    n, year = digits(rng, 7), str(rng.randint(2005, 2024))
    j, tr, origin = rng.choice("1234568"), f"{rng.randint(1, 27):02d}", digits(rng, 4)
    check = 98 - (int(n + year + j + tr + origin) * 100) % 97
    return f"{n}-{check:02d}.{year}.{j}.{tr}.{origin}"


def agencia(rng):
    return digits(rng, 4) + rng.choice(["", "-" + rng.choice(DIGITS + "X")])


def conta(rng):
    return digits(rng, rng.randint(5, 8)) + "-" + rng.choice(DIGITS * 5 + "X")


def plate_br(rng):
    letters = "".join(rng.choice(UPPER) for _ in range(3))
    if rng.random() < 0.5:
        return f"{letters}-{digits(rng, 4)}"
    return f"{letters}{rng.choice(DIGITS)}{rng.choice(UPPER)}{digits(rng, 2)}"


# ---- Portugal ------------------------------------------------------------------------------

def _nif_with(rng, first):
    body = first + digits(rng, 8 - len(first))
    return body + mod11_dv(body, range(9, 1, -1))


def nif(rng):
    raw = _nif_with(rng, rng.choice("123"))
    return rng.choice([raw, group(raw, [3, 3, 3], " ")])


def nipc(rng):
    raw = _nif_with(rng, rng.choice(["5", "5", "6", "9"]))
    return rng.choice([raw, group(raw, [3, 3, 3], " ")])


def cartao_cidadao(rng):
    while True:
        number = digits(rng, 8)
        bi = mod11_dv(number, range(9, 1, -1))
        version = rng.choice(["ZZ", "ZX", "ZY", "XZ", "YY"])
        partial = number + bi + version
        for last in DIGITS:
            if _cc_sum(partial + last) % 10 == 0:
                return f"{number} {bi} {version}{last}"


def _cc_sum(s):
    total = 0
    for i, ch in enumerate(reversed(s)):
        v = int(ch) if ch.isdigit() else ord(ch) - 55
        if i % 2 == 1:
            v *= 2
            if v > 9:
                v -= 9
        total += v
    return total


def niss(rng):
    body = rng.choice("12") + digits(rng, 9)
    weights = [29, 23, 19, 17, 13, 11, 7, 5, 3, 2]
    return body + str(9 - sum(int(c) * w for c, w in zip(body, weights)) % 10)


def plate_pt(rng):
    ll = lambda: "".join(rng.choice(UPPER.replace("Y", "").replace("K", "")) for _ in range(2))
    dd = lambda: digits(rng, 2)
    return rng.choice([f"{ll()}-{dd()}-{ll()}", f"{dd()}-{ll()}-{dd()}", f"{dd()}-{dd()}-{ll()}",
                       f"{ll()}-{dd()}-{dd()}"])


# ---- United States -------------------------------------------------------------------------

def ssn(rng):
    area = rng.choice([n for n in range(1, 900) if n != 666])
    return f"{area:03d}-{rng.randint(1, 99):02d}-{rng.randint(1, 9999):04d}"


def ein(rng):
    return f"{rng.choice(['12', '20', '27', '35', '46', '52', '61', '81', '94'])}-{digits(rng, 7)}"


def itin(rng):
    middle = rng.choice(list(range(50, 66)) + list(range(70, 89)) + [90, 91, 92] +
                        list(range(94, 100)))
    return f"9{digits(rng, 2)}-{middle}-{digits(rng, 4)}"


def mbi(rng):
    letters = [c for c in UPPER if c not in "SLOIBZ"]
    an = letters + list(DIGITS)
    spec = ["19", letters, an, DIGITS, letters, an, DIGITS, letters, letters, DIGITS, DIGITS]
    raw = "".join(rng.choice("123456789") if s == "19" else rng.choice(s) for s in spec)
    return rng.choice([raw, group(raw, [4, 3, 4], "-")])


def drivers_license_us(rng):
    return rng.choice([
        rng.choice(UPPER) + digits(rng, 7),
        rng.choice(UPPER) + digits(rng, 3) + "-" + digits(rng, 4) + "-" + digits(rng, 4),
        digits(rng, 9),
        rng.choice(UPPER) + digits(rng, 12),
        digits(rng, 3) + " " + digits(rng, 3) + " " + digits(rng, 3),
    ])


def passport(rng, country):
    if country == "us":
        return rng.choice([digits(rng, 9), rng.choice(UPPER) + digits(rng, 8)])
    if country == "br":
        return "".join(rng.choice(UPPER) for _ in range(2)) + digits(rng, 6)
    return rng.choice(UPPER) + digits(rng, 6) if rng.random() < 0.5 else "C" + rng.choice(UPPER) + digits(rng, 6)


def plate_us(rng):
    return rng.choice([
        digits(rng, 1) + "".join(rng.choice(UPPER) for _ in range(3)) + digits(rng, 3),
        "".join(rng.choice(UPPER) for _ in range(3)) + "-" + digits(rng, 4),
        "".join(rng.choice(UPPER) for _ in range(3)) + " " + digits(rng, 4),
        "".join(rng.choice(UPPER) for _ in range(2)) + digits(rng, 1) + "-" + "".join(
            rng.choice(UPPER) for _ in range(2)) + digits(rng, 1),
    ])


def federal_docket(rng):
    number = f"{rng.randint(1, 4)}:{rng.randint(10, 24)}-{rng.choice(['cv', 'cv', 'cr', 'mc', 'bk'])}-{digits(rng, 5)}"
    initials = lambda: "".join(rng.choice(UPPER) for _ in range(rng.choice([2, 3])))
    r = rng.random()
    if r < 0.4:
        return number + "-" + initials()
    if r < 0.55:
        return number + "-" + initials() + "-" + initials()
    return number


def state_case(rng):
    year = rng.randint(2010, 2024)
    return rng.choice([
        f"{rng.choice(['CV', 'CR', 'DR', 'PR', 'SC'])}-{year}-{digits(rng, 6)}",
        f"{year}-{rng.choice(['CA', 'CV', 'L', 'DR'])}-{digits(rng, 6)}",
        f"{year % 100:02d}{rng.choice(['STCV', 'CECV', 'SMCV'])}{digits(rng, 5)}",
        f"{rng.choice(['BC', 'MSC', 'CGC'])}{digits(rng, 6)}",
        f"{rng.choice(UPPER)}{rng.choice(UPPER)}-{year % 100:02d}-{digits(rng, 4)}",
    ])


def reference(rng, prefix_pool):
    year = rng.randint(2015, 2024)
    return rng.choice([
        f"{rng.choice(prefix_pool)}-{year}-{digits(rng, rng.randint(4, 7))}",
        f"{rng.choice(prefix_pool)}{digits(rng, rng.randint(6, 9))}",
        f"{digits(rng, rng.randint(6, 10))}",
        f"{year}/{digits(rng, rng.randint(4, 6))}",
        f"{digits(rng, 3)}.{digits(rng, 3)}.{digits(rng, 3)}",
        f"{rng.choice(prefix_pool)}-{digits(rng, 3)}-{''.join(rng.choice(UPPER) for _ in range(2))}{digits(rng, 2)}",
    ])
