#pragma once
// translate_regex turns a detection pattern, written in the common linear-time syntax, into
// RE2 syntax that keeps the Unicode meaning of its classes, which RE2's own \d, \s and \b
// give only for ASCII:
//   \d  becomes a class of the characters of general category Nd;
//   \s  becomes a class of the characters with the White_Space property;
//   \b  (only at either end of the pattern) becomes one consumed character of context, or the
//       text's edge, outside the reported match. A word character is unicode::is_word.
// Every capture group, and group 0 when the pattern has a \b, becomes a pair of empty RE2
// groups that mark its start and end, so the reported spans exclude the context. Where the
// character next to a \b may be a word character or not (a suffix ending in an optional dot, a
// class such as À-Ú that holds ×), the translation splits the alternatives so that each branch
// knows which kind of context it needs. Leftmost-first alternation is preserved.
//
// The translation is pure text work: it never compiles the result (UnicodeRegex does).

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace veldra::pipeline {

// The context a \b at one end of a pattern consumes, which tells how group 0 can be read off
// RE2's whole match without the markers.
enum class BoundaryContext {
  kNone,           // no \b at this end
  kEdgeOrNonWord,  // the text's edge or one non-word character
  kWord,           // one word character
  kMarkersOnly,    // differs between branches: only the markers tell where the match lies
};

// What every match needs, so a search can skip text where no match can lie. Bytes are those a
// character starts with: an ASCII byte or a UTF-8 lead byte (continuation and invalid bytes are
// neither triggers nor barriers). The consumed context of a \b is not part of what a match
// holds here: it may be any character.
struct SkipHints {
  bool usable = false;
  // Every match holds a character that starts with one of these bytes.
  std::array<bool, 256> trigger{};
  // When not empty: every match holds one of these strings, and `trigger` are their first
  // bytes. Sorted.
  std::vector<std::string> literals;
  // For each literal, the bytes the character right after it may start with where a match
  // holds it ("Co" of "Co\.?\b" is followed by a dot or a non-word character, never by the "m"
  // of "Company"). The end of the text may always follow.
  std::vector<std::array<bool, 256>> follows;
  // The most bytes of a match, its consumed context included, before the first trigger (or
  // literal) it holds; SIZE_MAX when unbounded.
  std::size_t max_before = SIZE_MAX;
  // The fewest bytes a match holds between its barriers.
  std::size_t min_length = 0;
  // No character a match holds starts with one of these, so a match lies within one stretch
  // of text between them.
  std::array<bool, 256> barrier{};
  // Every match starts where a line starts ((?m)^ first).
  bool line_start = false;
};

struct RegexTranslation {
  std::string re2;                // the pattern to hand to RE2
  int groups = 0;                 // the capture groups of the written pattern
  int re2_groups = 0;             // the groups of `re2`, all of them markers
  bool lookbehind = false;        // a match is preceded by one consumed character of context
  bool whole_by_markers = false;  // group 0 has markers of its own
  BoundaryContext lead = BoundaryContext::kNone, trail = BoundaryContext::kNone;
  // For each group, 0 the whole match: the RE2 group numbers of its start and end markers; the
  // first one that took part in a match gives the position.
  std::vector<std::vector<int>> starts, ends;
  SkipHints skip;
};

// Fails, with the reason and for parse errors the code-point position, on syntax the
// translation does not cover: a \b anywhere but at an end of the pattern, back-references,
// look-around, '$', '^' outside multi-line mode, escapes of letters and digits other than \d,
// \s and \b.
std::expected<RegexTranslation, std::string> translate_regex(std::string_view pattern);

// The RE2 classes of the word and the non-word characters that a \b's context is made of.
const std::string& word_class();
const std::string& nonword_class();

}  // namespace veldra::pipeline
