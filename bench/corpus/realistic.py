#!/usr/bin/python3
"""Writes a second labelled corpus, in the documents' own words rather than generate.py's.

generate.py builds short clauses around its slots; these documents are laid out as drafters
and offices lay them out: long clauses with several parties, signature blocks in capitals,
intake and release forms of "Label: value" lines, tables flattened to text with runs of
spaces, invoices, demand letters with docket and claim numbers, medical releases with record
numbers, addresses split over two lines, names with particles and middle initials inside
running sentences, Portuguese contracts between "outorgantes" and Brazilian leases between
"Locador" and "Locatário", dates and amounts in words, and phone numbers in every form the
three countries print. Defined terms, headings, roles and place names stand beside the values
unlabelled, as they must stay unflagged. People, streets and companies come from pools of its
own; identifiers come from identifiers.py (valid check digits). The output has generate.py's
shape, so score.py scores it (`--style realistic`); the same seed gives the same corpus.

    /usr/bin/python3 bench/corpus/realistic.py [--seed N] [--docs N] > realistic.jsonl
"""

import random
import string
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import generate  # noqa: E402
import identifiers as ids  # noqa: E402
import realistic_templates as templates  # noqa: E402
import values as v  # noqa: E402

# ---- People ----------------------------------------------------------------------------------

GIVEN_EN = """Margaret Douglas Kathleen Harold Gwendolyn Terrence Rosalind Desmond Yolanda Everett
Bernadette Malcolm Lucinda Wendell Imogen Marcus Dolores Reginald Colleen Franklin Natalie Trevor
Marisol Gregory Heather Lawrence Monica Vincent Tamara Curtis Allison Raymond Veronica Dwayne
Caroline Preston Shannon Clifford Danielle Warren Leticia Gordon Rebecca Byron Simone Elliot""".split()
SURNAME_EN = """Whitaker Castellano O'Donnell Brennan Abernathy Kaminski Okonkwo Lindgren Pemberton
Holloway MacPherson Sorensen Fairbanks DuBois Kessler Thornton Galloway Rutledge Yamamoto Ashford
Delgado Winslow Prescott Hathaway Mendoza Calloway Lockhart Kowalczyk Beaumont Sutherland Ferraro
Nakagawa Whitmore Gallagher Esposito Langley Underwood Okafor Bianchi Rosales""".split()
# Surnames with their particles, as they are spelt in American records.
PARTICLE_SURNAME_EN = ["van der Linden", "van Buren", "de Groot", "de Luca", "di Stefano",
                       "von Hagen", "del Toro", "de la Fuente", "Van Allen", "De Marco", "da Rosa"]
GIVEN_PT_M = """Rogério Sebastião Valdir Otávio Leandro Wellington Anderson Gilberto Fabrício Reinaldo
Márcio Renato Nuno Sandro Vasco Hélder Rui Tomás Bernardo Henrique Flávio Edson""".split()
GIVEN_PT_F = """Thaís Cláudia Graça Cecília Tânia Jaqueline Rosângela Débora Simone Luciana Ivone Elaine
Sílvia Filipa Catarina Teresa Rita Madalena Sara Marta Joana Eduarda Raquel Glória""".split()
SURNAME_PT = """Albuquerque Vasconcelos Sampaio Bittencourt Siqueira Prates Leite Pacheco Couto
Meireles Fontes Valadares Nogueira Rezende Brito Damasceno Cordeiro Esteves Macedo Amaral Barros
Cabral Coelho Garcia Lacerda Paiva Portela Quaresma Resende Sequeira Toledo Valente Xavier Abreu
Bragança Carneiro Godinho Lobo Pestana Simões Vilela""".split()
# Surnames that carry their particle, as they are registered.
PARTICLE_SURNAME_PT = ["da Silva", "dos Santos", "de Oliveira", "da Costa", "do Nascimento",
                       "de Souza", "da Cunha", "dos Reis", "de Almeida", "das Neves", "da Rocha",
                       "de Castro", "do Carmo", "da Fonseca", "de Matos", "do Amaral"]


