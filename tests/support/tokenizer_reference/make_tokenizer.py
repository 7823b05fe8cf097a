"""Builds a small SentencePiece Unigram tokenizer in the tokenizer.json format and a list of
test words, for the tokenizer's differential test.

usage: /usr/bin/python3 make_tokenizer.py <out-dir>
writes <out-dir>/tokenizer.json and <out-dir>/words.jsonl (one JSON string per line).

The tokenizer has the shape of GLiNER's DeBERTa-v3 tokenizer: Replace, Strip, the
Precompiled nmt_nfkc character map and a Replace by regex as normalizers, the Metaspace
pre-tokenizer and a Unigram model, plus the added tokens the scanner looks up by id.
"""

import base64
import json
import random
import subprocess
import sys
from pathlib import Path

import sentencepiece.sentencepiece_model_pb2 as model_pb2

ENGLISH = """the agreement party parties shall hereby between company limited contract services
payment invoice amount total due date signed witness whereas provided including pursuant
clause section schedule annex term termination notice writing effective confidential
information employee employer salary address street avenue road city state country phone
email number account bank transfer name person director manager officer representative
obligations rights liability indemnify damages governing law jurisdiction court dispute
arbitration delivery goods price tax value added registration office registered birth
security social card credit medical record patient hospital insurance policy premium
renewal lease tenant landlord property premises rent deposit month year day week hour
minute within after before upon under over above following preceding hereinafter thereof
whereof herein such any all each every other same this that these those which who whom
whose where when what while until unless except also only both either neither nor not
have has had been being was were will would could should might must may can do does did
make made take taken give given receive received send sent keep kept hold held pay paid
""".split()

PORTUGUESE = """contrato partes parte cláusula prestação serviços pagamento valor total
vencimento assinatura testemunha considerando conforme incluindo termos rescisão aviso
escrito vigência confidencial informação empregado empregador salário endereço rua
avenida cidade estado país telefone número conta banco transferência nome pessoa
diretor gerente representante obrigações direitos responsabilidade indenização danos
foro comarca disputa arbitragem entrega mercadorias preço imposto registro escritório
nascimento segurança cartão crédito médico prontuário paciente hospital seguro apólice
renovação locação inquilino locador imóvel aluguel caução mês ano dia semana hora
após antes sobre sob acima seguinte presente doravante este esta estes estas aquele
aquela qual quais onde quando enquanto até salvo exceto também apenas ambos não nem
será seria poderá deverá deve pode faz feito recebe recebido envia enviado mantém pago
ação informações coração órgão mãe pão irmã João José Conceição São Paulo Brasília
Florianópolis Niterói Maceió Goiânia Belém Vitória Ribeirão Preto Guarulhos CPF CNPJ
""".split()

NAMES = """Maria Silva Santos Oliveira Souza Rodrigues Ferreira Alves Pereira Lima Gomes
Costa Ribeiro Martins Carvalho Almeida Lopes Soares Fernandes Vieira Barbosa Rocha Dias
John Smith Johnson Williams Brown Jones Garcia Miller Davis Wilson Anderson Taylor Thomas
Moore Jackson Martin Lee Thompson White Harris Clark Lewis Robinson Walker Young Allen
Ltda S.A. Inc. LLC GmbH Corp. Acme Globex Initech Umbrella Stark Wayne
""".split()

# Characters outside the training text, chosen to exercise the character map: compatibility
# forms, combining sequences, format and control characters, scripts the model never saw.
ODD = [
    "ＡＢＣ１２３", "ﬁnal", "ﬀ", "①②", "x²", "Ⅻ", "½", "㍿", "Å", "K", "ǅ", "ß", "İstanbul",
    "Jose\u0301", "Joa\u0303o", "Conceic\u0327a\u0303o", "e\u0301\u0301", "n\u0303\u0308",
    "co\u00adop", "a\u200bb", "a\u200db", "\ufeffstart", "x\u0007y", "\u2026", "–", "—",
    "“quoted”", "``quoted''", "''", "``", "R$1.234,56", "€100", "£5", "¥", "100%",
    "👍", "👍🏽", "👨\u200d👩\u200d👧", "🇧🇷", "東京", "Москва", "Ελλάδα", "محمد", "한국어",
    "\u1112\u1161\u11ab", "ก่", "नमस्ते", "ǆungla", "ﬃ", "™", "℃", "№5", "ª", "º",
    "maria@example.com", "+55(11)98765-4321", "123.456.789-09", "12.345.678/0001-90",
    "https://example.org/a?b=c", "C:\\path", "[brackets]", "{braces}", "<angle>", "a|b",
    "\u00a8", "\u02dc", "\u0301", "\u0301a", "ａｂｃ", "ｶﾀｶﾅ", "\u3099", "か\u3099", "\u200b",
    "\u00ad", "\u200b\u200b", "x\u200b\u200by",
]

