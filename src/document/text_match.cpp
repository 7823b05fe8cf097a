/*
 * Folds UTF-8 text into lower-cased code points with white space and hyphens dropped, keeping each
 * kept code point's byte range in the source. Searches run on these folded sequences, and each hit
 * maps back to a byte range. Word boundaries are then checked on the original bytes around that
 * range. find_occurrences serves one needle with a Boyer-Moore-Horspool search; TextSet indexes
 * many needles by their first two folded characters and tries the matching ones at every folded
 * position in one pass.
 */
#include "document/text_match.h"

#include <algorithm>
#include <functional>

namespace veldra::document {
namespace {

// Decodes one code point at `i`, advancing it; malformed bytes read as U+FFFD one at a time.
char32_t decode(std::string_view s, std::size_t& i) {
  // The lead byte gives the length: 0xC3 (110xxxxx) gives 2, so "é" (C3 A9) keeps 0xC3 & 0x1F = 3
  // and becomes 3 << 6 | 0x29 = 0xE9. A continuation byte, or one from 0xF8 up, gives 0.
  const auto lead = static_cast<unsigned char>(s[i]);
  int length = lead < 0x80         ? 1
               : (lead >> 5) == 6  ? 2
               : (lead >> 4) == 14 ? 3
               : (lead >> 3) == 30 ? 4
                                   : 0;
  if (length == 0 || i + length > s.size()) {
    ++i;
    return 0xFFFD;
  }
  char32_t c = length == 1 ? lead : lead & (0x3F >> (length - 1));
  for (int k = 1; k < length; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    // Stepping one byte, not the whole length, lets the byte that broke the sequence be read again
    // as a lead of its own.
    if ((b & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    c = c << 6 | (b & 0x3F);
  }
  i += length;
  return c;
}

// The code point that ends just before byte `at`, or 0 at the start.
char32_t decode_before(std::string_view s, std::size_t at) {
  // Steps back over at most three continuation bytes to a possible lead and accepts the decoded
  // point only if it ends exactly at `at`. Bytes that form no code point there read as U+FFFD,
  // which is_word treats as a boundary.
  if (at == 0) return 0;
  std::size_t start = at - 1;
  while (start > 0 && at - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) {
    --start;
  }
  std::size_t i = start;
  const char32_t c = decode(s, i);
  return i == at ? c : 0xFFFD;
}

bool is_space(char32_t c) {
  return c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200B) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000 || c == 0xFEFF;
}

// Left out of the fold, so "Ana-Maria", "Ana Maria" and "AnaMaria" fold alike.
bool is_left_out(char32_t c) {
  return is_space(c) || c == '-' || c == 0xAD || c == 0x2010 || c == 0x2011;
}

char32_t lower(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c < 0xC0) return c;
  if (c <= 0xDE && c != 0xD7) return c + 32;
  if (c >= 0x100 && c <= 0x17F) {
    // Latin Extended-A pairs capitals with the next code point, shifted by one between
    // U+0139 and U+0148 and again from U+0179.
    const bool odd_pairs = (c >= 0x139 && c <= 0x148) || c >= 0x179;
    if (c == 0x178) return 0xFF;
    if (c == 0x130 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
    // In even-paired stretches an even capital gains one (U+0100 to U+0101); in odd-paired ones an
    // odd capital does (U+0141 to U+0142). The code points listed above have no lower-case partner
    // at c + 1.
    return (c % 2 == (odd_pairs ? 1u : 0u)) ? c + 1 : c;
  }
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;
  if (c >= 0x410 && c <= 0x42F) return c + 32;
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  return c;
}

// Letters and digits for boundary checks: below U+00C0 only ASCII ones count, and above it
// everything except ×, ÷, U+FFFD, white space and the punctuation and symbol blocks U+2000–U+2BFF
// and U+3000–U+303F.
bool is_word(char32_t c) {
  if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (c < 0xC0 || c == 0xD7 || c == 0xF7 || c == 0xFFFD || is_space(c)) return false;
  return !(c >= 0x2000 && c <= 0x2BFF) && !(c >= 0x3000 && c <= 0x303F);
}

}  // namespace

FoldedText fold_text(std::string_view utf8) {
  FoldedText out;
  out.chars.reserve(utf8.size());
  out.begin.reserve(utf8.size());
  out.end.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const auto start = static_cast<std::uint32_t>(i);
    const char32_t c = decode(utf8, i);
    // A skipped code point leaves no entry, so neighbouring byte ranges need not touch: "Ana
    // Maria" folds to "anamaria" with 'm' beginning at byte 5.
    if (is_left_out(c)) continue;
    out.chars.push_back(lower(c));
    out.begin.push_back(start);
    out.end.push_back(static_cast<std::uint32_t>(i));
  }
  return out;
}

// Whether the occurrence [range) stands on word boundaries where the needle's ends are letters
// or digits.
bool bounded(std::string_view text, TextRange range, const std::u32string& needle) {
  // A side is tested only when the needle's end there is a word character, so "Ana" in "Banana"
  // fails on the preceding 'n'. A space or hyphen after the range is no word character, so "Ana"
  // is found in "Ana-Maria".
  std::size_t after = range.end;
  const char32_t next = after < text.size() ? decode(text, after) : 0;
  return (!is_word(needle.front()) || !is_word(decode_before(text, range.begin))) &&
         (!is_word(needle.back()) || !is_word(next));
}

std::vector<TextRange> find_occurrences(std::string_view text, const FoldedText& folded,
                                        const FoldedText& needle) {
  std::vector<TextRange> found;
  const std::u32string& n = needle.chars;
  if (n.empty() || folded.chars.size() < n.size()) return found;
  const std::boyer_moore_horspool_searcher searcher(n.begin(), n.end());
  auto from = folded.chars.begin();
  while (true) {
    const auto hit = std::search(from, folded.chars.end(), searcher);
    if (hit == folded.chars.end()) break;
    const auto first = static_cast<std::size_t>(hit - folded.chars.begin());
    const std::size_t last = first + n.size() - 1;
    // From the first folded character's first byte to the last one's end: dropped spaces inside
    // the hit are covered, those around it are not.
    const TextRange range{folded.begin[first], folded.end[last]};
    if (bounded(text, range, n)) {
      found.push_back(range);
      // An accepted hit is skipped whole, keeping occurrences apart; a rejected one moves on by
      // one character, so a match starting inside it is still found.
      from = hit + static_cast<std::ptrdiff_t>(n.size());
    } else {
      from = hit + 1;
    }
  }
  return found;
}

bool contains_text(std::string_view text, std::string_view needle) {
  return !find_occurrences(text, fold_text(text), fold_text(needle)).empty();
}

}  // namespace veldra::document