def person(rng, locale):
    if locale == "en":
        given, family = rng.choice(GIVEN_EN), rng.choice(SURNAME_EN)
        r = rng.random()
        if r < 0.3:
            return f"{given} {rng.choice(string.ascii_uppercase)}. {family}"
        if r < 0.4:
            return f"{given} {rng.choice(GIVEN_EN)} {family}"
        if r < 0.5:
            return f"{given} {rng.choice(PARTICLE_SURNAME_EN)}"
        if r < 0.58:
            return f"{given} {family}-{rng.choice(SURNAME_EN)}"
        return f"{given} {family}"
    given = rng.choice([GIVEN_PT_M, GIVEN_PT_F])
    parts = rng.sample(given, 2 if rng.random() < 0.4 else 1)
    count = rng.choice([1, 2, 2, 3])
    for k in range(count):
        if k and k == count - 1 and rng.random() < 0.15:
            parts.append("e")  # "Sousa e Silva"
        parts.append(rng.choice(PARTICLE_SURNAME_PT) if rng.random() < 0.3 else rng.choice(SURNAME_PT))
    return " ".join(parts)


def surname(full_name, locale):
    """The surname a document uses alone: "van Buren" keeps its particle, "Sr. Costa" drops it."""
    words = full_name.split()
    start = len(words) - 1
    if locale == "en":
        while start > 0 and (words[start - 1][0].islower() or words[start - 1] in ("Van", "De")):
            start -= 1
    return " ".join(words[start:])


def honorific(rng, locale):
    return rng.choice(["Mr.", "Ms.", "Mrs.", "Dr."] if locale == "en"
                      else ["Sr.", "Sra.", "Dr.", "Dra.", "Senhor", "Senhora"])


# ---- Companies -------------------------------------------------------------------------------

CORE_EN = """Halvorsen Cobalt-Ridge Sterling Oakmont Tidewater Larkspur Bellwether Ashgrove
Kingsbridge Marigold Trident Foxhollow Riverbend Cardinal Hawthorne Windward Quarrystone""".split()
WORD_EN = ["Property Management", "Staffing Solutions", "Environmental Services", "Title",
           "Orthopedics", "Freight Systems", "Data Services", "Hospitality Group", "Roofing"]
SUFFIX_EN = ["LLC", "L.L.C.", "Inc.", "Inc", "Corp.", "Co.", "Ltd.", "LLP", "P.C.", "PLLC"]
CORE_PT = """Girassol Paineira Carvalhal Bandeirante Litoral Planalto Alvorada Caravela Marajó
Oceânica Cerrado Sertaneja Estoril Algarvia Ribeira Montado""".split()
WORD_PT = ["Administração de Bens", "Clínica Médica", "Soluções Digitais", "Agropecuária",
           "Incorporadora", "Mediação Imobiliária", "Comércio Internacional", "Contabilidade"]


def company(rng, locale):
    core = rng.choice(CORE_EN if locale == "en" else CORE_PT).replace("-", rng.choice([" ", "-"]))
    if locale == "en":
        name = f"{core} {rng.choice(WORD_EN)}" + rng.choice([", ", " "]) + rng.choice(SUFFIX_EN)
    elif locale == "br":
        name = f"{core} {rng.choice(WORD_PT)} " + rng.choice(["Ltda.", "LTDA", "S.A.", "S/A", "EIRELI", "ME"])
    else:
        name = f"{core} – {rng.choice(WORD_PT)}, " + rng.choice(["Lda.", "S.A.", "Unipessoal, Lda."])
    return name.upper() if rng.random() < 0.25 else name


# ---- Addresses, split over two lines when `lines` is 2 ---------------------------------------

US_CITIES = [("Indianapolis", "IN", "462"), ("Tulsa", "OK", "741"), ("Baltimore", "MD", "212"),
             ("Sacramento", "CA", "958"), ("Columbus", "OH", "432"), ("Nashville", "TN", "372"),
             ("Albany", "NY", "122"), ("Omaha", "NE", "681"), ("Hartford", "CT", "061"),
             ("Richmond", "VA", "232"), ("Fort Worth", "TX", "761"), ("Ann Arbor", "MI", "481")]
US_STREETS = ["Kessler", "Peachtree", "Magnolia", "Willow Creek", "Old Mill", "Chestnut",
              "Harbor View", "Wabash", "Sycamore", "Briarwood", "Fairview", "Stonebridge"]
US_TYPES = ["Street", "Avenue", "Boulevard", "Road", "Drive", "Lane", "Court", "Pkwy.", "Ave.",
            "St.", "Blvd.", "Terrace", "Circle", "Trail"]


