/*
 * Strips trailing sentence punctuation and unmatched closing parentheses from a matched URL,
 * walking back from its end one character at a time.
 */
#include "pipeline/url_end.h"

#include <algorithm>

namespace veldra::pipeline {

std::size_t url_length_in_text(std::string_view url) {
  std::size_t end = url.size();
  while (end > 0) {
    const char last = url[end - 1];
    if (std::string_view(".,;:!?'\"").find(last) != std::string_view::npos) {
      --end;
    } else if (last == ')') {
      const std::string_view v = url.substr(0, end);
      // Counts run over the prefix still kept, so "x)." first drops ".", then sees no "(" against
      // one ")" and drops the ")".
      if (std::count(v.begin(), v.end(), '(') >= std::count(v.begin(), v.end(), ')')) break;
      --end;
    } else {
      break;
    }
  }
  return end;
}

}  // namespace veldra::pipeline
