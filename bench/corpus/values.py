"""Fictional people, companies, places, contacts, dates and amounts in the forms contracts print.

Each function takes a random.Random (and a locale where forms differ: "en", "br" or "pt") and
returns the text exactly as it would appear on the page.
"""

import string
import unicodedata

import identifiers as ids

GIVEN_EN = """James Mary Robert Patricia John Jennifer Michael Linda David Elizabeth William Barbara
Richard Susan Joseph Jessica Thomas Sarah Charles Karen Christopher Nancy Daniel Lisa Matthew
Betty Anthony Margaret Mark Sandra Steven Ashley Andrew Emily Kenneth Donna Joshua Michelle Kevin
Carol Brian Amanda Priya Wei Aaliyah Diego Sofia Olumide Hiroshi Fatima Liam Chloe Ethan Grace
Nathaniel Harper Owen Zoe Renée Zoë José Ngozi Tomasz Anneke Sven Kwame Ingrid Rahul Mei""".split()
SURNAME_EN = """Smith Johnson Williams Brown Jones Garcia Miller Davis Rodriguez Martinez Hernandez
Lopez Gonzalez Wilson Anderson Thomas Taylor Moore Jackson Martin Lee Perez Thompson White Harris
Sanchez Clark Ramirez Lewis Robinson Walker Young Allen King Wright Scott Torres Nguyen Hill Flores
Green Adams Nelson Baker Hall Rivera Campbell Mitchell Carter Roberts O'Brien McAllister Okafor
Patel Kowalski Fitzgerald Delacroix Whitfield Hargrove Müller Núñez Adeyemi Nakamura Lindqvist
Vasquez Chen Novak Haddad Ivanova""".split()
# Surnames written with their particle, as English-language contracts print them.
PARTICLE_SURNAME_EN = ["van Dijk", "de Vries", "van der Meer", "de la Cruz", "da Costa",
                       "dos Santos", "van Houten"]
GIVEN_PT = """João Maria José Ana Antônio Francisca Carlos Adriana Paulo Juliana Pedro Márcia Lucas
Fernanda Luiz Patrícia Marcos Aline Luís Sandra Gabriel Camila Rafael Amanda Daniel Bruna Marcelo
Jéssica Bruno Letícia Eduardo Júlia Felipe Luciana Raimundo Vanessa Rodrigo Mariana Tiago Inês Rui
Beatriz Gonçalo Leonor Duarte Matilde Afonso Conceição Joaquim Helena Thiago Vitória Enzo
Valentina Heitor Lorena Caio Iara""".split()
SURNAME_PT = """Silva Santos Oliveira Souza Rodrigues Ferreira Alves Pereira Lima Gomes Costa Ribeiro
Martins Carvalho Almeida Lopes Soares Fernandes Vieira Barbosa Rocha Dias Nascimento Andrade Moreira
Nunes Marques Machado Mendes Freitas Cardoso Ramos Gonçalves Santana Teixeira Araújo Monteiro
Magalhães Sousa Correia Pinto Cunha Brandão Guimarães Figueiredo Quintela Reis Batista Moura
Tavares Azevedo Bezerra Cavalcanti Queiroz""".split()


def person(rng, locale):
    if locale == "en":
        given, family = rng.choice(GIVEN_EN), rng.choice(SURNAME_EN)
        r = rng.random()
        if r < 0.25:
            return f"{given} {rng.choice(string.ascii_uppercase)}. {family}"
        if r < 0.35:
            return f"{given} {family}-{rng.choice(SURNAME_EN)}"
        if r < 0.45:
            return f"{given} {rng.choice(PARTICLE_SURNAME_EN)}"
        return f"{given} {family}"
    given = rng.choice(GIVEN_PT)
    parts = [given]
    if rng.random() < 0.3:
        parts.append(rng.choice(GIVEN_PT))
    for _ in range(rng.choice([1, 2, 2])):
        if rng.random() < 0.35:
            parts.append(rng.choice(["da", "de", "do", "dos"]))
        parts.append(rng.choice(SURNAME_PT))
    return " ".join(parts)


