#include "pipeline/names/words.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "pipeline/names/gazetteer.h"
#include "pipeline/names/letters.h"
#include "pipeline/names/name_words.h"

namespace veldra::pipeline::names {
namespace {

bool is_inner_mark(char32_t c) { return c == '-' || c == '\'' || c == U'\u2019'; }

// "'s" closing a word ("Abernathy's report") is the possessive, no part of the name; the
// apostrophe is `mark_len` bytes at `at`.
bool is_possessive(std::string_view text, std::size_t at, std::size_t mark_len) {
  if (text[at] == '-') return false;
  const std::size_t s = at + mark_len;
  if (text[s] != 's' && text[s] != 'S') return false;
  std::size_t len;
  return s + 1 >= text.size() || !is_word_char(char_at(text, s + 1, &len));
}

// What one byte says of a word: an ASCII small letter, capital or digit, any other ASCII byte,
// or none of these (a byte of a longer character), from a table. A word's bits, or'ed, say
// whether it is of small ASCII letters alone; two more mark a word with a longer character
// or an inner mark.
constexpr unsigned kSmall = 1, kCapitalLetter = 2, kDigit = 4, kWordBits = 7, kAsciiOther = 8;
constexpr unsigned kLongChar = 16, kMark = 32;
constexpr std::array<std::uint8_t, 256> kAsciiClass = [] {
  std::array<std::uint8_t, 256> t{};
  for (int b = 0; b < 0x80; ++b) {
    const auto i = static_cast<std::size_t>(b);
    t[i] = static_cast<std::uint8_t>(b >= 'a' && b <= 'z'   ? kSmall
                                     : b >= 'A' && b <= 'Z' ? kCapitalLetter
                                     : b >= '0' && b <= '9' ? kDigit
                                                            : kAsciiOther);
  }
  return t;
}();
unsigned ascii_class(char b) { return kAsciiClass[static_cast<unsigned char>(b)]; }

// The shape of a capitalised word of more than one letter by its key: a title, a particle in
// capitals, a capitalised word or one in capitals.
Shape shape_of_capitalised(std::string_view key, bool lower, bool dot_after) {
  if (is_title(key) && (lower || dot_after)) return Shape::kTitle;
  if (lower) return Shape::kCapital;
  return is_particle(key) ? Shape::kParticle : Shape::kUpper;
}

// The shape of word `w`, whose bytes' classes are `seen`.
Shape shape_of(std::string_view w, unsigned seen, bool dot_after, char* key_buffer,
               std::string_view* key) {
  // "e" joins Portuguese surnames ("Sousa e Silva", "SOUSA E SILVA") as particles do.
  if (w == "e" || (w == "E" && !dot_after)) return Shape::kParticle;
  // A word of ASCII letters alone, as most are, is its own key in small letters.
  if ((seen & ~(kSmall | kCapitalLetter)) == 0) {
    if (ascii_class(w[0]) == kSmall) {
      return w.size() <= 4 && is_particle(w) ? Shape::kParticle : Shape::kOther;
    }
    if (w.size() == 1) return dot_after ? Shape::kInitial : Shape::kOther;
    for (std::size_t i = 0; i < w.size(); ++i) key_buffer[i] = static_cast<char>(w[i] | 0x20);
    *key = std::string_view(key_buffer, w.size());
    return shape_of_capitalised(*key, (seen & kSmall) != 0, dot_after);
  }
  std::size_t len;
  const char32_t first = char_at(w, 0, &len);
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
  return shape_of_capitalised(*key, lower, dot_after);
}

bool is_gap(char32_t c) { return c == ' ' || c == U'\u00A0'; }

// The first position from `i` on that is no ASCII letter or digit, with the bounds in registers;
// the classes of the bytes stepped over are or'ed into `seen`.
std::size_t skip_ascii_word(const char* s, std::size_t i, std::size_t size, unsigned& seen) {
  unsigned bits = seen, k;
  while (i < size && ((k = ascii_class(s[i])) & kWordBits) != 0) {
    bits |= k;
    ++i;
  }
  seen = bits;
  return i;
}
std::size_t skip_ascii_other(const char* s, std::size_t i, std::size_t size) {
  while (i < size && ascii_class(s[i]) == kAsciiOther) ++i;
  return i;
}

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The runs of non-blank ASCII bytes that hold an e-mail or web address, left to right: names in
// them are written in small letters too ("joao.silva@…"), which says nothing of the words.
std::vector<std::pair<std::size_t, std::size_t>> address_chunks(std::string_view text) {
  std::vector<std::size_t> marks;
  for (const char c : {'@', '/', '_'}) {
    for (std::size_t p = text.find(c); p != std::string_view::npos; p = text.find(c, p + 1)) {
      marks.push_back(p);
    }
  }
  for (std::size_t p = text.find("www."); p != std::string_view::npos;
       p = text.find("www.", p + 1)) {
    marks.push_back(p);
  }
  std::sort(marks.begin(), marks.end());
  std::vector<std::pair<std::size_t, std::size_t>> chunks;
  for (const std::size_t at : marks) {
    if (!chunks.empty() && at < chunks.back().second) continue;
    std::size_t from = at, to = at;
    while (from > 0 && !is_blank(text[from - 1])) --from;
    while (to < text.size() && !is_blank(text[to])) ++to;
    chunks.emplace_back(from, to);
  }
  return chunks;
}

// Gathers the small words of one word of the text, [from, to), whose bytes' classes are `seen`,
// skipping those inside `chunks` (address_chunks), which `next` walks through.
class SmallWords {
 public:
  SmallWords(std::string_view text, std::vector<SmallWord>& out)
      : text_(text), out_(out), chunks_(address_chunks(text)) {}

