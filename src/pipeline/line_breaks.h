#pragma once
// Line breaks inside a paragraph. A PDF page ends every line in a break, so a value or a name
// wrapped over two lines stands on neither; the layers that add to the first ones read the page
// a second time with those breaks as spaces and keep what crosses one.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace veldra::pipeline {

// Where the page breaks a line between two lines that both hold text (a blank line still parts
// them), in order, and the page with each of those breaks turned into a space, of the same
// length so that every offset stays; both empty when the page has no such break.
struct SoftBreaks {
  std::vector<std::size_t> at;
  std::string joined;

  explicit SoftBreaks(std::string_view text);
  bool empty() const { return at.empty(); }
  // Whether [start, end) holds one of the breaks.
  bool crossed(std::size_t start, std::size_t end) const;
};

}  // namespace veldra::pipeline