def surname(full_name):
    """The surname a contract uses alone once it has named the person in full ("Mr. Smith")."""
    words = full_name.split()
    start = len(words) - 1
    while start > 0 and words[start - 1][0].islower():  # "van Dijk", "dos Reis"
        start -= 1
    return " ".join(words[start:])


def title(rng, locale):
    return rng.choice(["Mr.", "Ms.", "Dr."] if locale == "en" else ["Sr.", "Sra.", "Dr.", "Dra."])


CORE_EN = """Acme Brightwater Northwind Blue-Harbor Summit-Ridge Granite Silver-Maple Redwood Ironclad
Lakeshore Copperfield Evergreen Pinnacle Harborview Westbrook Stonegate Fairmont Crescent Keystone
Bluebird Tri-County Alder Juniper Meridian Quarry Falcon""".split()
WORD_EN = """Holdings Capital Logistics Software Partners Medical Realty Consulting Manufacturing Foods
Analytics Labs Builders Media Dental Freight""".split()
SUFFIX_EN = ["Inc.", "Inc.", "Inc", "Co.", "Corp.", "Corporation", "LLC", "LLC", "L.L.C.",
             "Ltd.", "LLP", "LP", "Company"]
CORE_PT = """Alfa Horizonte Tejo Atlântico Ipê Serra-Azul Vale-Verde Cruzeiro Guanabara Pampa
Mar-Aberto Boa-Vista Aurora Rio-Grandense Luso-Brasileira Sabiá Jacarandá Mondego Douro Minerva
Estrela""".split()
WORD_PT = ["Comércio de Alimentos", "Tecnologia", "Participações", "Serviços", "Construções",
           "Transportes", "Engenharia", "Distribuidora", "Consultoria", "Imóveis", "Têxtil"]
SUFFIX_BR = ["Ltda.", "Ltda.", "Ltda", "LTDA.", "S.A.", "S/A", "EIRELI", "ME", "EPP"]
SUFFIX_PT = ["Lda.", "Lda.", "Lda", "S.A.", "Unipessoal, Lda."]


def company(rng, locale):
    if locale == "en":
        core = rng.choice(CORE_EN).replace("-", rng.choice([" ", "-"]))
        words = [core] + ([rng.choice(WORD_EN)] if rng.random() < 0.7 else [])
        suffix = rng.choice(SUFFIX_EN)
        sep = ", " if suffix.startswith(("Inc", "L", "Ltd")) and rng.random() < 0.4 else " "
        name = " ".join(words) + sep + suffix
        return name.upper() if rng.random() < 0.15 else name
    core = rng.choice(CORE_PT).replace("-", rng.choice([" ", "-"]))
    word = rng.choice(WORD_PT)
    name = f"{word} {core}" if rng.random() < 0.5 else f"{core} {word}"
    suffix = rng.choice(SUFFIX_BR if locale == "br" else SUFFIX_PT)
    sep = rng.choice([" ", " ", ", ", " - "]) if suffix != "Unipessoal, Lda." else " "
    name = name + sep + suffix
    return name.upper() if rng.random() < 0.15 else name


US_PLACES = [("Springfield", "IL", "627"), ("Chicago", "IL", "606"), ("Philadelphia", "PA", "191"),
             ("Austin", "TX", "787"), ("Denver", "CO", "802"), ("Portland", "OR", "972"),
             ("Boston", "MA", "021"), ("San Jose", "CA", "951"), ("Wilmington", "DE", "198"),
             ("Miami", "FL", "331"), ("Seattle", "WA", "981"), ("New York", "NY", "100"),
             ("St. Louis", "MO", "631"), ("Salt Lake City", "UT", "841")]
STREET_EN = """Main Oak Maple Market Elm Washington Lincoln Jefferson Lake Hill Park Cedar Pine
Madison Franklin Highland Sunset Riverside Monroe""".split()
STREET_TYPE_EN = ["Street", "St.", "Avenue", "Ave.", "Road", "Rd.", "Boulevard", "Blvd.",
                  "Drive", "Dr.", "Lane", "Way", "Court", "Place", "Parkway"]


