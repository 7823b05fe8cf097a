/*
 * Checks the GLiNER scanner against a tiny generated model: each test loads a runtime from a
 * temporary folder with tiny_runtime, scans text and compares the findings, reduced to Found
 * records, with fixed expectations. Reports collects every progress call as a (count, phase) pair.
 * Other tests call the gliner helpers directly, for input tensors, chunk windows and span
 * selection, and the last runs the full detection pipeline with the AI layer to check that earlier
 * layers keep their ranges.
 */
#include "ai/llm_scanner.h"

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <sstream>

#include "ai/gliner.h"
#include "ai/model_manager.h"
#include "detection/pipeline.h"
#include "pipeline/regex_scanner.h"
#include "support/test_support.h"
#include "tiny_model.h"

namespace veldra::llm {
namespace {

using pipeline::PiiCategory;
using pipeline::PiiEntity;

// The tiny model loaded from a fresh folder; `flags` go to the model generator.
std::unique_ptr<LlmRuntime> tiny_runtime(const std::string& flags = "") {
  testing::TempDir dir;
  testing::make_tiny_model(dir.path() / "models", flags);
  auto runtime = load_model(dir.path());
  // A load failure throws, so a bad generator flag stops the test at once with the loader's
  // message.
  if (!runtime) throw std::runtime_error(runtime.error());
  return std::move(*runtime);
}

struct Found {
  PiiCategory category;
  std::string text;
  std::uint64_t start;
  std::uint64_t end;
  bool operator==(const Found&) const = default;
};

// Checks two rules on each entity: it comes from the llm layer, and its text length equals end
// minus start, so offsets count bytes of the page.
std::vector<Found> found(const std::vector<PiiEntity>& entities) {
  std::vector<Found> out;
  for (const PiiEntity& e : entities) {
    EXPECT_EQ(e.detection_layer, "llm");
    EXPECT_EQ(e.original_text.size(), e.end_offset - e.start_offset);
    out.push_back({e.category, e.original_text, e.start_offset, e.end_offset});
  }
  return out;
}

struct Reports {
  std::vector<std::pair<std::uint64_t, std::string>> seen;
  // The lambda captures this, so a Reports must stay where it was built; a copy would keep writing
  // into the original.
  ProgressFn fn = [this](std::uint64_t count, const std::string& phase) {
    seen.emplace_back(count, phase);
  };
};

// Word i starts at byte 2*i while every earlier word is "x"; for example count 3, at 1 and "bob"
// give "x bob x".
std::string words_with(std::size_t count, std::size_t at, const std::string& word) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    if (i) text += ' ';
    text += i == at ? word : "x";
  }
  return text;
}

TEST(LlmScanner, BothOutputLayoutsGiveTheSameFindings) {
  // "Contract: " is 10 bytes, so "alice" spans 10..15; tab and newline separate words like spaces,
  // and trailing punctuation stays part of a word.
  const std::string text = "Contract: alice\tand jane doe,\nfor acme corp; tie zed.";
  const std::vector<Found> expected = {
      {PiiCategory::PersonName, "alice", 10, 15},
      {PiiCategory::PersonName, "jane doe,", 20, 29},
      {PiiCategory::CompanyName, "acme corp;", 34, 44},
      {PiiCategory::PersonName, "tie", 45, 48},  // person and company tie: person came first
      {PiiCategory::Email, "zed.", 49, 53},      // sigmoid exactly 0.5 is accepted
  };
  // The generator writes the scores in one of two shapes, per word and width or as a flat span
  // list, as the error text in the failure test names; both must decode to the same findings.
  for (const char* layout : {"--layout word", "--layout span"}) {
    auto runtime = tiny_runtime(layout);
    Reports reports;
    auto entities = scan(*runtime, text, 7, {}, &reports.fn);
    EXPECT_EQ(found(entities), expected) << layout;
    ASSERT_EQ(entities.size(), expected.size());
    EXPECT_EQ(entities[0].page, 7u);
    EXPECT_EQ(entities[0].replacement, pipeline::replacement_label(PiiCategory::PersonName));
    // The first finding's score is the sigmoid of 4, 1/(1+e^-4), about 0.982.
    EXPECT_NEAR(entities[0].confidence, 1.0 / (1.0 + std::exp(-4.0)), 1e-6);
    EXPECT_EQ(entities[4].confidence, 0.5);
    // Progress: count 0 with "chunk 1/1" before the chunk, then the five findings with "done".
    EXPECT_EQ(reports.seen, (decltype(reports.seen){{0, "chunk 1/1"}, {5, "done"}})) << layout;
  }
}

