#pragma once
// The GLiNER span model's conventions as this program applies them: the page cut into words
// and overlapping chunks, the prompt of ten entity labels, the six input tensors of one chunk,
// and the decoding of span scores into non-overlapping candidates. llm_scanner runs them;
// they are separate so each step can be tested and measured on its own.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "ai/onnx_engine.h"
#include "ai/tokenizer.h"
#include "pipeline/types.h"

namespace veldra::llm::gliner {

inline constexpr std::size_t kWordsPerChunk = 150;
inline constexpr std::size_t kChunkOverlap = 20;
inline constexpr std::size_t kMaxSpanWidth = 12;
inline constexpr std::size_t kClasses = 10;
inline constexpr float kThreshold = 0.5f;

struct Label {
  std::string_view text;
  pipeline::PiiCategory category;
};
// The prompt's labels; the order is the class index of the model output.
extern const std::array<Label, kClasses> kLabels;

// A maximal run of characters without Unicode White_Space, with its byte range in the page.
struct Word {
  std::string text;
  std::size_t start = 0;
  std::size_t end = 0;
};
std::vector<Word> split_words(std::string_view text);

// [begin, end) word ranges of at most 150 words, each starting 130 after the previous one.
std::vector<std::pair<std::size_t, std::size_t>> chunk_ranges(std::size_t words);

// The six named inputs for words[begin, end).
std::expected<std::vector<Int64Input>, std::string> build_inputs(const Tokenizer& tokenizer,
                                                                 const std::vector<Word>& words,
                                                                 std::size_t begin,
                                                                 std::size_t end);

// A span of chunk words [first, last] scored for one label.
struct Candidate {
  std::size_t label = 0;
  std::size_t first = 0;
  std::size_t last = 0;
  float score = 0;
};

// Candidates at or above the threshold from either output layout ([1, n, 12, 10] or
// [1, n*12, 10]) in collection order.
std::expected<std::vector<Candidate>, std::string> collect_candidates(const FloatOutput& logits,
                                                                      std::size_t n);

// Best score first (stable), then greedily drops every candidate whose word range meets an
// accepted one. Returns the accepted candidates in acceptance order.
std::vector<Candidate> select_spans(std::vector<Candidate> candidates);

}  // namespace veldra::llm::gliner
