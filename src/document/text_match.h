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

}  // namespace veldra::document