TEST(LlmScanner, ClaimedRangesDropEveryOverlappingSpan) {
  auto runtime = tiny_runtime();
  const std::string text = "alice met jane doe";
  // One byte of "doe" is enough to drop "jane doe"; "jane" alone lost the selection to it.
  auto entities = scan(*runtime, text, 0, {{16, 17}}, nullptr);
  EXPECT_EQ(found(entities), (std::vector<Found>{{PiiCategory::PersonName, "alice", 0, 5}}));
  // Byte 4 is the last of "alice" and byte 10 the first of "jane", so every candidate overlaps a
  // claimed range.
  entities = scan(*runtime, text, 0, {{4, 5}, {10, 11}}, nullptr);
  EXPECT_TRUE(entities.empty());
}

// Bytes: "é" 0..2, space 2, "alice" 3..8, U+00A0 8..10, "bob" 10..13, U+3000 13..16, "zed" 16..19;
// "é" itself is not reported.
TEST(LlmScanner, OffsetsAreBytesAndWhiteSpaceIsUnicode) {
  auto runtime = tiny_runtime();
  // "é" is two bytes; U+00A0 and U+3000 separate words like a space does.
  const std::string text =
      "\xC3\xA9 alice\xC2\xA0"
      "bob\xE3\x80\x80"
      "zed";
  auto entities = scan(*runtime, text, 0, {}, nullptr);
  EXPECT_EQ(found(entities), (std::vector<Found>{{PiiCategory::PersonName, "alice", 3, 8},
                                                 {PiiCategory::PersonName, "bob", 10, 13},
                                                 {PiiCategory::Email, "zed", 16, 19}}));
}

TEST(LlmScanner, ChunksOverlapAndReportAnEntityInTheOverlapOnce) {
  auto runtime = tiny_runtime();
  struct Case {
    std::size_t words;
    std::size_t at;
    std::vector<std::string> phases;
  };
  // 150 words fit one chunk; 151 words give windows [0,150) and [130,151), so "bob" at 140 lies in
  // both yet must appear once, and at 150 only in the second.
  for (const Case& c :
       {Case{150, 149, {"chunk 1/1", "done"}}, Case{151, 140, {"chunk 1/2", "chunk 2/2", "done"}},
        Case{151, 150, {"chunk 1/2", "chunk 2/2", "done"}}}) {
    const std::string text = words_with(c.words, c.at, "bob");
    Reports reports;
    auto entities = scan(*runtime, text, 0, {}, &reports.fn);
    ASSERT_EQ(entities.size(), 1u) << c.words << " words, bob at " << c.at;
    EXPECT_EQ(entities[0].start_offset, 2 * c.at);
    std::vector<std::string> phases;
    for (std::size_t i = 0; i < reports.seen.size(); ++i) {
      phases.push_back(reports.seen[i].second);
      // Before chunk k+1 the count is k, the chunks already done, even when "bob" sits only in
      // chunk 2; the final "done" carries the number of findings, here 1.
      const std::uint64_t count = i + 1 == reports.seen.size() ? 1 : i;
      EXPECT_EQ(reports.seen[i].first, count) << reports.seen[i].second;
    }
    EXPECT_EQ(phases, c.phases);
  }
}

TEST(LlmScanner, WhiteSpaceOnlyPageReportsNothing) {
  auto runtime = tiny_runtime();
  // Empty text, ASCII white space and Unicode spaces alone give no words, so no chunk runs and not
  // even "done" is reported.
  for (const char* text : {"", " \t\n", "\xE3\x80\x80\xC2\xA0"}) {
    Reports reports;
    EXPECT_TRUE(scan(*runtime, text, 0, {}, &reports.fn).empty());
    EXPECT_TRUE(reports.seen.empty());
  }
}

