#pragma once
// HeuristicScanner is the second detection layer: person names, company names and
// Brazilian street addresses in English and Portuguese contract text, which fixed patterns
// cannot tell from ordinary capitalised words. Eight capture expressions find candidates;
// word sets, a phrase blocklist, a name-shape test and an 80-byte context window around
// line-start candidates decide which are kept.
//
// A scan runs eight passes in a fixed order; each finding claims its range for every later
// pass, and no finding ever intersects a range the caller claimed. The scanner is immutable
// and may be shared.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "pipeline/claims.h"
#include "pipeline/names/name_words.h"
#include "pipeline/types.h"

namespace veldra::pipeline {

class UnicodeRegex;

class HeuristicScanner {
 public:
  HeuristicScanner();
  ~HeuristicScanner();

  // Findings in discovery order (pass by pass), not sorted. `claimed` is not changed.
  std::vector<PiiEntity> scan(std::string_view text, std::uint32_t page,
                              const std::vector<ClaimedRange>& claimed) const;
  // The same, with the page's small-letter words built by the caller for `text`.
  std::vector<PiiEntity> scan(std::string_view text, std::uint32_t page,
                              const std::vector<ClaimedRange>& claimed,
                              const names::PageWords& page_words) const;

  // A whole stop phrase, no words at all, only stop words, or a blocked phrase inside.
  bool is_stop_phrase(std::string_view candidate) const;

  // Appends at most one PersonName for text[start, end) and claims it.
  bool maybe_add_name(std::string_view text, std::size_t start, std::size_t end, std::uint32_t page,
                      double confidence, std::vector<PiiEntity>& out, Claims& claimed) const;
  // Appends at most one entity of `category` for text[start, end) and claims it.
  bool maybe_add_entity(std::string_view text, std::size_t start, std::size_t end,
                        std::uint32_t page, PiiCategory category, double confidence,
                        std::vector<PiiEntity>& out, Claims& claimed) const;

  // The eight expressions as written, in pass order, for inspection.
  static const std::vector<std::string_view>& expressions();

 private:
  static bool stop_phrase(std::string_view candidate, const std::vector<std::string_view>& words);

  std::vector<std::shared_ptr<const UnicodeRegex>> h_;   // compiled expressions(), in order
  std::shared_ptr<const UnicodeRegex> capitalised_run_;  // the last expression's group alone
};

}  // namespace veldra::pipeline
