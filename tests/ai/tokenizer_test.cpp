/*
 * Checks the Unigram tokenizer that loads from a tokenizer.json document. It covers hand-worked
 * segmentations over a twelve-piece vocabulary, lookup of added tokens, the Metaspace and
 * byte-fallback options, the configurations it refuses to load, and a word-by-word comparison with
 * the `tokenizers` package. Most tests build small_tokenizer(), change one field of its JSON, load
 * it through from_json and compare encode's ids with a list. An id is a vocabulary position, so
 * every expected list follows the order of the pieces below.
 */
#include "ai/tokenizer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "support/test_support.h"

namespace veldra::llm {
namespace {

using nlohmann::json;
using Ids = std::vector<std::uint32_t>;

// A hand-made Unigram vocabulary small enough to work the best segmentation out by hand.
// min score -3.5, so an unknown character costs -13.5.
json small_tokenizer() {
  // Each entry is a [piece, score] pair, and its position is its id: <unk> 0, [CLS] 1, [SEP] 2,
  // "▁" 3, "▁a" 4, "b" 5, "▁ab" 6, "c" 7, "bc" 8, "é" 9, the double quote 10, "<0x78>" 11.
  json vocab = json::array();
  for (auto [piece, score] :
       std::initializer_list<std::pair<const char*, double>>{{"<unk>", 0.0},
                                                             {"[CLS]", 0.0},
                                                             {"[SEP]", 0.0},
                                                             {"\u2581", -2.0},
                                                             {"\u2581a", -1.0},
                                                             {"b", -3.0},
                                                             {"\u2581ab", -3.5},
                                                             {"c", -2.0},
                                                             {"bc", -1.0},
                                                             {"\xC3\xA9", -2.0},
                                                             {"\"", -2.0},
                                                             {"<0x78>", -3.0}}) {
    vocab.push_back(json::array({piece, score}));
  }
  // The normalizers run in order: "``" becomes a double quote, outer white space is stripped, then
  // runs of two or more spaces become one. Metaspace then turns each space into "▁" and, with
  // "always", puts one before the text. The added token <<ENT>> takes id 12, past the twelve
  // vocabulary entries, so it exists only as an added token.
  return {
      {"added_tokens",
       {{{"id", 0}, {"content", "<unk>"}, {"special", true}},
        {{"id", 1}, {"content", "[CLS]"}, {"special", true}},
        {{"id", 2}, {"content", "[SEP]"}, {"special", true}},
        {{"id", 12}, {"content", "<<ENT>>"}, {"special", true}}}},
      {"normalizer",
       {{"type", "Sequence"},
        {"normalizers",
         {{{"type", "Replace"}, {"pattern", {{"String", "``"}}}, {"content", "\""}},
          {{"type", "Strip"}, {"strip_left", true}, {"strip_right", true}},
          {{"type", "Replace"}, {"pattern", {{"Regex", " {2,}"}}}, {"content", " "}}}}}},
      {"pre_tokenizer",
       {{"type", "Metaspace"},
        {"replacement", "\u2581"},
        {"prepend_scheme", "always"},
        {"split", true}}},
      {"model", {{"type", "Unigram"}, {"unk_id", 0}, {"byte_fallback", false}, {"vocab", vocab}}}};
}

// Throws the load error, so a broken fixture fails the test with its message instead of
// dereferencing an empty result.
Tokenizer load(const json& j) {
  auto t = Tokenizer::from_json(j.dump());
  if (!t) throw std::runtime_error(t.error());
  return std::move(*t);
}

TEST(Tokenizer, EncodesTheBestScoringSegmentation) {
  Tokenizer t = load(small_tokenizer());
  struct Case {
    const char* text;
    Ids ids;
    const char* why;
  };
  for (const Case& c : {
           // Worked cases: "abc" becomes "▁abc", where "▁a"+"bc" scores -1-1 = -2 and "▁ab"+"c"
           // scores -3.5-2 = -5.5. "axb" keeps "▁a" and "b" around one unknown. "``a" becomes
           // "▁\"a": "▁" and the quote are pieces, but a bare "a" is not, because only "▁a" is.
           Case{"ab", {6}, "one piece (-3.5) beats two (-4)"},
           Case{"abc", {4, 8}, "a later long piece changes the first cut (-2 against -5.5)"},
           Case{"xyz", {3, 0}, "a run of unknown characters is one unknown token"},
           Case{"axb", {4, 0, 5}, "an unknown character between known ones"},
           Case{"\xC3\xA9", {3, 9}, "pieces are matched on UTF-8 bytes"},
           Case{"[CLS]", {3, 0}, "special tokens written in the text are not matched"},
           Case{"a  b", {4, 3, 5}, "spaces become word starts; runs of spaces collapse"},
           Case{"  ab  ", {6}, "outer white space is stripped"},
           Case{"``a", {3, 10, 0}, "literal replacement before segmentation"},
           Case{"", {}, "nothing in, nothing out"},
           Case{"   ", {}, "white space only normalizes to nothing"},
       }) {
    auto ids = t.encode(c.text);
    // ASSERT stops before *ids is read on an error; the why text names the failing case.
    ASSERT_TRUE(ids.has_value()) << c.why << ": " << ids.error();
    EXPECT_EQ(*ids, c.ids) << c.why;
  }
}

TEST(Tokenizer, LooksUpAddedTokensBeforeTheVocabulary) {
  Tokenizer t = load(small_tokenizer());
  // <<ENT>> is found only among the added tokens, [CLS] is both added and in the vocabulary with
  // the same id, and "▁ab" is found only in the vocabulary. A string that is in neither gives
  // nullopt, not the unknown id.
  EXPECT_EQ(t.token_to_id("<<ENT>>"), 12u);
  EXPECT_EQ(t.token_to_id("[CLS]"), 1u);
  EXPECT_EQ(t.token_to_id("\u2581ab"), 6u);
  EXPECT_EQ(t.token_to_id("<<SEP>>"), std::nullopt);
}

TEST(Tokenizer, MetaspaceVariantsAndByteFallback) {
  struct Case {
    const char* what;
    std::function<void(json&)> edit;
    const char* text;
    Ids ids;
  };
  // With split false, "a a" stays the single piece "▁a▁a", which is cut into "▁a" twice. With byte
  // fallback on, the "x" after "▁" becomes the byte piece "<0x78>" (11). In "xy", the y byte has
  // no piece, so the whole run becomes <unk>.
  for (const Case& c : {
           // Without a prepended "▁", "bc" is exactly the piece "bc" (8) and is not "▁" followed
           // by "bc".
           Case{"never prepend",
                [](json& j) { j["pre_tokenizer"]["prepend_scheme"] = "never"; },
                "bc",
                {8}},
           Case{"legacy add_prefix_space",
                [](json& j) {
                  // When prepend_scheme is absent, the older add_prefix_space false must act as
                  // "never".
                  j["pre_tokenizer"].erase("prepend_scheme");
                  j["pre_tokenizer"]["add_prefix_space"] = false;
                },
                "bc",
                {8}},
           Case{"no split keeps one piece",
                [](json& j) { j["pre_tokenizer"]["split"] = false; },
                "a a",
                {4, 4}},
           Case{"byte fallback for a known byte",
                [](json& j) { j["model"]["byte_fallback"] = true; },
                "x",
                {3, 11}},
           Case{"byte fallback needs every byte",
                [](json& j) { j["model"]["byte_fallback"] = true; },
                "xy",
                {3, 0}},
       }) {
    // Each case starts from a fresh copy, so one edit cannot leak into the next case.
    json j = small_tokenizer();
    c.edit(j);
    auto ids = load(j).encode(c.text);
    ASSERT_TRUE(ids.has_value()) << c.what << ": " << ids.error();
    EXPECT_EQ(*ids, c.ids) << c.what;
  }
}

TEST(Tokenizer, RejectsWhatItCannotRunFaithfully) {
  struct Case {
    const char* what;
    std::function<void(json&)> edit;
    const char* error_part;
  };
  // Each edit breaks one part of the file, and the error must name that part. unk_id 99 lies past
  // the twelve entries. ["x", "y"] puts a string where the score belongs.
  for (const Case& c : {
           Case{"another model", [](json& j) { j["model"]["type"] = "BPE"; }, "BPE"},
           Case{"an unknown normalizer",
                [](json& j) {
                  j["normalizer"]["normalizers"][0] = {{"type", "NFKC"}};
                },
                "NFKC"},
           Case{"an unknown pre-tokenizer",
                [](json& j) {
                  j["pre_tokenizer"] = {{"type", "ByteLevel"}};
                },
                "ByteLevel"},
           Case{"an empty vocabulary", [](json& j) { j["model"]["vocab"] = json::array(); },
                "empty vocabulary"},
           Case{"unk id out of range", [](json& j) { j["model"]["unk_id"] = 99; }, "unk_id"},
           Case{"a bad character map",
                [](json& j) {
                  j["normalizer"]["normalizers"][0] = {{"type", "Precompiled"},
                                                       {"precompiled_charsmap", "AAAA"}};
                },
                "precompiled_charsmap"},
           Case{"a vocabulary entry of the wrong type",
                [](json& j) {
                  j["model"]["vocab"][3] = json::array({"x", "y"});
                },
                "[piece, score]"},
       }) {
    json j = small_tokenizer();
    c.edit(j);
    auto t = Tokenizer::from_json(j.dump());
    ASSERT_FALSE(t.has_value()) << c.what;
    EXPECT_NE(t.error().find(c.error_part), std::string::npos) << c.what << ": " << t.error();
  }
  // Text that is not JSON at all is refused too.
  EXPECT_FALSE(Tokenizer::from_json("{not json").has_value());
}

TEST(Tokenizer, UnknownCharacterWithoutUnkIdIsAnError) {
  json j = small_tokenizer();
  // Without unk_id, text whose characters all have pieces still encodes. A run of unknown
  // characters has no id to become, so encode fails and names unk_id.
  j["model"].erase("unk_id");
  Tokenizer t = load(j);
  EXPECT_TRUE(t.encode("ab").has_value());
  auto ids = t.encode("xyz");
  ASSERT_FALSE(ids.has_value());
  EXPECT_NE(ids.error().find("unk_id"), std::string::npos);
}

// Trains a real SentencePiece Unigram model with the nmt_nfkc character map, converts it to
// tokenizer.json and compares our ids with the reference implementation's (the `tokenizers`
// npm package, installed by scripts/setup) over several thousand English and Portuguese
// words, odd characters included.
TEST(TokenizerDifferential, MatchesTheReferenceImplementationWordByWord) {
  const std::filesystem::path tools =
      std::filesystem::path(VELDRA_SOURCE_DIR) / "tests/support/tokenizer_reference";
  // Without the node package the test fails with a setup hint; it does not skip.
  ASSERT_TRUE(std::filesystem::exists(tools / "node_modules/tokenizers"))
      << "run scripts/setup to install the reference tokenizer";
  testing::TempDir dir;
  const std::string out = dir.path().string();
  std::string make =
      "/usr/bin/python3 '" + (tools / "make_tokenizer.py").string() + "' '" + out + "'";
  // make_tokenizer.py writes tokenizer.json and words.jsonl into the temporary directory. The node
  // script reads both files and writes ids.jsonl, with one JSON id list per word line.
  ASSERT_EQ(std::system(make.c_str()), 0) << make;
  std::string reference = "node '" + (tools / "reference_ids.mjs").string() + "' '" + out +
                          "/tokenizer.json' '" + out + "/words.jsonl' > '" + out + "/ids.jsonl'";
  ASSERT_EQ(std::system(reference.c_str()), 0) << reference;

  auto tokenizer = Tokenizer::from_json(testing::read_all(dir.path() / "tokenizer.json"));
  ASSERT_TRUE(tokenizer.has_value()) << tokenizer.error();
  std::ifstream words(dir.path() / "words.jsonl");
  std::ifstream ids(dir.path() / "ids.jsonl");
  std::string word_line;
  std::string id_line;
  int compared = 0;
  int mismatches = 0;
  // Lines are paired by position, so ids.jsonl must have a line for each word; lines left over in
  // ids.jsonl are not checked.
  while (std::getline(words, word_line)) {
    ASSERT_TRUE(std::getline(ids, id_line)) << "reference ids end early";
    const std::string word = json::parse(word_line).get<std::string>();
    const Ids expected = json::parse(id_line).get<Ids>();
    auto got = tokenizer->encode(word);
    ++compared;
    if (!got || *got != expected) {
      // Only the first 20 mismatches are reported, each with its normalized text so that a
      // normalization difference can be told from a segmentation difference. The count still
      // covers every word.
      if (++mismatches <= 20) {
        ADD_FAILURE() << "word " << word_line << " expected " << id_line << " got "
                      << (got ? json(*got).dump() : got.error()) << " normalized "
                      << json(tokenizer->normalize(word)).dump();
      }
    }
  }
  EXPECT_EQ(mismatches, 0) << "of " << compared << " words";
  // The lower bound keeps the test from passing when the scripts produce too few words.
  EXPECT_GE(compared, 3000);
}

}  // namespace
}  // namespace veldra::llm