def address_us(rng, lines):
    first = f"{rng.randint(10, 24999)} " + rng.choice(["", "", "North ", "W. ", "S. ", "East "])
    if rng.random() < 0.15:
        first += f"{ordinal(rng.randint(2, 99))} Street"
    else:
        first += f"{rng.choice(US_STREETS)} {rng.choice(US_TYPES)}"
    first += rng.choice(["", "", f", Suite {rng.randint(100, 1900)}", f", Apt. {rng.randint(1, 30)}{rng.choice('ABC')}",
                         f", Unit {rng.randint(2, 60)}", f", {ordinal(rng.randint(2, 40))} Floor"])
    if rng.random() < 0.1:
        first = f"P.O. Box {rng.randint(100, 99999)}"
    city, st, z3 = rng.choice(US_CITIES)
    last = f"{city}, {st} {z3}{rng.randint(0, 99):02d}" + (f"-{rng.randint(1, 9999):04d}" if rng.random() < 0.3 else "")
    return first + ("\n" if lines == 2 else ", ") + last


def ordinal(d):
    return v.ordinal(d)


BR_STREETS = ["Doutor Arnaldo", "Oscar Freire", "Haddock Lobo", "Visconde de Pirajá", "Bento Gonçalves",
              "Getúlio Vargas", "Marechal Deodoro", "Padre Anchieta", "Barão do Rio Branco",
              "Conselheiro Furtado", "das Palmeiras", "dos Bandeirantes"]
BR_CITIES = [("São Paulo", "SP", ["Jardim Paulista", "Cerqueira César", "Itaim Bibi", "Perdizes"]),
             ("Campinas", "SP", ["Cambuí", "Taquaral"]), ("Niterói", "RJ", ["Icaraí", "Ingá"]),
             ("Florianópolis", "SC", ["Trindade", "Centro"]), ("Fortaleza", "CE", ["Aldeota", "Meireles"]),
             ("Goiânia", "GO", ["Setor Bueno", "Setor Oeste"]), ("Belém", "PA", ["Nazaré", "Umarizal"])]


def address_br(rng, lines):
    first = f"{rng.choice(['Rua', 'Avenida', 'Av.', 'Alameda', 'Travessa', 'Rua'])} {rng.choice(BR_STREETS)}"
    first += rng.choice([", nº ", ", n.º ", ", ", " nº ", ", número "]) + str(rng.randint(12, 3999))
    first += rng.choice(["", "", f", apto. {rng.randint(11, 204)}", f", apartamento {rng.randint(11, 204)}",
                         f", conjunto {rng.randint(11, 99)}", f", sala {rng.randint(101, 1210)}",
                         f" – {rng.randint(2, 20)}º andar", f", casa {rng.randint(1, 9)}"])
    city, uf, hoods = rng.choice(BR_CITIES)
    last = rng.choice(["", "Bairro "]) + rng.choice(hoods)
    last += rng.choice([f", {city}/{uf}", f" – {city} – {uf}", f", {city} - {uf}", f", na cidade de {city}, Estado de {'São Paulo' if uf == 'SP' else uf}"])
    last += rng.choice([f", CEP {ids.cep(rng)}", f" – CEP: {ids.cep(rng)}", f", CEP nº {ids.cep(rng)}"])
    return first + ("\n" if lines == 2 else ", ") + last


PT_STREETS = ["Castilho", "Rodrigues Sampaio", "de Cedofeita", "Miguel Bombarda", "do Ouro",
              "Conde de Valbom", "da Boavista", "Gago Coutinho", "Elias Garcia", "de São Bento"]
PT_PLACES = ["Lisboa", "Porto", "Braga", "Coimbra", "Funchal", "Ponta Delgada", "Amadora",
             "Oeiras", "Leiria", "Viseu", "Évora"]


def address_pt(rng, lines):
    first = f"{rng.choice(['Rua', 'Avenida', 'Av.', 'Largo', 'Praceta', 'Rua'])} {rng.choice(PT_STREETS)}"
    first += rng.choice([", n.º ", ", nº ", ", ", " n.º "]) + str(rng.randint(1, 480))
    first += rng.choice(["", "", ", 4.º Esq.", ", 2.º Dto.", ", r/c Esq.", ", 7.º andar", ", fração B"])
    last = f"{rng.randint(1000, 9999)}-{rng.randint(0, 999):03d} {rng.choice(PT_PLACES)}"
    return first + ("\n" if lines == 2 else ", ") + last


