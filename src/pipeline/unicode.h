#pragma once
// The Unicode facts detection relies on, in one place: white space, word characters (for
// word boundaries), upper- and lower-case letters, full lower-casing, and walking UTF-8 text
// by character. Offsets are bytes; the text is expected to be valid UTF-8 (an invalid byte
// counts as one character that is none of the above).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace veldra::pipeline::unicode {

// The White_Space property (tab, LF, VT, FF, CR, space, U+0085, U+00A0, U+1680,
// U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000).
bool is_white_space(char32_t c);
// A word character for word boundaries: Alphabetic, a mark, a decimal digit (Nd),
// connector punctuation, or a join control (U+200C, U+200D).
bool is_word(char32_t c);
bool is_uppercase(char32_t c);      // the Uppercase property
bool is_lowercase(char32_t c);      // the Lowercase property
bool is_decimal_digit(char32_t c);  // general category Nd

// Decodes the character starting at byte `i`; `len` receives its length in bytes.
char32_t decode(std::string_view s, std::size_t i, std::size_t* len);
// Start of the character that ends at byte `i` (i > 0).
std::size_t prev_boundary(std::string_view s, std::size_t i);
// The first character boundary at or after `i` (at most s.size()).
std::size_t ceil_boundary(std::string_view s, std::size_t i);
// The last character boundary at or before `i`.
std::size_t floor_boundary(std::string_view s, std::size_t i);

// Full Unicode lower-casing (language-neutral), e.g. "İ" becomes "i̇".
std::string to_lower(std::string_view s);
// `s` without white space at either end.
std::string_view trim(std::string_view s);
// `s` split at white space, empty pieces dropped.
std::vector<std::string_view> split_words(std::string_view s);

}  // namespace veldra::pipeline::unicode
