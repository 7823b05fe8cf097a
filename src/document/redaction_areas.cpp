#include "document/redaction_areas.h"

#include <algorithm>

namespace veldra::document {
namespace {

bool is_blank_byte(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The boxes of two characters of one line share some height; a character that starts a new
// line in the text or sits wholly above or below the other does not.
bool same_line(const PdfPage& page, const PdfChar& a, const PdfChar& b) {
  if (page.text.find('\n', a.offset) < b.offset) return false;
  return std::min(a.box.y1, b.box.y1) > std::max(a.box.y0, b.box.y0);
}

PdfBox unite(PdfBox a, const PdfBox& b) {
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

}  // namespace

std::vector<RedactionArea> areas_of_range(const PdfPage& page, std::uint32_t begin,
                                          std::uint32_t end, const std::string& label) {
  std::vector<RedactionArea> areas;
  const auto first =
      std::lower_bound(page.chars.begin(), page.chars.end(), begin,
                       [](const PdfChar& c, std::uint32_t at) { return c.offset < at; });
  const PdfChar* previous = nullptr;
  for (auto it = first; it != page.chars.end() && it->offset < end; ++it) {
    if (is_blank_byte(page.text[it->offset])) continue;
    if (previous && same_line(page, *previous, *it)) {
      areas.back().box = unite(areas.back().box, it->box);
    } else {
      areas.push_back({page.page_number, it->box, label, false});
    }
    previous = &*it;
  }
  return areas;
}

}  // namespace veldra::document
