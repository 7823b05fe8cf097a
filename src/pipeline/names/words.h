#pragma once
// The words of a page as the name rules read them: where each stands, its shape (capitalised,
// in capitals, an initial, a title, a particle) and, for a capitalised one, its gazetteer key.
// A page is read once; its plain and its wrapped reading differ only in which words a line
// break parts, so the wrapped one is the same words joined again.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace veldra::pipeline::names {

enum class Shape : std::uint8_t { kCapital, kUpper, kInitial, kTitle, kParticle, kOther };

struct Word {
  std::size_t start = 0, end = 0;  // an initial or a title includes its dot
  // Only capitalised words get a key (lower-case ones are looked at only for particles); it
  // points into the key buffer handed to read_words.
  std::string_view key;
  Shape shape = Shape::kOther;
  bool joined = false;  // only spaces since the previous word
  // A word that can be no part of a name (in small letters, with a digit) stood right before
  // this one; such words are not kept, since they only end a run. `joined` is then false.
  bool after_other = false;
  // What the lists and the page say of the key, looked up once: a run of k words is judged
  // from each of its words on, which would ask about the same word up to k times.
  mutable std::int8_t given = -1, surname = -1, small = -1, contract = -1;
};

// A word of running text in small letters, as the page's small-word look-up (name_words.h)
// takes them: a run of letters, split at digits and marks too, that starts with a small letter,
// is longer than one byte and stands outside every e-mail or web address (a run of non-blank
// ASCII bytes holding '@', '/', '_' or "www.").
struct SmallWord {
  std::size_t start = 0, end = 0;
  bool ascii = false;  // small ASCII letters only: its own key
};

// Every word of `text` with its shape, but those of Shape::kOther. The keys are written into
// `keys`, which has room for text.size() bytes and outlives the words. With `small`, the same
// pass also gathers the text's small words there, in order.
std::vector<Word> read_words(std::string_view text, char* keys,
                             std::vector<SmallWord>* small = nullptr);

// Whether [from, to) is a gap that joins two words of one name: spaces only, fewer than three (a
// tab or a run of three is the gap between two cells of a table flattened to text).
bool joins(std::string_view text, std::size_t from, std::size_t to);

// `words` read from a text, made the words of `joined`: the same text with the line breaks at
// `breaks` (sorted) turned into spaces.
void rejoin(std::vector<Word>& words, std::string_view joined,
            const std::vector<std::size_t>& breaks);

}  // namespace veldra::pipeline::names