def address_us(rng):
    street = f"{rng.randint(1, 9899)} " + (rng.choice(["N. ", "S. ", "E. ", "W. ", "North ", ""])
                                           if rng.random() < 0.3 else "")
    street += f"{rng.choice(STREET_EN)} {rng.choice(STREET_TYPE_EN)}"
    unit = rng.choice(["", "", f", Suite {rng.randint(100, 2400)}", f", Apt. {rng.randint(1, 40)}{rng.choice('ABCD')}",
                       f", Unit {rng.randint(1, 99)}", f", Floor {rng.randint(2, 30)}", f" #{rng.randint(100, 999)}"])
    city, state, zip3 = rng.choice(US_PLACES)
    z = zip3 + f"{rng.randint(0, 99):02d}"
    if rng.random() < 0.3:
        z += f"-{rng.randint(1, 9999):04d}"
    return f"{street}{unit}, {city}, {state} {z}"


BR_STREET = ["Augusta", "das Flores", "Brigadeiro Faria Lima", "Sete de Setembro", "Dom Pedro II",
             "Presidente Vargas", "Paulista", "Rio Branco", "Afonso Pena", "dos Andradas",
             "Barão de Mauá", "Santos Dumont", "XV de Novembro", "Tiradentes"]
BR_TYPE = ["Rua", "Rua", "Avenida", "Av.", "Travessa", "Alameda", "Praça", "Rodovia"]
BR_PLACES = [("São Paulo", "SP", ["Consolação", "Pinheiros", "Bela Vista", "Moema", "Vila Mariana"]),
             ("Rio de Janeiro", "RJ", ["Copacabana", "Botafogo", "Tijuca", "Centro"]),
             ("Belo Horizonte", "MG", ["Savassi", "Funcionários", "Lourdes"]),
             ("Recife", "PE", ["Boa Viagem", "Casa Forte"]), ("Curitiba", "PR", ["Batel", "Água Verde"]),
             ("Porto Alegre", "RS", ["Moinhos de Vento", "Cidade Baixa"]),
             ("Salvador", "BA", ["Barra", "Pituba"])]


def address_br(rng):
    number = rng.choice([str(rng.randint(10, 999)), f"{rng.randint(1, 9)}.{rng.randint(0, 999):03d}"])
    line = f"{rng.choice(BR_TYPE)} {rng.choice(BR_STREET)}, " + rng.choice(["nº ", "n.º ", "", "número "]) + number
    line += rng.choice(["", "", f", apto. {rng.randint(11, 184)}", f", conj. {rng.randint(11, 222)}",
                        f", bloco {rng.choice('ABCD')}, apto. {rng.randint(11, 184)}", f", sala {rng.randint(1, 40)}",
                        f", {rng.randint(2, 22)}º andar"])
    city, uf, hoods = rng.choice(BR_PLACES)
    line += f", {rng.choice(hoods)}" if rng.random() < 0.8 else ""
    line += rng.choice([f", {city} – {uf}", f", {city}/{uf}", f", {city} - {uf}", f", {city}, {uf}"])
    line += rng.choice([f", CEP {ids.cep(rng)}", f", CEP: {ids.cep(rng)}", f", CEP {ids.cep(rng, dash=False)}",
                        f" – CEP {ids.cep(rng)}"])
    return line


PT_STREET = ["Augusta", "da Liberdade", "de Santa Catarina", "Almirante Reis", "dos Aliados",
             "da República", "de Sá da Bandeira", "Fernão de Magalhães", "do Comércio",
             "Dom João V", "Infante Santo"]
PT_TYPE = ["Rua", "Rua", "Avenida", "Av.", "Travessa", "Largo", "Praça", "Alameda"]
PT_PLACES = ["Lisboa", "Porto", "Coimbra", "Braga", "Faro", "Setúbal", "Aveiro", "Vila Nova de Gaia",
             "Matosinhos"]


def address_pt(rng):
    line = f"{rng.choice(PT_TYPE)} {rng.choice(PT_STREET)}, " + rng.choice(["n.º ", "nº ", ""]) + str(rng.randint(1, 320))
    line += rng.choice(["", "", ", 2.º Esq.", ", 3.º Dto.", ", r/c", f", {rng.randint(1, 9)}.º andar"])
    line += f", {rng.randint(1000, 9999)}-{rng.randint(0, 999):03d} {rng.choice(PT_PLACES)}"
    return line