def address(rng, locale, lines=1):
    return {"en": address_us, "br": address_br, "pt": address_pt}[locale](rng, lines)


# ---- Phones: every form the three countries print ------------------------------------------

def phone(rng, locale):
    d = lambda n: ids.digits(rng, n)
    a = f"{rng.randint(2, 9)}{d(2)}"
    b = f"{rng.randint(2, 9)}{d(2)}"
    if locale == "en":
        return rng.choice([f"({a}) {b}-{d(4)}", f"{a}.{b}.{d(4)}", f"+1 {a} {b} {d(4)}",
                           f"1-800-{b}-{d(4)}", f"1 (888) {b}-{d(4)}", f"{a}-{b}-{d(4)}",
                           f"+1.{a}.{b}.{d(4)}", f"({a}) {b}-{d(4)} x{rng.randint(10, 9999)}",
                           f"+1 ({a}) {b}-{d(4)}", f"1-{a}-{b}-{d(4)}"])
    if locale == "br":
        ddd = rng.choice(["11", "19", "21", "27", "48", "62", "85", "91"])
        return rng.choice([f"({ddd}) 9{d(4)}-{d(4)}", f"+55 {ddd} 9{d(4)}-{d(4)}", f"+55 ({ddd}) 9{d(4)}-{d(4)}",
                           f"({ddd}) {rng.choice('2345')}{d(3)}-{d(4)}", f"+55 {ddd} {rng.choice('2345')}{d(3)}-{d(4)}",
                           f"{ddd} 9{d(4)} {d(4)}", f"0800 {d(3)} {d(4)}", f"({ddd}) 9 {d(4)}-{d(4)}"])
    if locale == "pt":
        return rng.choice([f"+351 9{rng.choice('1236')}{d(1)} {d(3)} {d(3)}", f"9{rng.choice('1236')}{d(1)} {d(3)} {d(3)}",
                           f"21 {d(3)} {d(4)}", f"22 {d(3)} {d(4)}", f"+351 21 {d(3)} {d(4)}",
                           f"(+351) 9{rng.choice('1236')}{d(1)} {d(3)} {d(3)}", f"+351 2{rng.randint(3, 9)}{d(1)} {d(3)} {d(3)}"])
    return rng.choice([f"+44 20 {d(4)} {d(4)}", f"+49 30 {d(6)}", f"+33 1 {d(2)} {d(2)} {d(2)} {d(2)}",
                       f"+34 91 {d(3)} {d(2)} {d(2)}", f"+41 44 {d(3)} {d(2)} {d(2)}", f"+61 2 {d(4)} {d(4)}"])


# ---- Dates and amounts, some in words ----------------------------------------------------------

DAY_WORDS_EN = ["first", "second", "third", "fourth", "fifth", "sixth", "seventh", "eighth",
                "ninth", "tenth", "eleventh", "twelfth", "thirteenth", "fourteenth", "fifteenth",
                "sixteenth", "seventeenth", "eighteenth", "nineteenth", "twentieth"]


def date(rng, locale, birth=False):
    y, m, d = rng.randint(1941, 2004) if birth else rng.randint(2016, 2026), rng.randint(1, 12), rng.randint(1, 20)
    if locale == "en":
        month = v.MONTHS["en"][m - 1]
        return rng.choice([f"{month} {d}, {y}", f"{v.ABBR_EN[m - 1]} {d}, {y}", f"{ordinal(d)} day of {month}, {y}",
                           f"{DAY_WORDS_EN[d - 1]} day of {month}, {y}", f"{m}/{d}/{y}", f"{m:02d}/{d:02d}/{y}",
                           f"{month.upper()} {d}, {y}", f"{d} {month} {y}"])
    month = v.MONTHS["pt"][m - 1]
    return rng.choice([f"{d} de {month} de {y}", f"{d:02d}/{m:02d}/{y}", f"{d}.{m:02d}.{y}",
                       f"{d} de {month.capitalize()} de {y}", f"{d:02d}-{m:02d}-{y}",
                       f"{d:02d} de {month} de {y}"])


