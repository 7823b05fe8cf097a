#pragma once
// A tokenizer read from the tokenizer.json format, with the parts the GLiNER model's
// SentencePiece Unigram tokenizer uses: a normalizer (a sequence of Replace, Strip and
// Precompiled character-map steps), the Metaspace pre-tokenizer and the Unigram model (the
// best-scoring segmentation over the vocabulary, unknown characters fused into one unknown
// token, optional byte fallback). Ids agree with the reference implementation of the format.
//
// encode() never looks for added tokens in the text: "[CLS]" or "<<ENT>>" written in a
// document are ordinary characters, and the special tokens are only ever placed by id through
// token_to_id(). Special added tokens are likewise never matched inside text by the model.
//
// A Tokenizer is immutable after loading and safe to use from several threads.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldra::llm {

class Tokenizer {
 public:
  Tokenizer(Tokenizer&&) noexcept;
  Tokenizer& operator=(Tokenizer&&) noexcept;
  ~Tokenizer();

  // Parses tokenizer.json text. Unknown or unsupported component types are errors.
  static std::expected<Tokenizer, std::string> from_json(std::string_view json_text);

  // Id of a token text: added tokens first, then the model's vocabulary.
  std::optional<std::uint32_t> token_to_id(std::string_view token) const;

  // Token ids of `text` without special tokens.
  std::expected<std::vector<std::uint32_t>, std::string> encode(std::string_view text) const;

  // The normalized text and the pre-tokenized pieces, as the model sees them.
  std::string normalize(std::string_view text) const;

 private:
  struct Impl;
  explicit Tokenizer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace veldra::llm