def address(rng, locale):
    return {"en": address_us, "br": address_br, "pt": address_pt}[locale](rng)


def phone(rng, locale, international=False):
    if locale == "en" and not international:
        a, b, c = f"{rng.randint(2, 9)}{rng.randint(0, 9)}{rng.randint(0, 9)}", f"{rng.randint(2, 9)}{ids.digits(rng, 2)}", ids.digits(rng, 4)
        return rng.choice([f"({a}) {b}-{c}", f"{a}.{b}.{c}", f"{a}-{b}-{c}", f"+1 {a} {b} {c}",
                           f"+1 ({a}) {b}-{c}", f"+1-{a}-{b}-{c}", f"1-{rng.choice(['800', '888', '877'])}-{b}-{c}",
                           f"({a}) {b}-{c} ext. {rng.randint(10, 999)}"])
    if locale == "br" and not international:
        ddd = rng.choice(["11", "21", "31", "41", "51", "61", "71", "81", "19", "48"])
        mobile = "9" + ids.digits(rng, 4) + "-" + ids.digits(rng, 4)
        fixed = rng.choice("2345") + ids.digits(rng, 3) + "-" + ids.digits(rng, 4)
        return rng.choice([f"({ddd}) {mobile}", f"+55 {ddd} {mobile}", f"+55 ({ddd}) {mobile}",
                           f"({ddd}) {fixed}", f"{ddd} {fixed}", f"+55 {ddd} {fixed}"])
    if locale == "pt" and not international:
        return rng.choice([f"+351 9{rng.choice('1236')}{ids.digits(rng, 1)} {ids.digits(rng, 3)} {ids.digits(rng, 3)}",
                           f"9{rng.choice('1236')}{ids.digits(rng, 1)} {ids.digits(rng, 3)} {ids.digits(rng, 3)}",
                           f"2{rng.randint(1, 9)} {ids.digits(rng, 3)} {ids.digits(rng, 4)}",
                           f"+351 2{rng.randint(1, 9)} {ids.digits(rng, 3)} {ids.digits(rng, 4)}"])
    return rng.choice([f"+44 20 {ids.digits(rng, 4)} {ids.digits(rng, 4)}", f"+49 30 {ids.digits(rng, 6)}",
                       f"+33 1 {ids.digits(rng, 2)} {ids.digits(rng, 2)} {ids.digits(rng, 2)} {ids.digits(rng, 2)}",
                       f"+34 91{ids.digits(rng, 1)} {ids.digits(rng, 3)} {ids.digits(rng, 3)}",
                       f"+39 06 {ids.digits(rng, 4)} {ids.digits(rng, 4)}",
                       f"+52 55 {ids.digits(rng, 4)} {ids.digits(rng, 4)}"])


def _slug(s):
    plain = unicodedata.normalize("NFKD", s.lower())
    return "".join(c for c in plain if c.isascii() and c.isalnum())


def email(rng, name=None):
    name = name or rng.choice(GIVEN_EN + GIVEN_PT) + " " + rng.choice(SURNAME_EN + SURNAME_PT)
    words = [_slug(w) for w in name.split() if len(w) > 3 or w[0].isupper()]
    local = rng.choice([f"{words[0]}.{words[-1]}", f"{words[0][0]}{words[-1]}", f"{words[0]}_{words[-1]}{rng.randint(1, 99)}",
                        words[0], rng.choice(["contato", "legal", "financeiro", "billing", "notices"])])
    domain = rng.choice(["example.com", "example.org", "mail.example.net", "exemplo.com.br",
                         "empresa-exemplo.pt", "acme-legal.example", "sub.dominio.com.br"])
    return f"{local}@{domain}"


