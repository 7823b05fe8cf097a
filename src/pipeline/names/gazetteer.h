#pragma once
// The given names and surnames the name rules know, for English and Portuguese text: United
// States birth and census statistics and Brazilian and Portuguese lists (README, "Detection
// data"), compiled into the program. A word is looked up by its key: lower case, accents and
// apostrophes removed ("João" -> "joao", "O'Brien" -> "obrien"); a word with a character
// outside the Latin letters has no key and is never a known name. Immutable and shared.

#include <string>
#include <string_view>

#include "pipeline/names/key_set.h"

namespace veldra::pipeline::names {

// The lookup key of one word, or "" when it has none. Hyphens are kept ("flores-lewis").
std::string name_key(std::string_view word);
// The same, written into `buffer` (room for word.size() bytes) without an allocation.
std::string_view name_key(std::string_view word, char* buffer);

class Gazetteer {
 public:
  static const Gazetteer& shared();

  // By key (see name_key). A hyphenated key is known when one of its parts is
  // ("Lindqvist-Thomas").
  bool is_given(std::string_view key) const;
  bool is_surname(std::string_view key) const;

  std::size_t given_count() const { return given_.size(); }
  std::size_t surname_count() const { return surnames_.size(); }

 private:
  Gazetteer();
  // Views into the compiled-in lists: no copy, and a lookup is one probe of a flat table.
  KeySet given_, surnames_;
};

}  // namespace veldra::pipeline::names
