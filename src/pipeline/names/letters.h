#pragma once
// Character classes for the name rules, with ASCII answered inline: most contract text is
// ASCII, and the name layer looks at every character of a page.

#include <cstddef>
#include <string_view>

#include "pipeline/unicode.h"

namespace veldra::pipeline::names {

inline char32_t char_at(std::string_view s, std::size_t i, std::size_t* len) {
  const auto b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) {
    *len = 1;
    return b;
  }
  return unicode::decode(s, i, len);
}

inline bool is_ascii_letter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A letter of a word: alphabetic or a mark, no digit, no connector.
inline bool is_letter(char32_t c) {
  if (c < 0x80) return is_ascii_letter(c);
  return unicode::is_word(c) && !unicode::is_decimal_digit(c);
}
// A character of a word, digits included.
inline bool is_word_char(char32_t c) {
  if (c < 0x80) return is_ascii_letter(c) || (c >= '0' && c <= '9');
  return unicode::is_word(c);
}
inline bool is_upper(char32_t c) {
  return c < 0x80 ? c >= 'A' && c <= 'Z' : unicode::is_uppercase(c);
}
inline bool is_lower(char32_t c) {
  return c < 0x80 ? c >= 'a' && c <= 'z' : unicode::is_lowercase(c);
}
inline bool is_digit(char32_t c) {
  return c < 0x80 ? c >= '0' && c <= '9' : unicode::is_decimal_digit(c);
}

}  // namespace veldra::pipeline::names