// Every chunk failure is logged once at warning level and only removes that chunk's findings.
TEST(LlmScanner, ChunkFailuresAreLoggedAndYieldNothing) {
  struct Case {
    const char* flags;
    const char* message;
  };
  // --no-ent leaves the entity marker out of the tokenizer; --layout bad writes scores in a shape
  // matching neither accepted layout.
  for (const Case& c : {Case{"--no-ent", "special token <<ENT>> not in tokenizer vocab"},
                        Case{"--layout bad",
                             "unexpected logits shape [1, 18000]; expected [1,150,12,10] or "
                             "[1,1800,10]"}}) {
    auto runtime = tiny_runtime(c.flags);
    std::ostringstream log;
    auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(log);
    auto previous = spdlog::default_logger();
    // The default logger writes into `log` just for the scan and is put back before any assertion,
    // so later tests log normally.
    spdlog::set_default_logger(std::make_shared<spdlog::logger>("test", sink));
    Reports reports;
    // 208 words make two windows, [0,150) and [130,208), so both chunk 0 and chunk 1 must log a
    // failure.
    auto entities = scan(*runtime, words_with(208, 3, "alice"), 0, {}, &reports.fn);
    spdlog::set_default_logger(previous);
    EXPECT_TRUE(entities.empty()) << c.flags;
    // With every chunk failed, "done" carries 0 findings.
    EXPECT_EQ(reports.seen.back(), (std::pair<std::uint64_t, std::string>{0, "done"}));
    const std::string text = log.str();
    EXPECT_NE(text.find("[warning] GLiNER inference failed for chunk 0: " + std::string(c.message)),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("GLiNER inference failed for chunk 1: "), std::string::npos) << text;
  }
}

TEST(LlmScanner, MissingClsAndSepFallBackToIdsOneAndTwo) {
  auto runtime = tiny_runtime("--no-cls");
  // The tokenizer has no start or end token here; the ids are framed by 1 and 2 instead, and the
  // scan still finds the name.
  auto inputs = gliner::build_inputs(runtime->tokenizer, gliner::split_words("alice"), 0, 1);
  ASSERT_TRUE(inputs.has_value()) << inputs.error();
  const auto& ids = (*inputs)[0].data;
  EXPECT_EQ(ids.front(), 1);
  EXPECT_EQ(ids.back(), 2);
  EXPECT_EQ(found(scan(*runtime, "alice", 0, {}, nullptr)),
            (std::vector<Found>{{PiiCategory::PersonName, "alice", 0, 5}}));
}

TEST(Gliner, InputsFollowTheModelsConventions) {
  auto runtime = tiny_runtime();
  const auto words = gliner::split_words("q alice zz bob");
  // The last two arguments select words 1 to 4 of "q alice zz bob".
  auto inputs = gliner::build_inputs(runtime->tokenizer, words, 1, 4);  // alice zz bob
  ASSERT_TRUE(inputs.has_value()) << inputs.error();
  ASSERT_EQ(inputs->size(), 6u);
  std::vector<std::string> names;
  for (const auto& in : *inputs) names.push_back(in.name);
  EXPECT_EQ(names, (std::vector<std::string>{"input_ids", "attention_mask", "words_mask",
                                             "text_lengths", "span_idx", "span_mask"}));
  const auto& ids = (*inputs)[0].data;
  const auto& mask = (*inputs)[2].data;
  // "zz" is two tokens ("▁", then "z" twice): only its first token is numbered.
  const std::size_t prompt = ids.size() - 1 - 1 - 3 - 1;
  EXPECT_EQ(std::vector<std::int64_t>(mask.begin() + prompt, mask.end()),
            (std::vector<std::int64_t>{1, 2, 0, 0, 3, 0}));
  EXPECT_EQ(ids[prompt], *runtime->tokenizer.token_to_id("\u2581alice"));
  // <<SEP>> ends the prompt right before the text.
  EXPECT_EQ(ids[prompt - 1], *runtime->tokenizer.token_to_id("<<SEP>>"));
  // text_lengths holds the word count, 3.
  EXPECT_EQ((*inputs)[3].data, (std::vector<std::int64_t>{3}));
  // Three words times 12 widths make 36 candidate spans, each a (start, end) word pair, at index
  // word * 12 + offset.
  EXPECT_EQ((*inputs)[4].shape, (std::vector<std::int64_t>{1, 36, 2}));
  // Word 1 with offset 1 is span 13: (1, 2), inside; word 2 with offset 1 runs past the end.
  EXPECT_EQ((*inputs)[4].data[2 * 13], 1);
  EXPECT_EQ((*inputs)[4].data[2 * 13 + 1], 2);
  EXPECT_EQ((*inputs)[5].data[13], 1);
  EXPECT_EQ((*inputs)[5].data[25], 0);
}