def amount(rng, locale):
    n = rng.choice([rng.randint(150, 999), rng.randint(1000, 95000), rng.randint(100000, 900000)])
    c = rng.choice([0, 0, rng.randint(1, 99)])
    en, eu = f"{n:,}.{c:02d}", f"{n:,}".replace(",", ".") + f",{c:02d}"
    if locale == "en":
        return rng.choice([f"${en}", f"${n:,}", f"USD {en}", f"US$ {en}", f"$ {en}"])
    if locale == "br":
        return rng.choice([f"R$ {eu}", f"R${eu}", f"R$ {n:,}".replace(",", ".") + ",00"])
    return rng.choice([f"{eu} €", f"€ {eu}", f"{eu} EUR", f"EUR {eu}", f"{eu} euros"])


def money_pair(rng, locale):
    """A sum in words with the same sum in figures after it, as drafters write both."""
    n = rng.choice([rng.randint(2, 95) * 1000, rng.randint(1, 9) * 1000 + rng.randint(1, 9) * 100,
                    rng.randint(12, 480) * 1000])
    if locale == "en":
        words = v.words_en(n)
        words = rng.choice([words + " dollars", " ".join(w.capitalize() for w in words.split()) + " Dollars",
                            words.upper() + " DOLLARS"])
        return words, f"${n:,}.00"
    currency = "reais" if locale == "br" else "euros"
    figure = (f"R$ {n:,}" if locale == "br" else f"{n:,}").replace(",", ".") + ",00" + ("" if locale == "br" else " €")
    return v.words_pt(n) + " " + currency, figure


# ---- Slots ------------------------------------------------------------------------------------

SLOTS = dict(generate.SLOTS)
SLOTS.update({
    "name": ("PersonName", person),
    "company": ("CompanyName", company),
    "addr": ("Address", lambda r, l: address(r, l, 1)),
    "addr2": ("Address", lambda r, l: address(r, l, 2)),
    "phone": ("PhoneNumber", phone),
    "intlphone": ("PhoneNumber", lambda r, l: phone(r, "intl")),
    "date": ("Date", date),
    "dob": ("DateOfBirth", lambda r, l: date(r, l, birth=True)),
    "amount": ("MonetaryAmount", amount),
    "email": ("Email", lambda r, l: v.email(r)),
    "title": (None, honorific),
    "ref": ("CaseNumber", lambda r, l: ids.reference(r, ["CLM", "POL", "FILE", "CL", "INC"])),
    "mrn": ("MedicalRecordNumber", lambda r, l: ids.reference(r, ["MRN", "MR", "HC"])),
    "clientid": ("ClientId", lambda r, l: ids.reference(r, ["ACCT", "CUS", "CLI"])),
    # A Portuguese court process: number, year, digit, "T8" and the court ("1234/21.0T8LSB").
    "procpt": ("CaseNumber", lambda r, l: f"{r.randint(10, 99999)}/{r.randint(10, 24)}.{r.randint(0, 9)}"
               f"T8{r.choice(['LSB', 'PRT', 'BRG', 'CBR', 'FAR'])}"),
})


class Document(generate.Document):
    """generate.py's document with this corpus's own people and values."""

    PAIRED = ("pair", "money")
    SLOTS = SLOTS

    def value(self, kind, tag):
        if kind == "surname":
            return surname(self.value("name", tag), self.locale)
        if kind == "email" and tag is not None and ("email", tag) not in self.fixed:
            # A person's address is made of that person's name, as it is in real letters.
            self.fixed[("email", tag)] = v.email(self.rng, self.fixed.get(("name", tag)))
        if kind == "money":
            key = ("money", tag)
            if tag is None or key not in self.fixed:
                self.fixed[key] = money_pair(self.rng, self.locale)
            return self.fixed[key]
        return super().value(kind, tag)


def build(rng, index):
    locale = rng.choice(["en", "en", "br", "pt"])
    kind = rng.choice(sorted(templates.KINDS[locale]))
    doc = Document(rng, locale)
    paragraphs = templates.document(rng, locale, kind)
    return {"id": f"real-{index:04d}", "locale": locale, "kind": kind,
            **generate.paginate(doc, paragraphs, (1500, 3200), ("\n\n", "\n", "\n\n\n"))}


def corpus(seed=1, docs=200):
    rng = random.Random(seed)
    return [build(rng, i) for i in range(docs)]


if __name__ == "__main__":
    generate.write(corpus, __doc__, 200)
