#pragma once
// Finding a text again where it may be written a little differently: in another case, broken
// over lines, hyphenated at a line end, or with its spaces dropped or doubled by a text
// extractor. The clean-copy rules use it twice: to find every other occurrence of an approved
// text, and to prove afterwards that none is left. Both must agree, so both go through here.
//
// Texts are compared after folding: letters to lower case (Latin, Greek, Cyrillic), and white
// space, soft hyphens and hyphens left out. A match must also stand on word boundaries where
// the searched text starts or ends with a letter or digit, so "Ana" is not found inside
// "Banana".

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace veldra::document {

struct FoldedText {
  std::u32string chars;
  // For each folded character, the byte range in the original text of the code point it came
  // from.
  std::vector<std::uint32_t> begin;
  std::vector<std::uint32_t> end;
};

FoldedText fold_text(std::string_view utf8);

struct TextRange {
  std::uint32_t begin = 0, end = 0;  // byte offsets in the searched text
};

// Every non-overlapping occurrence of `needle` in `text` (whose fold is `folded`), in order.
// A needle that folds to nothing is found nowhere.
std::vector<TextRange> find_occurrences(std::string_view text, const FoldedText& folded,
                                        const FoldedText& needle);

bool contains_text(std::string_view text, std::string_view needle);

// Many needles looked for at once: one pass over a text finds every occurrence of each, as
// find_occurrences would for each needle alone. Used where thousands of approved texts meet
// thousands of pages.
class TextSet {
 public:
  explicit TextSet(std::vector<FoldedText> needles);

  // The set of the texts `text_of` gives for each item, in the items' order (a hit's `needle`
  // is the item's index).
  template <class Items, class TextOf>
  static TextSet of(const Items& items, TextOf text_of) {
    std::vector<FoldedText> needles;
    for (const auto& item : items) needles.push_back(fold_text(text_of(item)));
    return TextSet(std::move(needles));
  }

  struct Hit {
    std::size_t needle;  // index into the needles given
    TextRange range;
  };
  // Every occurrence in `text` (whose fold is `folded`), needle by needle non-overlapping,
  // in text order.
  std::vector<Hit> find_all(std::string_view text, const FoldedText& folded) const;
  // Whether `text` holds any needle; the index of the first found in `*which`.
  bool holds_any(std::string_view text, std::size_t* which = nullptr) const;

  std::size_t size() const { return needles_.size(); }
  // True when no needle has anything to find (none, or all fold to nothing).
  bool empty() const { return by_start_.empty(); }

 private:
  std::vector<FoldedText> needles_;
  // Needles by their first two folded characters (one, for needles of one character).
  std::unordered_map<std::uint64_t, std::vector<std::size_t>> by_start_;
  bool has_single_ = false;
};

}  // namespace veldra::document
