#pragma once
// The DOCX writer's own lexer of XML markup: where a piece of markup ends, the name of a tag and
// where its attributes' values lie. The writer edits parts through it byte for byte, so what it
// does not touch stays exactly as the file had it.

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

#include "document/xml_names.h"

namespace veldra::document::xml {

// Where markup starting at `at` (a "<") ends, one past its last byte.
inline std::size_t markup_end(std::string_view xml, std::size_t at) {
  auto until = [&](std::string_view close) {
    std::size_t e = xml.find(close, at + 1);
    return e == std::string_view::npos ? xml.size() : e + close.size();
  };
  std::string_view rest = xml.substr(at);
  if (rest.starts_with("<!--")) return until("-->");
  if (rest.starts_with("<![CDATA[")) return until("]]>");
  if (rest.starts_with("<?")) return until("?>");
  // Tags and declarations: a ">" inside a quoted value or a bracketed subset does not end it.
  char quote = 0;
  int brackets = 0;
  for (std::size_t i = at + 1; i < xml.size(); ++i) {
    const char c = xml[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '[') {
      ++brackets;
    } else if (c == ']') {
      brackets = std::max(0, brackets - 1);
    } else if (c == '>' && brackets == 0) {
      return i + 1;
    }
  }
  return xml.size();
}

// The element name of a start or end tag ("<w:t xml:space=...>" and "</w:t>" give "w:t").
inline std::string_view element_name(std::string_view tag) {
  const std::size_t b = tag.starts_with("</") ? 2 : 1;
  std::size_t e = b;
  while (e < tag.size() && tag[e] != '>' && tag[e] != '/' && !is_space(tag[e])) ++e;
  return tag.substr(b, e - b);
}

// Each attribute of a start tag: its name and where its value lies, counted from `tag_at`.
struct Attribute {
  std::string_view name;
  std::size_t value_at, value_size;
};

inline std::vector<Attribute> attributes_of(std::string_view tag, std::size_t tag_at = 0) {
  std::vector<Attribute> out;
  std::size_t k = 1 + element_name(tag).size();
  while (k < tag.size()) {
    while (k < tag.size() && is_space(tag[k])) ++k;
    const std::size_t name_at = k;
    while (k < tag.size() && tag[k] != '=' && !is_space(tag[k]) && tag[k] != '>') ++k;
    const std::string_view name = tag.substr(name_at, k - name_at);
    while (k < tag.size() && (is_space(tag[k]) || tag[k] == '=')) ++k;
    if (k >= tag.size() || (tag[k] != '"' && tag[k] != '\'') || name.empty()) break;
    const std::size_t close = tag.find(tag[k], k + 1);
    if (close == std::string_view::npos) break;
    out.push_back({name, tag_at + k + 1, close - k - 1});
    k = close + 1;
  }
  return out;
}

}  // namespace veldra::document::xml
