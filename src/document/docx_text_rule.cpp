/*
 * Turns what a lexer meets into text: end_tag_mark classifies end tags, markup switches the
 * capture and preserve state or adds a line feed, and piece appends the trimmed part of captured
 * data and reports where that part lay.
 */
#include "document/docx_text_rule.h"

namespace veldra::document::docx_text {

Mark end_tag_mark(std::string_view name) {
  const std::string_view local = xml::local_name(name);
  if (local == "t") return Mark::kTextOff;
  if (local == "p") return Mark::kLineEnd;
  return Mark::kOther;
}

void TextBuilder::markup(Mark mark) {
  switch (mark) {
    case Mark::kTextOn:
    case Mark::kTextOnPreserved:
      capture_ = true;
      preserve_ = mark == Mark::kTextOnPreserved;
      break;
    case Mark::kTextOff:
      capture_ = false;
      break;
    case Mark::kLineEnd:
      text_ += '\n';
      break;
    case Mark::kOther:
      break;
  }
}

TextBuilder::Kept TextBuilder::piece(std::string_view piece, std::string_view literal) {
  if (!capture_) return {};
  // A byte may be trimmed only outside a preserving element and only if it came from the source
  // rather than a reference; an empty literal counts every byte as source.
  auto trimmable = [&](std::size_t k) {
    return !preserve_ && (literal.empty() || literal[k]) && xml::is_space(piece[k]);
  };
  std::size_t b = 0, e = piece.size();
  while (b < e && trimmable(b)) ++b;
  while (e > b && trimmable(e - 1)) --e;
  text_.append(piece.substr(b, e - b));
  // For "  ab " this keeps {2, 4}; a piece of white space alone leaves b == e, so nothing is
  // appended.
  return {b, e};
}

}  // namespace veldra::document::docx_text
