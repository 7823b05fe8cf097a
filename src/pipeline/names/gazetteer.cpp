/*
 * Turns the compiled-in newline-separated lists into two key sets and maps a word to its key one
 * code point at a time: ASCII letters are lowered, Latin-1 and Latin Extended-A letters become
 * their base letter through the tables below, and apostrophes are dropped. A lookup tries the
 * whole key, then each hyphen-separated part. shared() builds the one instance on first use.
 */
#include "pipeline/names/gazetteer.h"

#include <algorithm>

#include "pipeline/names/letters.h"

namespace veldra::pipeline::names {

extern const std::string_view kGivenNameList;
extern const std::string_view kSurnameList;

namespace {

// Base letters of U+00C0..U+017F; '?' where a letter has no single-letter base (Æ, ß, Œ …)
// and '*' for the two signs among them (×, ÷).
constexpr std::string_view kLatin1Bases =
    "aaaaaa?ceeeeiiiidnooooo*ouuuuy??aaaaaa?ceeeeiiiidnooooo*ouuuuy?y";
constexpr std::string_view kLatinExtendedABases =
    "aaaaaaccccccccddddeeeeeeeeeegggggggghhhhiiiiiiiiii??jjkkkllllllllllnnnnnnnnnoooooo??rrrrrrss"
    "ssssssttttttuuuuuuuuuuuuwwyyyzzzzzzs";
// Each table holds one byte per code point of its range, so c - 0xC0 and c - 0x100 stay in bounds.
static_assert(kLatin1Bases.size() == 0x40 && kLatinExtendedABases.size() == 0x80);

KeySet lines_of(std::string_view list) {
  // The number of newlines plus one bounds the number of lines.
  KeySet out(static_cast<std::size_t>(std::count(list.begin(), list.end(), '\n')) + 1);
  std::size_t pos = 0;
  while (pos < list.size()) {
    std::size_t end = list.find('\n', pos);
    if (end == std::string_view::npos) end = list.size();
    // Empty lines, from doubled or trailing newlines, are skipped.
    if (end > pos) out.insert(list.substr(pos, end - pos));
    pos = end + 1;
  }
  return out;
}

bool contains(const KeySet& names, std::string_view key) {
  if (key.empty()) return false;
  if (names.contains(key)) return true;
  // A double-barrelled name is known by either part ("Lindqvist-Thomas").
  std::size_t pos = 0;
  // After the first hyphen pos stays above zero, so the last part is still tried:
  // "lindqvist-thomas" checks "lindqvist", then "thomas".
  while (key.find('-', pos) != std::string_view::npos || pos > 0) {
    std::size_t end = key.find('-', pos);
    if (end == std::string_view::npos) end = key.size();
    if (end > pos && names.contains(key.substr(pos, end - pos))) {
      return true;
    }
    if (end == key.size()) break;
    pos = end + 1;
  }
  return false;
}

}  // namespace

std::string name_key(std::string_view word) {
  std::string key(word.size(), '\0');
  // Each code point yields at most one byte, so word.size() always suffices and the resize trims
  // the rest.
  key.resize(name_key(word, key.data()).size());
  return key;
}

std::string_view name_key(std::string_view word, char* buffer) {
  std::size_t size = 0, len;
  for (std::size_t i = 0; i < word.size(); i += len) {
    const char32_t c = char_at(word, i, &len);
    char base = 0;
    if (c >= 'A' && c <= 'Z') {
      base = static_cast<char>(c - 'A' + 'a');
    } else if ((c >= 'a' && c <= 'z') || c == '-') {
      base = static_cast<char>(c);
    } else if (c == '\'' || c == U'\u2019') {
      continue;
    } else if (c >= 0xC0 && c < 0x100) {
      base = kLatin1Bases[c - 0xC0];
    } else if (c >= 0x100 && c < 0x180) {
      base = kLatinExtendedABases[c - 0x100];
    }
    // One unmapped character, such as a digit or '×', leaves the whole word without a key.
    if (base == 0 || base == '?' || base == '*') return {};
    buffer[size++] = base;
  }
  return {buffer, size};
}

Gazetteer::Gazetteer() : given_(lines_of(kGivenNameList)), surnames_(lines_of(kSurnameList)) {}

const Gazetteer& Gazetteer::shared() {
  static const Gazetteer gazetteer;
  return gazetteer;
}

bool Gazetteer::is_given(std::string_view key) const { return contains(given_, key); }
bool Gazetteer::is_surname(std::string_view key) const { return contains(surnames_, key); }

}  // namespace veldra::pipeline::names
