/*
 * Turns a page into inputs for a span model and turns its scores back into spans. split_words cuts
 * the text into words with byte ranges, chunk_ranges groups their indices into overlapping
 * windows, and build_inputs tokenizes one window behind a prompt of the kLabels entries.
 * collect_candidates reads the scores for that window and select_spans keeps the best
 * non-overlapping ones. A Candidate's word indices count from its chunk's begin, and its label is
 * a position in kLabels.
 */
#include "ai/gliner.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>

namespace veldra::llm::gliner {

using pipeline::PiiCategory;

// The order is both the prompt order in build_inputs and the class column c read by
// collect_candidates, so reordering entries changes what each score means.
const std::array<Label, kClasses> kLabels = {{
    {"person", PiiCategory::PersonName},
    {"email", PiiCategory::Email},
    {"phone number", PiiCategory::PhoneNumber},
    {"address", PiiCategory::Address},
    {"date of birth", PiiCategory::DateOfBirth},
    {"company", PiiCategory::CompanyName},
    {"social security number", PiiCategory::SocialSecurityNumber},
    {"bank account", PiiCategory::BankAccount},
    {"credit card", PiiCategory::CreditCard},
    {"medical record number", PiiCategory::MedicalRecordNumber},
}};

// Splits on white space by code point into byte ranges [start, end): for "  ab c" the words are
// "ab" at [2, 4) and "c" at [5, 6). Empty or all-space text yields none.
std::vector<Word> split_words(std::string_view text) {
  std::vector<Word> words;
  const auto size = static_cast<std::int32_t>(text.size());
  std::size_t word_start = 0;
  bool in_word = false;
  for (std::int32_t at = 0; at < size;) {
    const std::int32_t char_start = at;
    UChar32 c;
    U8_NEXT(text.data(), at, size, c);
    // A malformed byte is not white space, so it stays inside its word.
    const bool space = c >= 0 && u_isUWhiteSpace(c);
    if (space && in_word) {
      words.push_back({std::string(text.substr(word_start, char_start - word_start)), word_start,
                       static_cast<std::size_t>(char_start)});
      in_word = false;
    } else if (!space && !in_word) {
      word_start = static_cast<std::size_t>(char_start);
      in_word = true;
    }
  }
  if (in_word) {
    words.push_back({std::string(text.substr(word_start)), word_start, text.size()});
  }
  return words;
}

// Each window starts kChunkOverlap words before the previous end, and the last may be shorter. For
// 300 words: [0, 150), [130, 280), [260, 300); for exactly 150, one range; for zero, none.
std::vector<std::pair<std::size_t, std::size_t>> chunk_ranges(std::size_t words) {
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
  if (words == 0) return ranges;
  for (std::size_t start = 0;;) {
    const std::size_t end = std::min(start + kWordsPerChunk, words);
    ranges.emplace_back(start, end);
    if (start + kWordsPerChunk >= words) break;
    start = end - kChunkOverlap;
  }
  return ranges;
}

namespace {

// The product of the dimensions must equal the number of values, so a mismatch fails with the
// tensor's name instead of reaching the model.
std::expected<Int64Input, std::string> tensor(std::string name, std::vector<std::int64_t> shape,
                                              std::vector<std::int64_t> data) {
  std::int64_t elements = 1;
  for (std::int64_t d : shape) elements *= d;
  if (elements != static_cast<std::int64_t>(data.size())) {
    return std::unexpected(fmt::format("{} shape: {} values do not fill shape [{}]", name,
                                       data.size(), fmt::join(shape, ", ")));
  }
  return Int64Input{std::move(name), std::move(shape), std::move(data)};
}

}  // namespace

std::expected<std::vector<Int64Input>, std::string> build_inputs(const Tokenizer& tokenizer,
                                                                 const std::vector<Word>& words,
                                                                 std::size_t begin,
                                                                 std::size_t end) {
  // Both prompt markers must be in the vocabulary; the [CLS] and [SEP] ids fall back to 1 and 2
  // when absent.
  const auto ent = tokenizer.token_to_id("<<ENT>>");
  if (!ent) return std::unexpected("special token <<ENT>> not in tokenizer vocab");
  const auto sep = tokenizer.token_to_id("<<SEP>>");
  if (!sep) return std::unexpected("special token <<SEP>> not in tokenizer vocab");
  const std::int64_t cls_id = tokenizer.token_to_id("[CLS]").value_or(1);
  const std::int64_t sep_id = tokenizer.token_to_id("[SEP]").value_or(2);

  // Layout: [CLS], then <<ENT>> and the label's tokens for each label, <<SEP>>, the words' tokens,
  // and a closing [SEP]. words_mask is 0 everywhere but on each word's first token.
  std::vector<std::int64_t> ids{cls_id};
  for (const Label& label : kLabels) {
    ids.push_back(*ent);
    auto label_ids = tokenizer.encode(label.text);
    if (!label_ids) return std::unexpected("tokenize label failed: " + label_ids.error());
    ids.insert(ids.end(), label_ids->begin(), label_ids->end());
  }
  ids.push_back(*sep);
  std::vector<std::int64_t> words_mask(ids.size(), 0);
  for (std::size_t k = begin; k < end; ++k) {
    auto word_ids = tokenizer.encode(words[k].text);
    if (!word_ids) return std::unexpected("tokenize word failed: " + word_ids.error());
    for (std::size_t t = 0; t < word_ids->size(); ++t) {
      ids.push_back((*word_ids)[t]);
      // The first token of a word carries its 1-based position in the chunk: with begin 130, word
      // 131 is marked 2.
      words_mask.push_back(t == 0 ? static_cast<std::int64_t>(k - begin + 1) : 0);
    }
  }
  ids.push_back(sep_id);
  words_mask.push_back(0);

  const auto n = static_cast<std::int64_t>(end - begin);
  const auto length = static_cast<std::int64_t>(ids.size());
  const std::int64_t spans = n * static_cast<std::int64_t>(kMaxSpanWidth);
  std::vector<std::int64_t> span_idx;
  std::vector<std::int64_t> span_mask;
  span_idx.reserve(spans * 2);
  span_mask.reserve(spans);
  // One (start, end) word pair per word and width, n * 12 in all; pairs running past the last word
  // stay in the list with mask 0, e.g. with n = 3 the pair (2, 3) is masked.
  for (std::int64_t i = 0; i < n; ++i) {
    for (std::int64_t w = 0; w < static_cast<std::int64_t>(kMaxSpanWidth); ++w) {
      span_idx.push_back(i);
      span_idx.push_back(i + w);
      span_mask.push_back(i + w < n ? 1 : 0);
    }
  }

  std::vector<Int64Input> inputs;
  // All six are built and the first shape error is returned; the vector keeps the order listed
  // here.
  std::expected<Int64Input, std::string> built[] = {
      tensor("input_ids", {1, length}, std::move(ids)),
      tensor("attention_mask", {1, length}, std::vector<std::int64_t>(length, 1)),
      tensor("words_mask", {1, length}, std::move(words_mask)),
      tensor("text_lengths", {1, 1}, {n}),
      tensor("span_idx", {1, spans, 2}, std::move(span_idx)),
      tensor("span_mask", {1, spans}, std::move(span_mask))};
  for (auto& t : built) {
    if (!t) return std::unexpected(t.error());
    inputs.push_back(std::move(*t));
  }
  return inputs;
}

// The sigmoid makes the 0.5 threshold keep logits of about 0 or more. Candidate words are
// chunk-relative and inclusive: width w at word i gives first i and last i + w, so i = 2, w = 3
// reads row 27, values 270 to 279.
std::expected<std::vector<Candidate>, std::string> collect_candidates(const FloatOutput& logits,
                                                                      std::size_t n) {
  const auto& shape = logits.shape;
  const auto width = static_cast<std::int64_t>(kMaxSpanWidth);
  const auto classes = static_cast<std::int64_t>(kClasses);
  const auto words = static_cast<std::int64_t>(n);
  const bool per_word =
      shape.size() == 4 && shape[1] == words && shape[2] == width && shape[3] == classes;
  const bool per_span = shape.size() == 3 && shape[1] == words * width && shape[2] == classes;
  // Element 0 of the first dimension is read, so that dimension must not be empty.
  const std::size_t needed = n * kMaxSpanWidth * kClasses;
  if ((!per_word && !per_span) || logits.data.size() < needed) {
    return std::unexpected(fmt::format(
        "unexpected logits shape [{}]; expected [1,{},{},{}] or [1,{},{}]", fmt::join(shape, ", "),
        n, kMaxSpanWidth, kClasses, n * kMaxSpanWidth, kClasses));
  }
  // Both layouts put span (i, w) at row i * 12 + w; the per-span layout simply skips the
  // masked rows, which the loop bound does too.
  std::vector<Candidate> out;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t w = 0; w < kMaxSpanWidth && i + w < n; ++w) {
      const float* row = logits.data.data() + (i * kMaxSpanWidth + w) * kClasses;
      for (std::size_t c = 0; c < kClasses; ++c) {
        const float score = 1.0f / (1.0f + std::exp(-row[c]));
        if (score >= kThreshold) out.push_back({c, i, i + w, score});
      }
    }
  }
  return out;
}

// Ranges meet when they share a word: [2, 4] and [4, 6] meet, so only the higher scorer stays, and
// the same span under a second label is dropped as well. Equal scores keep collection order (word,
// then width, then label). The result is ordered by score, not position.
std::vector<Candidate> select_spans(std::vector<Candidate> candidates) {
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
  std::vector<Candidate> accepted;
  for (const Candidate& c : candidates) {
    const bool meets = std::any_of(accepted.begin(), accepted.end(), [&](const Candidate& a) {
      return c.last >= a.first && a.last >= c.first;
    });
    if (!meets) accepted.push_back(c);
  }
  return accepted;
}

}  // namespace veldra::llm::gliner