TEST(Gliner, ChunkRanges) {
  using R = std::vector<std::pair<std::size_t, std::size_t>>;
  // Windows are 150 words, each starting 130 after the last (20 words shared), and the last ends
  // at the word count: 280 needs two, 281 a third.
  EXPECT_EQ(gliner::chunk_ranges(0), R{});
  EXPECT_EQ(gliner::chunk_ranges(1), (R{{0, 1}}));
  EXPECT_EQ(gliner::chunk_ranges(150), (R{{0, 150}}));
  EXPECT_EQ(gliner::chunk_ranges(151), (R{{0, 150}, {130, 151}}));
  EXPECT_EQ(gliner::chunk_ranges(280), (R{{0, 150}, {130, 280}}));
  EXPECT_EQ(gliner::chunk_ranges(281), (R{{0, 150}, {130, 280}, {260, 281}}));
}

TEST(Gliner, SelectionPrefersHigherScoresThenCollectionOrder) {
  using C = gliner::Candidate;
  // Fields are label, first word, last word (inclusive) and score. By score: 0.9 [0,2] is
  // accepted; 0.8 [2,3] shares word 2; both 0.7 [0,0] lie inside [0,2]; 0.6 [3,3] is accepted.
  auto accepted = gliner::select_spans(
      {C{0, 0, 0, 0.7f}, C{5, 0, 0, 0.7f}, C{3, 0, 2, 0.9f}, C{1, 3, 3, 0.6f}, C{2, 2, 3, 0.8f}});
  ASSERT_EQ(accepted.size(), 2u);
  EXPECT_EQ(accepted[0].label, 3u);  // [0, 2] at 0.9 blocks [0, 0] and [2, 3]
  EXPECT_EQ(accepted[1].label, 1u);  // [3, 3] touches nothing accepted
  // Equal scores on the same span: the one listed first, label 0, wins and the other overlaps it.
  accepted = gliner::select_spans({C{0, 0, 0, 0.7f}, C{5, 0, 0, 0.7f}});
  ASSERT_EQ(accepted.size(), 1u);
  EXPECT_EQ(accepted[0].label, 0u);
}

// The AI layer inside the pipeline never reports what the regex layer found, even partly.
TEST(LlmScanner, PipelineKeepsEarlierLayersFirst) {
  auto runtime = tiny_runtime();
  const std::string text = "write to alice@example.com or alice";
  Reports reports;
  AiLayer ai_layer(*runtime, &reports.fn);
  auto entities = detection::run_pipeline(text, 0, pipeline::all_jurisdictions(), &ai_layer);
  std::vector<std::string> layers;
  for (const auto& e : entities) layers.push_back(e.detection_layer);
  ASSERT_EQ(entities.size(), 2u);
  EXPECT_EQ(entities[0].detection_layer, "regex");
  EXPECT_EQ(entities[0].category, PiiCategory::Email);
  EXPECT_EQ(entities[1].detection_layer, "llm");
  // The model finding is the trailing "alice", the last five bytes; the "alice" inside the e-mail
  // is covered by the regex finding and is not reported.
  EXPECT_EQ(entities[1].start_offset, text.size() - 5);
  EXPECT_FALSE(reports.seen.empty());
}

}  // namespace
}  // namespace veldra::llm