namespace veldra::document {
namespace {

// Above every code point (the highest is U+10FFFF), so a one-character needle's key never equals a
// longer needle's.
constexpr std::uint64_t kNoSecond = 0xFFFFFFFFull;

std::uint64_t start_key(char32_t first, std::uint64_t second) {
  return static_cast<std::uint64_t>(first) << 32 | second;
}

}  // namespace

TextSet::TextSet(std::vector<FoldedText> needles) : needles_(std::move(needles)) {
  for (std::size_t i = 0; i < needles_.size(); ++i) {
    const std::u32string& n = needles_[i].chars;
    // A needle folding to nothing keeps its index, so hits still follow the input order, but it is
    // never indexed and never found.
    if (n.empty()) continue;
    has_single_ = has_single_ || n.size() == 1;
    by_start_[start_key(n[0], n.size() > 1 ? n[1] : kNoSecond)].push_back(i);
  }
}

std::vector<TextSet::Hit> TextSet::find_all(std::string_view text, const FoldedText& folded) const {
  std::vector<Hit> hits;
  // Where each needle's last occurrence ended, so one needle's occurrences never overlap.
  std::unordered_map<std::size_t, std::size_t> ends;
  const std::u32string& c = folded.chars;
  // The bucket only narrows by two characters; each candidate is compared whole, kept off its own
  // previous hit (different needles may overlap) and checked for word boundaries.
  auto try_needles = [&](std::uint64_t key, std::size_t at) {
    const auto it = by_start_.find(key);
    if (it == by_start_.end()) return;
    for (const std::size_t i : it->second) {
      const std::u32string& n = needles_[i].chars;
      if (at + n.size() > c.size() || c.compare(at, n.size(), n) != 0) continue;
      if (auto e = ends.find(i); e != ends.end() && at < e->second) continue;
      const TextRange range{folded.begin[at], folded.end[at + n.size() - 1]};
      if (!bounded(text, range, n)) continue;
      ends[i] = at + n.size();
      hits.push_back({i, range});
    }
  };
  for (std::size_t at = 0; at < c.size(); ++at) {
    if (at + 1 < c.size()) try_needles(start_key(c[at], c[at + 1]), at);
    if (has_single_) try_needles(start_key(c[at], kNoSecond), at);
  }
  return hits;
}

bool TextSet::holds_any(std::string_view text, std::size_t* which) const {
  if (text.empty() || needles_.empty()) return false;
  const auto hits = find_all(text, fold_text(text));
  if (hits.empty()) return false;
  // The first hit is the one starting earliest in the text, not the lowest needle index.
  if (which) *which = hits.front().needle;
  return true;
}

}  // namespace veldra::document