  void add(std::size_t from, std::size_t to, unsigned seen) {
    // No small letter, or only ASCII letters: at most one run, the word itself.
    if ((seen & (kSmall | kLongChar)) == 0) return;
    if ((seen & ~(kSmall | kCapitalLetter)) == 0) {
      if (ascii_class(text_[from]) == kSmall) keep(from, to, (seen & kCapitalLetter) == 0);
      return;
    }
    std::size_t len;
    for (std::size_t i = from; i < to;) {
      const char32_t c = char_at(text_, i, &len);
      if (!is_letter(c)) {
        i += len;
        continue;
      }
      bool ascii = true;
      std::size_t end = i;
      for (char32_t d; end < to && is_letter(d = char_at(text_, end, &len)); end += len) {
        ascii = ascii && d < 0x80 && !is_upper(d);
      }
      if (is_lower(c)) keep(i, end, ascii);
      i = end;
    }
  }

 private:
  void keep(std::size_t from, std::size_t to, bool ascii) {
    if (to - from < 2) return;  // one letter is no word
    while (next_ < chunks_.size() && chunks_[next_].second <= from) ++next_;
    if (next_ < chunks_.size() && chunks_[next_].first <= from) return;
    out_.push_back({from, to, ascii});
  }

  std::string_view text_;
  std::vector<SmallWord>& out_;
  std::vector<std::pair<std::size_t, std::size_t>> chunks_;
  std::size_t next_ = 0;
};

}  // namespace

bool joins(std::string_view text, std::size_t from, std::size_t to) {
  if (from >= to) return false;
  std::size_t gap = 0, len;
  for (std::size_t p = from; p < to; p += len) {
    if (!is_gap(char_at(text, p, &len)) || ++gap >= 3) return false;
  }
  return true;
}

std::vector<Word> read_words(std::string_view text, char* keys, std::vector<SmallWord>* small) {
  std::vector<Word> out;
  out.reserve(text.size() / 6 + 1);  // about one word in six bytes of running text
  std::optional<SmallWords> small_words;
  if (small) {
    small->reserve(text.size() / 6 + 1);
    small_words.emplace(text, *small);
  }
  std::size_t len, i = 0, last_end = 0;
  bool after_other = false;
  while (i < text.size()) {
    // Runs of ASCII are stepped over a byte at a time without decoding.
    i = skip_ascii_other(text.data(), i, text.size());
    if (i == text.size()) break;
    // After the step above, an ASCII byte here starts a word.
    unsigned seen = ascii_class(text[i]);
    if (seen == 0) {
      if (!is_word_char(char_at(text, i, &len))) {
        i += len;
        continue;
      }
      seen = kLongChar;
    } else {
      len = 1;
    }
    std::size_t end = i + len;
    while ((end = skip_ascii_word(text.data(), end, text.size(), seen)) < text.size()) {
      // Most words end at a space or a sign, which can be no inner mark.
      const char b = text[end];
      if (ascii_class(b) == kAsciiOther && b != '-' && b != '\'') break;
      const char32_t d = char_at(text, end, &len);
      if (is_word_char(d)) {
        seen |= kLongChar;
        end += len;
        continue;
      }
      std::size_t next_len;
      if (is_inner_mark(d) && end + len < text.size() &&
          is_letter(char_at(text, end + len, &next_len)) && !is_possessive(text, end, len)) {
        seen |= kMark;
        end += len;
        continue;
      }
      break;
    }
    if (small_words) small_words->add(i, end, seen);
    Word w;
    w.start = i;
    const std::string_view word = text.substr(i, end - i);
    const bool dot_after = end < text.size() && text[end] == '.';
    w.shape = shape_of(word, seen, dot_after, keys + i, &w.key);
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
