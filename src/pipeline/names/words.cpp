#include "pipeline/names/words.h"

#include <algorithm>
#include <array>

#include "pipeline/names/gazetteer.h"
#include "pipeline/names/letters.h"
#include "pipeline/names/name_words.h"

namespace veldra::pipeline::names {
namespace {

bool is_inner_mark(char32_t c) { return c == '-' || c == '\'' || c == U'\u2019'; }

Shape shape_of(std::string_view w, bool dot_after, char* key_buffer, std::string_view* key) {
  std::size_t len;
  const char32_t first = char_at(w, 0, &len);
  // "e" joins Portuguese surnames ("Sousa e Silva", "SOUSA E SILVA") as particles do.
  if (w == "e" || (w == "E" && !dot_after)) return Shape::kParticle;
  if (is_lower(first)) {
    return w.size() <= 4 && is_particle(w) ? Shape::kParticle : Shape::kOther;
  }
  if (!is_upper(first)) return Shape::kOther;
  bool lower = false;
  std::size_t letters = 0;
  for (std::size_t i = 0; i < w.size(); i += len) {
    const char32_t c = char_at(w, i, &len);
    if (is_digit(c)) return Shape::kOther;
    lower = lower || is_lower(c);
    letters += is_letter(c) ? 1 : 0;
  }
  if (letters == 1) return dot_after ? Shape::kInitial : Shape::kOther;
  *key = name_key(w, key_buffer);
  if (is_title(*key) && (lower || dot_after)) return Shape::kTitle;
  if (lower) return Shape::kCapital;
  return is_particle(*key) ? Shape::kParticle : Shape::kUpper;
}

// "'s" closing a word ("Abernathy's report") is the possessive, no part of the name; the
// apostrophe is `mark_len` bytes at `at`.
bool is_possessive(std::string_view text, std::size_t at, std::size_t mark_len) {
  if (text[at] == '-') return false;
  const std::size_t s = at + mark_len;
  if (text[s] != 's' && text[s] != 'S') return false;
  std::size_t len;
  return s + 1 >= text.size() || !is_word_char(char_at(text, s + 1, &len));
}

// A letter or digit of ASCII, and any other ASCII byte: what is_word_char says of a one-byte
// character, from a table.
constexpr std::array<std::uint8_t, 256> kAsciiClass = [] {
  std::array<std::uint8_t, 256> t{};  // 0: not ASCII, 1: word, 2: other
  for (int b = 0; b < 0x80; ++b) {
    const bool word = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9');
    t[static_cast<std::size_t>(b)] = word ? 1 : 2;
  }
  return t;
}();
bool is_ascii_word(char b) { return kAsciiClass[static_cast<unsigned char>(b)] == 1; }
bool is_ascii_other(char b) { return kAsciiClass[static_cast<unsigned char>(b)] == 2; }

bool is_gap(char32_t c) { return c == ' ' || c == U'\u00A0'; }

// The first position from `i` on that is no ASCII letter or digit, with the bounds in registers.
std::size_t skip_ascii_word(const char* s, std::size_t i, std::size_t size) {
  while (i < size && is_ascii_word(s[i])) ++i;
  return i;
}
std::size_t skip_ascii_other(const char* s, std::size_t i, std::size_t size) {
  while (i < size && is_ascii_other(s[i])) ++i;
  return i;
}

}  // namespace

bool joins(std::string_view text, std::size_t from, std::size_t to) {
  if (from >= to) return false;
  std::size_t gap = 0, len;
  for (std::size_t p = from; p < to; p += len) {
    if (!is_gap(char_at(text, p, &len)) || ++gap >= 3) return false;
  }
  return true;
}

std::vector<Word> read_words(std::string_view text, char* keys) {
  std::vector<Word> out;
  out.reserve(text.size() / 6 + 1);  // about one word in six bytes of running text
  std::size_t len, i = 0, last_end = 0;
  bool after_other = false;
  while (i < text.size()) {
    // Runs of ASCII are stepped over a byte at a time without decoding.
    i = skip_ascii_other(text.data(), i, text.size());
    if (i == text.size()) break;
    const char32_t c = char_at(text, i, &len);
    if (!is_word_char(c)) {
      i += len;
      continue;
    }
    std::size_t end = i + len;
    while ((end = skip_ascii_word(text.data(), end, text.size())) < text.size()) {
      const char32_t d = char_at(text, end, &len);
      if (is_word_char(d)) {
        end += len;
        continue;
      }
      std::size_t next_len;
      if (is_inner_mark(d) && end + len < text.size() &&
          is_letter(char_at(text, end + len, &next_len)) && !is_possessive(text, end, len)) {
        end += len;
        continue;
      }
      break;
    }
    Word w;
    w.start = i;
    const std::string_view word = text.substr(i, end - i);
    const bool dot_after = end < text.size() && text[end] == '.';
    w.shape = shape_of(word, dot_after, keys + i, &w.key);
    w.end = (w.shape == Shape::kInitial || w.shape == Shape::kTitle) && dot_after ? end + 1 : end;
    if (w.shape == Shape::kOther) {
      after_other = true;
    } else {
      w.after_other = after_other;
      w.joined = !after_other && !out.empty() && joins(text, last_end, i);
      after_other = false;
      out.push_back(w);
    }
    last_end = w.end;
    i = w.end;
  }
  return out;
}

void rejoin(std::vector<Word>& words, std::string_view joined,
            const std::vector<std::size_t>& breaks) {
  for (const std::size_t at : breaks) {
    const auto next = std::upper_bound(words.begin(), words.end(), at,
                                       [](std::size_t p, const Word& w) { return p < w.start; });
    if (next == words.begin() || next == words.end() || next->after_other) continue;
    next->joined = joins(joined, (next - 1)->end, next->start);
  }
}

}  // namespace veldra::pipeline::names
