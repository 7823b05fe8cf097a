"""Writes a tiny stand-in for the GLiNER span model and its tokenizer, for the AI tests and
benchmarks.

usage: /usr/bin/python3 make_tiny_gliner.py <out-dir> [--layout word|span|bad]
                                            [--no-ent] [--no-cls]
writes <out-dir>/gliner_large_v2.1.onnx and <out-dir>/gliner_tokenizer.json.

The model takes GLiNER's six inputs and scores span (i, i+w) for class c by a table looked up
with the first token of word i and the first token of the span's last word, so a test decides
which spans score high by the words it writes (see RULES). --layout word gives the
[1, n, 12, 10] output, span gives [1, n*12, 10], bad gives [1, n*12*10], which no scanner
accepts. --no-ent leaves <<ENT>> out of the tokenizer; --no-cls leaves [CLS] and [SEP] out.
"""

import argparse
import json
import string
from pathlib import Path

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

CLASSES = ["person", "email", "phone number", "address", "date of birth", "company",
           "social security number", "bank account", "credit card", "medical record number"]
WORDS = ["alice", "bob", "jane", "doe", "acme", "corp", "tie", "zed"]
# (first word, last word, class) -> logit; everything else scores -8 (sigmoid 0.0003).
RULES = {
    ("alice", "alice", "person"): 4.0,
    ("bob", "bob", "person"): 3.5,
    ("jane", "doe", "person"): 3.0,
    ("jane", "jane", "person"): 1.0,
    ("acme", "corp", "company"): 2.5,
    ("tie", "tie", "person"): 2.0,
    ("tie", "tie", "company"): 2.0,
    ("zed", "zed", "email"): 0.0,  # exactly at the threshold: sigmoid(0) = 0.5
}


def vocabulary(no_cls):
    pieces = ["[PAD]", "[C0]" if no_cls else "[CLS]", "[S0]" if no_cls else "[SEP]", "[UNK]",
              "\u2581"]
    pieces += ["\u2581" + w for w in WORDS]
    pieces += list(string.ascii_letters + string.digits + ".,@-()/:;'\"!?&+#%$")
    return pieces


def tokenizer_json(pieces, no_ent):
    vocab = [[p, 0.0 if i < 4 else -1.0 - 0.01 * i] for i, p in enumerate(pieces)]
    added = [{"id": i, "content": p, "single_word": False, "lstrip": False, "rstrip": False,
              "normalized": False, "special": True} for i, p in enumerate(pieces[:4])]
    for k, content in enumerate(["<<ENT>>", "<<SEP>>"]):
        if content == "<<ENT>>" and no_ent:
            continue
        added.append({"id": len(pieces) + k, "content": content, "single_word": False,
                      "lstrip": False, "rstrip": False, "normalized": False, "special": True})
    return {
        "version": "1.0", "added_tokens": added,
        "normalizer": {"type": "Sequence", "normalizers": [{"type": "Strip"}]},
        "pre_tokenizer": {"type": "Metaspace", "replacement": "\u2581",
                          "prepend_scheme": "always", "split": True},
        "model": {"type": "Unigram", "unk_id": 3, "vocab": vocab, "byte_fallback": False},
    }


