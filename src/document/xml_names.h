#pragma once
// Small facts about XML text: what counts as white space, and an element's name without its
// prefix. The DOCX text rule and the DOCX writer's own lexer read XML through them.

#include <string_view>

namespace veldra::document::xml {

inline bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The part of a qualified name after its first colon ("w:t" gives "t").
inline std::string_view local_name(std::string_view name) {
  const auto colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

}  // namespace veldra::document::xml
