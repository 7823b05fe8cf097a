#pragma once
// UnicodeRegex runs a detection pattern, written in the common linear-time syntax, with the
// Unicode meaning of its classes on RE2, whose own \d, \s and \b are ASCII-only:
//   \d  any character of general category Nd;
//   \s  any character with the White_Space property;
//   \b  a boundary between a word character (unicode::is_word) and a non-word character or
//       either end of the text.
// The stored pattern text is kept as written and translated once at compile time (see
// regex_translation.h); the matcher reads each match's groups off the translation's position
// markers, or group 0 off the consumed context of a \b when the groups are not wanted, so the
// reported spans never include that context. The left-to-right, non-overlapping succession of
// matches is preserved, and RE2 keeps matching linear in the text length.
//
// A compiled UnicodeRegex is immutable and may be shared between threads.

#include <re2/stringpiece.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pipeline/byte_finder.h"
#include "pipeline/regex_translation.h"

namespace re2 {
class RE2;
}  // namespace re2

namespace veldra::pipeline {

struct Span {
  std::size_t start = 0;
  std::size_t end = 0;
};

class UnicodeRegex {
 public:
  // How a search finds the next match: by skipping text where none can lie (see SkipHints),
  // or by handing RE2 the whole rest of the text, which gives the same matches more slowly.
  enum class Search { kSkipAhead, kWholeRest };

  // Translates and compiles `pattern`; fails on syntax the translation does not cover (a \b
  // anywhere but at an end of the pattern, back-references, look-around).
  static std::expected<std::unique_ptr<UnicodeRegex>, std::string> compile(
      std::string_view pattern, Search search = Search::kSkipAhead);

  ~UnicodeRegex();
  UnicodeRegex(const UnicodeRegex&) = delete;
  UnicodeRegex& operator=(const UnicodeRegex&) = delete;

  // The groups of one match: group 0 is the whole match, 1.. the pattern's capture groups.
  class Match {
   public:
    Match();
    ~Match();
    Match(const Match&) = delete;
    Match& operator=(const Match&) = delete;

    // False when the group did not take part in the match.
    bool matched(int group) const;
    Span span(int group) const;
    std::string_view text(int group) const;

   private:
    friend class UnicodeRegex;
    const UnicodeRegex* re_ = nullptr;
    std::string_view subject_;
    // RE2's output slots, filled in place by each search: the groups are read off them. Most
    // expressions need only a few, which the match holds itself, so an iteration that finds
    // nothing allocates nothing.
    static constexpr std::size_t kInlineSlots = 16;
    std::array<re2::StringPiece, kInlineSlots> inline_slots_;
    std::vector<re2::StringPiece> more_slots_;
    re2::StringPiece* slots_ = inline_slots_.data();
    re2::StringPiece* slots(std::size_t count);
    Span whole_;
    bool groups_ = false;
    std::size_t position(const std::vector<int>& indexes, bool* found) const;
  };

  // Calls `visit` for every successive non-overlapping match in `text`, left to right.
  template <class Visit>
  void for_each_match(std::string_view text, Visit&& visit) const {
    iterate(text, /*groups=*/true, visit);
  }
  // The same matches when only group 0 is wanted: cheaper, as RE2 can skip locating groups.
  template <class Visit>
  void for_each_whole_match(std::string_view text, Visit&& visit) const {
    iterate(text, /*groups=*/false, visit);
  }

  // The first match in `text`, group 0 only, or nothing.
  std::optional<Span> first_whole_match(std::string_view text) const {
    Match m;
    if (!next_match(text, 0, /*groups=*/false, m)) return std::nullopt;
    return m.whole_;
  }

  int group_count() const { return t_.groups; }
  // The RE2 form the pattern was translated into.
  const std::string& translated() const { return t_.re2; }
  // The whole translation, with what it knows of every match (its skip hints).
  const RegexTranslation& translation() const { return t_; }

 private:
  UnicodeRegex() = default;
  template <class Visit>
  void iterate(std::string_view text, bool groups, Visit& visit) const {
    Match m;
    std::size_t pos = 0;
    while (next_match(text, pos, groups, m)) {
      visit(static_cast<const Match&>(m));
      const Span whole = m.whole_;
      if (whole.end > whole.start) {
        pos = whole.end;
      } else if (whole.end < text.size()) {
        pos = next_after_empty(text, whole.end);
      } else {
        break;
      }
    }
  }
  bool next_match(std::string_view text, std::size_t pos, bool groups, Match& m) const;
  std::optional<Span> whole_from_context(std::string_view text, std::string_view raw) const;
  static std::size_t next_after_empty(std::string_view text, std::size_t pos);

  std::unique_ptr<re2::RE2> re_;
  RegexTranslation t_;
  ByteFinder triggers_;  // t_.skip.trigger
  // For each first byte, the range of t_.skip.literals that start with it.
  std::array<std::pair<std::uint16_t, std::uint16_t>, 256> literal_ranges_{};
  // Bit (a << 8 | b) is set when some literal can start with bytes a, b (a one-byte literal
  // allows every b): one look-up turns most trigger bytes away.
  std::vector<std::uint64_t> literal_pairs_;
  bool search(std::string_view text, std::size_t from, re2::StringPiece* out, int n) const;
};

}  // namespace veldra::pipeline

namespace veldra::pipeline {

// The compiled form of one of the product's fixed patterns, built on first use and shared
// read-only by every scanner in the process. A fixed pattern that does not compile is a
// programming error and stops the process with the reason.
std::shared_ptr<const UnicodeRegex> fixed_regex(std::string_view pattern);

}  // namespace veldra::pipeline
