#pragma once
// Where a URL found in running text ends. Expressions take every character a URL may hold, so
// a match also takes the punctuation of the sentence around it: "see https://x.org/a." or
// "(https://x.org/a)". Shared by every layer that reports URLs.

#include <cstddef>
#include <string_view>

namespace veldra::pipeline {

// The length of `url` without the sentence punctuation at its end: ".,;:!?'\"" always, and a
// ")" that closes no "(" of the URL itself ("https://x.org/a_(b)" keeps its own).
std::size_t url_length_in_text(std::string_view url);

}  // namespace veldra::pipeline