def url(rng):
    host = rng.choice(["portal.example.com", "www.exemplo.com.br", "clientes.example.pt",
                       "docs.example.org", "example.net"])
    path = rng.choice(["", "/", "/contratos/2021/anexo-3.pdf", "/billing/invoice?id=48213&lang=en",
                       "/clientes/area?ref=abc123", "/terms#section-4", "/a/b/c.html"])
    r = rng.random()
    if r < 0.6:
        return f"{rng.choice(['https', 'http'])}://{host}{path}"
    host = host if host.startswith("www.") else "www." + host.split(".", 1)[1]
    return host + path


def ip(rng):
    if rng.random() < 0.5:
        return ".".join(str(rng.randint(1, 254)) for _ in range(4))
    groups = [f"{rng.randint(0, 0xffff):x}" for _ in range(rng.randint(2, 5))]
    head = rng.choice(["2001:db8", "fe80", "2804:14c", "2a01:4f8"])
    cut = rng.randint(0, len(groups) - 1)
    return head + ":" + ":".join(groups[:cut]) + "::" + ":".join(groups[cut:]) if cut else head + "::" + ":".join(groups)


MONTHS = {
    "en": ["January", "February", "March", "April", "May", "June", "July", "August",
           "September", "October", "November", "December"],
    "pt": ["janeiro", "fevereiro", "março", "abril", "maio", "junho", "julho", "agosto",
           "setembro", "outubro", "novembro", "dezembro"],
    "es": ["enero", "febrero", "marzo", "abril", "mayo", "junio", "julio", "agosto",
           "septiembre", "octubre", "noviembre", "diciembre"],
}
ABBR_EN = ["Jan.", "Feb.", "Mar.", "Apr.", "May", "Jun.", "Jul.", "Aug.", "Sept.", "Oct.", "Nov.", "Dec."]


def ordinal(d):
    return f"{d}{'th' if 11 <= d % 100 <= 13 else {1: 'st', 2: 'nd', 3: 'rd'}.get(d % 10, 'th')}"


def date(rng, locale):
    y, m, d = rng.randint(1998, 2026), rng.randint(1, 12), rng.randint(1, 28)
    if locale == "en":
        month = MONTHS["en"][m - 1]
        return rng.choice([f"{month} {d}, {y}", f"{ABBR_EN[m - 1]} {d}, {y}", f"{ordinal(d)} of {month} {y}",
                           f"{ordinal(d)} day of {month}, {y}", f"{d} {month} {y}", f"{month} {ordinal(d)}, {y}",
                           f"{m:02d}/{d:02d}/{y}", f"{y}-{m:02d}-{d:02d}", f"{m}/{d}/{y}"])
    if locale == "es":
        return f"{d} de {MONTHS['es'][m - 1]} de {y}"
    month = MONTHS["pt"][m - 1]
    first = "1º" if d == 1 and rng.random() < 0.5 else str(d)
    return rng.choice([f"{first} de {month} de {y}", f"{d:02d}/{m:02d}/{y}", f"{d:02d}.{m:02d}.{y}",
                       f"{y}-{m:02d}-{d:02d}", f"{d} de {month.capitalize()} de {y}", f"{d}-{m:02d}-{y}"])


def timestamp(rng):
    y, m, d = rng.randint(2015, 2026), rng.randint(1, 12), rng.randint(1, 28)
    hh, mm, ss = rng.randint(0, 23), rng.randint(0, 59), rng.randint(0, 59)
    return rng.choice([f"{y}-{m:02d}-{d:02d}T{hh:02d}:{mm:02d}:{ss:02d}Z", f"{y}-{m:02d}-{d:02d} {hh:02d}:{mm:02d}",
                       f"{y}-{m:02d}-{d:02d}T{hh:02d}:{mm:02d}:{ss:02d}-03:00"])


# ---- Amounts ---------------------------------------------------------------------------------

def _group_en(n):
    return f"{n:,}"


def _group_eu(n):
    return f"{n:,}".replace(",", ".")


