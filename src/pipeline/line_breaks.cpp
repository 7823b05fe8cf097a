/*
 * Records each newline with text on both sides and builds a same-length copy of the page with
 * those newlines turned into spaces.
 */
#include "pipeline/line_breaks.h"

#include <algorithm>

namespace veldra::pipeline {

SoftBreaks::SoftBreaks(std::string_view text) {
  for (std::size_t i = text.find('\n'); i != std::string_view::npos; i = text.find('\n', i + 1)) {
    // In "a\n\nb" neither newline is kept, because a blank line parts paragraphs.
    if (i == 0 || i + 1 >= text.size() || text[i - 1] == '\n' || text[i + 1] == '\n') continue;
    at.push_back(i);
  }
  if (at.empty()) return;
  joined.assign(text);
  for (std::size_t i : at) joined[i] = ' ';
}

bool SoftBreaks::crossed(std::size_t start, std::size_t end) const {
  auto it = std::lower_bound(at.begin(), at.end(), start);
  return it != at.end() && *it < end;
}

}  // namespace veldra::pipeline
