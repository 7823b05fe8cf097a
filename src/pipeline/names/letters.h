#pragma once
// Character classes for the name rules, with ASCII answered inline: most contract text is
// ASCII, and the name layer looks at every character of a page.

#include <array>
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
  // Two bytes, as every accented Latin letter is, decoded here as unicode::decode would.
  if ((b >> 5) == 0x6 && i + 1 < s.size()) {
    const auto b1 = static_cast<unsigned char>(s[i + 1]);
    if ((b1 & 0xC0) == 0x80) {
      *len = 2;
      return static_cast<char32_t>((b & 0x1F) << 6 | (b1 & 0x3F));
    }
  }
  return unicode::decode(s, i, len);
}

// The letters of Latin-1 and Latin Extended-A (U+00C0..U+017F), which English and Portuguese
// text is written in, answered from a table: 1 a capital, 2 a small letter, 0 ask Unicode
// (the signs × and ÷).
inline constexpr auto kLatinCases = [] {
  std::array<unsigned char, 0xC0> t{};
  for (char32_t c = 0xC0; c < 0x180; ++c) {
    bool upper;
    if (c < 0xDF) {
      upper = true;
    } else if (c < 0x100) {
      upper = false;
    } else if (c < 0x138 || (c >= 0x14A && c < 0x178)) {
      upper = c % 2 == 0;
    } else if ((c >= 0x139 && c < 0x149) || (c >= 0x179 && c < 0x17F)) {
      upper = c % 2 == 1;
    } else {
      upper = c == 0x178;  // Ÿ; ĸ, ŉ and ſ are small
    }
    t[c - 0xC0] = upper ? 1 : 2;
  }
  t[0xD7 - 0xC0] = t[0xF7 - 0xC0] = 0;
  return t;
}();
// 1, 2 or 0 as above; 0 outside the table.
inline unsigned latin_case(char32_t c) {
  return c >= 0xC0 && c < 0x180 ? kLatinCases[c - 0xC0] : 0;
}

inline bool is_ascii_letter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A letter of a word: alphabetic or a mark, no digit, no connector.
inline bool is_letter(char32_t c) {
  if (c < 0x80) return is_ascii_letter(c);
  if (latin_case(c) != 0) return true;
  return unicode::is_word(c) && !unicode::is_decimal_digit(c);
}
// A character of a word, digits included.
inline bool is_word_char(char32_t c) {
  if (c < 0x80) return is_ascii_letter(c) || (c >= '0' && c <= '9');
  if (latin_case(c) != 0) return true;
  return unicode::is_word(c);
}
inline bool is_upper(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z';
  if (const unsigned k = latin_case(c); k != 0) return k == 1;
  return unicode::is_uppercase(c);
}
inline bool is_lower(char32_t c) {
  if (c < 0x80) return c >= 'a' && c <= 'z';
  if (const unsigned k = latin_case(c); k != 0) return k == 2;
  return unicode::is_lowercase(c);
}
inline bool is_digit(char32_t c) {
  if (c < 0x80) return c >= '0' && c <= '9';
  if (latin_case(c) != 0) return false;
  return unicode::is_decimal_digit(c);
}

}  // namespace veldra::pipeline::names