def amount(rng, locale):
    whole = rng.choice([rng.randint(100, 999), rng.randint(1000, 99999), rng.randint(100000, 2500000)])
    cents = rng.choice([0, 0, rng.randint(1, 99)])
    en = f"{_group_en(whole)}.{cents:02d}"
    eu = f"{_group_eu(whole)},{cents:02d}"
    if locale == "en":
        return rng.choice([f"${en}", f"$ {en}", f"US$ {en}", f"USD {_group_en(whole)}", f"USD {en}", f"€{en}",
                           f"EUR {en}", f"£{en}", f"${_group_en(whole)}"])
    if locale == "br":
        return rng.choice([f"R$ {eu}", f"R$ {eu}", f"R${eu}", f"US$ {en}", f"BRL {eu}"])
    return rng.choice([f"{eu} €", f"€ {eu}", f"{eu} EUR", f"EUR {eu}", f"{eu} euros"])


ONES_EN = "zero one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen sixteen seventeen eighteen nineteen".split()
TENS_EN = "_ _ twenty thirty forty fifty sixty seventy eighty ninety".split()


def words_en(n):
    def below_1000(n):
        out = []
        if n >= 100:
            out += [ONES_EN[n // 100], "hundred"]
            n %= 100
        if n >= 20:
            out.append(TENS_EN[n // 10] + ("-" + ONES_EN[n % 10] if n % 10 else ""))
        elif n:
            out.append(ONES_EN[n])
        return out
    out = []
    for value, word in ((1_000_000, "million"), (1000, "thousand")):
        if n >= value:
            out += below_1000(n // value) + [word]
            n %= value
    return " ".join(out + below_1000(n))


UNIDADES = "zero um dois três quatro cinco seis sete oito nove dez onze doze treze catorze quinze dezesseis dezessete dezoito dezenove".split()
DEZENAS = "_ _ vinte trinta quarenta cinquenta sessenta setenta oitenta noventa".split()
CENTENAS = "_ cento duzentos trezentos quatrocentos quinhentos seiscentos setecentos oitocentos novecentos".split()


def words_pt(n):
    def below_1000(n):
        if n == 100:
            return "cem"
        parts = []
        if n >= 100:
            parts.append(CENTENAS[n // 100])
            n %= 100
        if n >= 20:
            parts.append(DEZENAS[n // 10])
            n %= 10
        if n:
            parts.append(UNIDADES[n])
        return " e ".join(parts)
    parts = []
    millions, rest = divmod(n, 1_000_000)
    thousands, units = divmod(rest, 1000)
    if millions:
        parts.append("um milhão" if millions == 1 else below_1000(millions) + " milhões")
    if thousands:
        parts.append("mil" if thousands == 1 else below_1000(thousands) + " mil")
    if units:
        parts.append(below_1000(units))
    if len(parts) > 1 and (units < 100 or units % 100 == 0) and units:
        return ", ".join(parts[:-1]) + " e " + parts[-1]
    return " ".join(parts)


def amount_words(rng, locale):
    n = rng.choice([rng.randint(2, 99) * 1000, rng.randint(1, 9) * 1000 + rng.randint(1, 9) * 100,
                    rng.randint(100, 999), rng.randint(1, 5) * 1_000_000, rng.randint(11, 950) * 1000 + 500])
    if locale == "en":
        text = words_en(n) + " " + rng.choice(["dollars", "U.S. dollars", "US dollars", "euros", "Dollars"])
        if rng.random() < 0.3:  # Title Case, as headings and some drafters write it
            text = " ".join(w if w in ("U.S.", "US") else "-".join(p.capitalize() for p in w.split("-"))
                            for w in text.split())
        return text
    tail = "de " if n % 1_000_000 == 0 else ""
    return words_pt(n) + " " + tail + rng.choice(["reais", "euros"] if locale == "br" else ["euros"])


def amount_with_words(rng, locale):
    """A figure and the same figure in words, as contracts repeat them."""
    n = rng.choice([rng.randint(2, 99) * 1000, rng.randint(1, 9) * 1000 + rng.randint(1, 9) * 100,
                    rng.randint(11, 950) * 1000 + 500])
    if locale == "en":
        return f"${_group_en(n)}.00", words_en(n) + " " + rng.choice(["dollars", "U.S. dollars"])
    if locale == "br":
        return f"R$ {_group_eu(n)},00", words_pt(n) + " reais"
    return f"{_group_eu(n)},00 €", words_pt(n) + " euros"