def model(pieces, layout):
    v = len(pieces)
    table = np.full((v * v, len(CLASSES)), -8.0, dtype=np.float32)
    for (first, last, label), logit in RULES.items():
        a = pieces.index("\u2581" + first)
        b = pieces.index("\u2581" + last)
        table[a * v + b, CLASSES.index(label)] = logit

    def const(name, value, dtype=np.int64):
        return helper.make_node("Constant", [], [name],
                                value=numpy_helper.from_array(np.array(value, dtype=dtype), name))

    nodes = [
        const("scalar_shape", np.zeros(0)),
        const("one", 1), const("zero", 0), const("axis1", [1]), const("v", v),
        helper.make_node("Reshape", ["text_lengths", "scalar_shape"], ["n"]),
        helper.make_node("Add", ["n", "one"], ["n1"]),
        helper.make_node("Range", ["one", "n1", "one"], ["ks"]),
        helper.make_node("Unsqueeze", ["ks", "axis1"], ["ks2"]),
        helper.make_node("Equal", ["ks2", "words_mask"], ["eq"]),
        helper.make_node("Cast", ["eq"], ["onehot"], to=TensorProto.FLOAT),
        helper.make_node("Cast", ["input_ids"], ["ids_f"], to=TensorProto.FLOAT),
        helper.make_node("Transpose", ["ids_f"], ["ids_col"], perm=[1, 0]),
        helper.make_node("MatMul", ["onehot", "ids_col"], ["tok_f"]),
        helper.make_node("Cast", ["tok_f"], ["tok_2d"], to=TensorProto.INT64),
        helper.make_node("Squeeze", ["tok_2d", "axis1"], ["word_tok"]),
        helper.make_node("Gather", ["span_idx", "zero"], ["starts"], axis=2),
        helper.make_node("Gather", ["span_idx", "one"], ["ends"], axis=2),
        helper.make_node("Sub", ["n", "one"], ["last"]),
        helper.make_node("Min", ["ends", "last"], ["ends_c"]),
        helper.make_node("Gather", ["word_tok", "starts"], ["tok_s"], axis=0),
        helper.make_node("Gather", ["word_tok", "ends_c"], ["tok_e"], axis=0),
        helper.make_node("Mul", ["tok_s", "v"], ["row"]),
        helper.make_node("Add", ["row", "tok_e"], ["idx"]),
        helper.make_node("Gather", ["table", "idx"], ["per_span"], axis=0),
    ]
    if layout == "word":
        nodes += [const("axis0", [0]), const("lead", [1]), const("tail", [12, 10]),
                  helper.make_node("Unsqueeze", ["n", "axis0"], ["n_1d"]),
                  helper.make_node("Concat", ["lead", "n_1d", "tail"], ["shape4"], axis=0),
                  helper.make_node("Reshape", ["per_span", "shape4"], ["logits"])]
    elif layout == "span":
        nodes += [helper.make_node("Identity", ["per_span"], ["logits"])]
    else:
        nodes += [const("flat", [1, -1]),
                  helper.make_node("Reshape", ["per_span", "flat"], ["logits"])]

    i64 = TensorProto.INT64
    inputs = [helper.make_tensor_value_info("input_ids", i64, [1, "L"]),
              helper.make_tensor_value_info("attention_mask", i64, [1, "L"]),
              helper.make_tensor_value_info("words_mask", i64, [1, "L"]),
              helper.make_tensor_value_info("text_lengths", i64, [1, 1]),
              helper.make_tensor_value_info("span_idx", i64, [1, "S", 2]),
              helper.make_tensor_value_info("span_mask", i64, [1, "S"])]
    shape = {"word": [1, "n", 12, 10], "span": [1, "S", 10], "bad": [1, "F"]}[layout]
    output = helper.make_tensor_value_info("logits", TensorProto.FLOAT, shape)
    graph = helper.make_graph(nodes, "tiny_gliner", inputs, [output],
                              initializer=[numpy_helper.from_array(table, "table")])
    m = helper.make_model(graph, opset_imports=[helper.make_opsetid("", 13)])
    m.ir_version = 8
    onnx.checker.check_model(m)
    return m


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out")
    parser.add_argument("--layout", choices=["word", "span", "bad"], default="word")
    parser.add_argument("--no-ent", action="store_true")
    parser.add_argument("--no-cls", action="store_true")
    args = parser.parse_args()
    out = Path(args.out)
    out.mkdir(parents=True, exist_ok=True)
    pieces = vocabulary(args.no_cls)
    onnx.save(model(pieces, args.layout), str(out / "gliner_large_v2.1.onnx"))
    (out / "gliner_tokenizer.json").write_text(
        json.dumps(tokenizer_json(pieces, args.no_ent), ensure_ascii=False), encoding="utf-8")


if __name__ == "__main__":
    main()
