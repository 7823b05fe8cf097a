#pragma once
// What the name rules know about the words around a candidate name, apart from the gazetteer:
// titles, particles, the ordinary vocabulary of contracts, words that start a place name, the
// cues that announce a person, and the signs of a defined term or a heading. Words are
// compared by their gazetteer key (see gazetteer.h), so case and accents do not matter.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pipeline/names/key_set.h"
#include "pipeline/names/words.h"

namespace veldra::pipeline::names {

// "Mr", "Ms", "Mrs", "Dr", "Prof", "Sr", "Sra", "Srta", "Dra" (without the dot).
bool is_title(std::string_view key);
// "da", "de", "do", "dos", "das", "van", "von", "der", "del", "di", "du", "la", "le".
bool is_particle(std::string_view key);
// Words that are capitalised in contracts for what they are, never part of a name: roles
// ("Tenant", "Officer"), headings and defined terms ("Effective", "Date", "Force"), document
// words ("Section", "Cláusula"), months, articles and pronouns.
bool is_contract_word(std::string_view key);
// Whether a word that is a month by its key is none as written: the key drops the cedilla
// that tells the name "Marco" from the month "Março".
bool is_month_by_key_only(std::string_view key, std::string_view written);
// Words that begin a place rather than a person ("São Paulo", "Santa Maria", "Rio Grande").
bool starts_place(std::string_view key);

// Whether text right before `start` announces a person: a role label ("Tenant:", "Locatário:",
// "Attn:"), a representation clause ("represented by", "representada por") or a care-of line.
bool follows_person_cue(std::string_view text, std::size_t start);
// Whether the words at [start, ...) are introduced as a defined term: right after an opening
// quote, or after the article "the" ("o", "a" in Portuguese, which are prepositions too: "a
// Maria" is "to Maria").
bool follows_quote(std::string_view text, std::size_t start);
bool follows_the(std::string_view text, std::size_t start);
bool follows_article(std::string_view text, std::size_t start);  // "the", "o" or "a"
// Whether [start, end) opens its line or sentence and is closed by "." or ":", as a heading or
// a label is ("Governing Law. This Agreement …", "Tenant: …").
bool is_heading(std::string_view text, std::size_t start, std::size_t end);

// The words a page writes in small letters, by key. A capitalised word that the same page also
// writes in small letters ("Law" and "law") is an ordinary word there, even when some family
// bears it. Also the page's words as the name rules read them (words.h), so that the layers and
// readings of one page read them once. Each built on first use; one page, one thread.
class PageWords {
 public:
  explicit PageWords(std::string_view text) : text_(text) {}
  bool written_small(std::string_view key) const;

  std::string_view text() const { return text_; }
  const std::vector<Word>& words() const;

 private:
  // Most look-ups ask about the key of one of the page's own capitalised words, so the small
  // words are first only matched against those keys, which is far cheaper than keeping them
  // all; a key outside them has the whole set built for it.
  void build(bool all) const;
  void add_folded(std::string_view word) const;
  void add(std::string_view key) const;
  static std::size_t filter_bit(std::string_view key);

  std::string_view text_;
  mutable bool built_ = false, built_all_ = false, all_ = false;
  // Keys: words of small ASCII letters are their own and point into the page; the others'
  // are written into folded_keys_, which is as long as the page.
  mutable KeySet small_;
  mutable std::unique_ptr<char[]> folded_keys_;
  mutable std::size_t folded_used_ = 0;
  mutable std::unique_ptr<char[]> word_keys_;
  mutable std::vector<Word> words_;
  mutable std::vector<SmallWord> small_words_;  // read with words_
  // The keys of the page's words, whether each is written small, and a bit per first two
  // letters and length of those keys, which most small words miss.
  mutable KeySet asked_;
  mutable std::vector<std::uint8_t> asked_small_;
  mutable std::vector<std::uint64_t> asked_filter_;
};

}  // namespace veldra::pipeline::names
