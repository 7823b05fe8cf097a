/*
 * Classifies characters and walks UTF-8 text on top of ICU. Each classifier answers ASCII inline
 * and passes other code points to an ICU property or category. decode reads one code point and
 * reports U+FFFD with length 1 for any malformed sequence, so loops always advance. The boundary
 * helpers move offsets onto character starts by skipping continuation bytes, and trim and
 * split_words combine decode with is_white_space.
 */
#include "pipeline/unicode.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace veldra::pipeline::unicode {

// ASCII characters, most of a page, are answered without asking ICU; the answers are ICU's.
bool is_white_space(char32_t c) {
  // ASCII white space is the space and tab through carriage return (0x09 to 0x0D).
  if (c < 0x80) return c == ' ' || (c >= '\t' && c <= '\r');
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE);
}

bool is_word(char32_t c) {
  if (c < 0x80) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  }
  const auto u = static_cast<UChar32>(c);
  // Alphabetic or Join_Control, or general category Mark, Nd or Pc, so a combining accent counts
  // as a word character.
  if (u_hasBinaryProperty(u, UCHAR_ALPHABETIC) || u_hasBinaryProperty(u, UCHAR_JOIN_CONTROL)) {
    return true;
  }
  const int mask = U_GET_GC_MASK(u);
  return (mask & (U_GC_M_MASK | U_GC_ND_MASK | U_GC_PC_MASK)) != 0;
}

bool is_uppercase(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z';
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_UPPERCASE);
}

bool is_lowercase(char32_t c) {
  if (c < 0x80) return c >= 'a' && c <= 'z';
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_LOWERCASE);
}

bool is_decimal_digit(char32_t c) {
  if (c < 0x80) return c >= '0' && c <= '9';
  return u_charType(static_cast<UChar32>(c)) == U_DECIMAL_DIGIT_NUMBER;
}

char32_t decode(std::string_view s, std::size_t i, std::size_t* len) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  // The lead byte gives the length: 0xxxxxxx 1, 110xxxxx 2, 1110xxxx 3, 11110xxx 4; a continuation
  // byte or 0xF8 and above gives 0. For example, 0xC3 >> 5 is 6, so 2 bytes.
  std::size_t n = b0 < 0x80           ? 1
                  : (b0 >> 5) == 0x6  ? 2
                  : (b0 >> 4) == 0xE  ? 3
                  : (b0 >> 3) == 0x1E ? 4
                                      : 0;
  // A bad or truncated sequence yields U+FFFD and length 1, so the caller resumes at the next
  // byte.
  if (n == 0 || i + n > s.size()) {
    *len = 1;
    return 0xFFFD;
  }
  char32_t c = n == 1 ? b0 : n == 2 ? (b0 & 0x1F) : n == 3 ? (b0 & 0x0F) : (b0 & 0x07);
  for (std::size_t k = 1; k < n; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) {
      *len = 1;
      return 0xFFFD;
    }
    // For C3 A9: (0xC3 & 0x1F) is 3, and (3 << 6) | 0x29 is 0xE9, é.
    c = (c << 6) | (b & 0x3F);
  }
  *len = n;
  return c;
}

namespace {
bool is_continuation(std::string_view s, std::size_t i) {
  return (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80;
}
}  // namespace

std::size_t prev_boundary(std::string_view s, std::size_t i) {
  // Needs i > 0. It steps back over at most three continuation bytes and never below 0.
  std::size_t j = i - 1;
  while (j > 0 && i - j < 4 && is_continuation(s, j)) --j;
  return j;
}

std::size_t ceil_boundary(std::string_view s, std::size_t i) {
  while (i < s.size() && is_continuation(s, i)) ++i;
  return i;
}

std::size_t floor_boundary(std::string_view s, std::size_t i) {
  while (i > 0 && i < s.size() && is_continuation(s, i)) --i;
  return i;
}

std::string to_lower(std::string_view s) {
  std::string out;
  bool ascii = true;
  for (char ch : s) ascii = ascii && static_cast<unsigned char>(ch) < 0x80;
  // Only A to Z change on the ASCII path. Otherwise ICU's root-locale lowercasing can change the
  // byte length, so offsets into s do not carry over to the result.
  if (ascii) {
    out.assign(s);
    for (char& ch : out) {
      if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    }
    return out;
  }
  icu::UnicodeString u =
      icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<std::int32_t>(s.size())));
  u.toLower(icu::Locale::getRoot());
  u.toUTF8String(out);
  return out;
}

std::string_view trim(std::string_view s) {
  std::size_t b = 0;
  while (b < s.size()) {
    std::size_t len;
    if (!is_white_space(decode(s, b, &len))) break;
    b += len;
  }
  std::size_t e = s.size();
  // Walks back by whole characters; e > b keeps prev_boundary's precondition e > 0.
  while (e > b) {
    std::size_t p = prev_boundary(s, e);
    std::size_t len;
    if (!is_white_space(decode(s, p, &len))) break;
    e = p;
  }
  return s.substr(b, e - b);
}

std::vector<std::string_view> split_words(std::string_view s) {
  std::vector<std::string_view> words;
  std::size_t i = 0, start = 0;
  while (i < s.size()) {
    std::size_t len;
    if (is_white_space(decode(s, i, &len))) {
      // The i > start check keeps runs of white space from producing empty words.
      if (i > start) words.push_back(s.substr(start, i - start));
      start = i + len;
    }
    i += len;
  }
  // The last word has no white space after it to close it.
  if (s.size() > start) words.push_back(s.substr(start));
  return words;
}

}  // namespace veldra::pipeline::unicode