WHITE_SPACE = set(range(9, 14)) | {32, 0x85, 0xA0, 0x1680, 0x2028, 0x2029, 0x202F, 0x205F,
                                   0x3000} | set(range(0x2000, 0x200B))
SPECIAL = ["<unk>", "<s>", "</s>", "<<ENT>>", "<<SEP>>", "[CLS]", "[SEP]"]


def usable(word):
    return (word and not any(ord(c) in WHITE_SPACE or c.isspace() or ord(c) == 0 for c in word)
            and not any(s in word for s in SPECIAL))


def corpus(rng):
    lines = []
    for _ in range(6000):
        pool = ENGLISH if rng.random() < 0.5 else PORTUGUESE
        words = [rng.choice(pool) for _ in range(rng.randint(6, 16))]
        for i in range(rng.randint(0, 3)):
            words.insert(rng.randrange(len(words) + 1), rng.choice(NAMES))
        words[0] = words[0].capitalize()
        lines.append(" ".join(words) + rng.choice([".", ";", ":", ",", "!", "?"]))
    return "\n".join(lines) + "\n"


def random_char(rng):
    while True:
        cp = rng.choice([rng.randrange(0x21, 0x250), rng.randrange(0x250, 0x3000),
                         rng.randrange(0x3000, 0xD800), rng.randrange(0xE000, 0x10000),
                         rng.randrange(0x10000, 0x20000)])
        c = chr(cp)
        if usable(c):
            return c


def words(rng):
    out = []
    vocab = ENGLISH + PORTUGUESE + NAMES
    for w in vocab:
        out += [w, w.upper(), w.capitalize(), w + ",", "(" + w + ")", w + ".", "\"" + w + "\""]
    for _ in range(800):
        out.append(rng.choice(vocab) + rng.choice(vocab))
    for _ in range(300):
        out.append(str(rng.randrange(10 ** rng.randint(1, 12))))
    out += ODD
    for _ in range(1500):
        w = list(rng.choice(vocab))
        for _ in range(rng.randint(1, 3)):
            w.insert(rng.randrange(len(w) + 1), random_char(rng))
        out.append("".join(w))
    return [w for w in out if usable(w)]


def tokenizer_json(model_file):
    proto = model_pb2.ModelProto()
    proto.ParseFromString(model_file.read_bytes())
    vocab = [[p.piece, p.score] for p in proto.pieces]
    special_types = {model_pb2.ModelProto.SentencePiece.CONTROL,
                     model_pb2.ModelProto.SentencePiece.UNKNOWN}
    added = [{"id": i, "content": p.piece, "single_word": False, "lstrip": False,
              "rstrip": False, "normalized": False, "special": True}
             for i, p in enumerate(proto.pieces) if p.type in special_types]
    for content in ["<<ENT>>", "<<SEP>>"]:
        added.append({"id": len(vocab) + len(added) - 3, "content": content, "single_word": False,
                      "lstrip": False, "rstrip": False, "normalized": False, "special": True})
    charsmap = base64.b64encode(proto.normalizer_spec.precompiled_charsmap).decode()
    return {
        "version": "1.0",
        "truncation": None,
        "padding": None,
        "added_tokens": added,
        "normalizer": {"type": "Sequence", "normalizers": [
            {"type": "Replace", "pattern": {"String": "``"}, "content": "\""},
            {"type": "Replace", "pattern": {"String": "''"}, "content": "\""},
            {"type": "Strip", "strip_left": True, "strip_right": True},
            {"type": "Precompiled", "precompiled_charsmap": charsmap},
            {"type": "Replace", "pattern": {"Regex": " {2,}"}, "content": " "},
        ]},
        "pre_tokenizer": {"type": "Sequence", "pretokenizers": [
            {"type": "Metaspace", "replacement": "\u2581", "prepend_scheme": "always",
             "split": True},
        ]},
        "post_processor": None,
        "decoder": {"type": "Metaspace", "replacement": "\u2581", "prepend_scheme": "always",
                    "split": True},
        "model": {"type": "Unigram", "unk_id": proto.trainer_spec.unk_id, "vocab": vocab,
                  "byte_fallback": False},
    }


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    rng = random.Random(20240611)
    (out / "corpus.txt").write_text(corpus(rng), encoding="utf-8")
    subprocess.run(["spm_train", f"--input={out / 'corpus.txt'}", f"--model_prefix={out / 'spm'}",
                    "--model_type=unigram", "--normalization_rule_name=nmt_nfkc",
                    "--vocab_size=1000", "--hard_vocab_limit=false", "--character_coverage=0.995",
                    "--minloglevel=2"],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    (out / "tokenizer.json").write_text(
        json.dumps(tokenizer_json(out / "spm.model"), ensure_ascii=False), encoding="utf-8")
    with open(out / "words.jsonl", "w", encoding="utf-8") as f:
        for w in words(rng):
            f.write(json.dumps(w) + "\n")


if __name__ == "__main__":
    main()
