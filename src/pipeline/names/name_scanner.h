#pragma once
// NameScanner is the last rule layer: person names wherever they stand in a line, which the
// heuristic layer finds only beside a role, a share or at the start of a line. It reads each
// run of capitalised words on one line (with particles such as "da" or "van", middle initials,
// a leading title, in capitals too) and keeps the part that is a name:
//   - a known given name followed by a known given name or surname ("Laura M. Bennett",
//     "ANA PAULA DOS REIS"), or only known names ("Costa Pereira");
//   - with a lower confidence, a known given name before, or a known surname after, words
//     shaped like names that the page never writes in small letters ("Thomas Delacroix");
//   - any capitalised words after a title ("Mr. Okafor") or a person cue ("represented by",
//     "Tenant:", "Attn:"), with the same confidence;
//   - the rest of an earlier layer's name that stopped before "e" and a surname ("Otávio de
//     Matos | e Valadares");
//   - then, with a lower confidence, a surname standing alone ("Smith shall") when its full
//     name is found on the page, by this layer or by one handed in (the pipeline hands in
//     those of the document's earlier pages too).
// Words a tab or three spaces apart stand in different cells of a table and in different
// names; "e" joins surnames ("Sousa e Silva") unless a given name after it starts another.
// Words that contracts capitalise for what they are (roles, headings, months), place names
// ("São Paulo"), defined terms (quoted, or after "the"/"o"/"a"), headings and labels, and a
// known name the same page also writes in small letters ("Law" beside "law") are not names.
//
// It only adds to what earlier layers found: a word inside a claimed range ends the run. The
// scanner is immutable and may be shared.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pipeline/claims.h"
#include "pipeline/line_breaks.h"
#include "pipeline/names/name_words.h"
#include "pipeline/types.h"

namespace veldra::pipeline {

inline constexpr std::string_view kLayerNames = "names";

class NameScanner {
 public:
  static constexpr double kConfidence = 0.85;        // a gazetteer name, a title or a cue
  static constexpr double kWeakConfidence = 0.7;     // one known name beside unknown words
  static constexpr double kSurnameConfidence = 0.6;  // a surname alone, by its full name

  // Findings left to right, detection_layer "names". `known_names` are full names found by
  // earlier layers on this page or on the document's earlier pages, so that their surnames
  // standing alone are found too.
  std::vector<PiiEntity> scan(std::string_view text, std::uint32_t page,
                              const std::vector<ClaimedRange>& claimed,
                              const std::vector<std::string>& known_names = {}) const;
  // The same, with the page's small-letter words built by the caller for `text`, so that
  // layers that both need them build them once; the words this layer reads are kept there too,
  // for scan_wrapped.
  std::vector<PiiEntity> scan(std::string_view text, std::uint32_t page,
                              const std::vector<ClaimedRange>& claimed,
                              const std::vector<std::string>& known_names,
                              const names::PageWords& small_words) const;

  // The names that read only across one of the page's paragraph breaks ("Attention: Renée" at
  // a line's end, "Scott," at the next one's start), left to right, as the page's own text.
  // Run after every other rule layer, so that it takes only what none of them claimed.
  std::vector<PiiEntity> scan_wrapped(const SoftBreaks& breaks, std::string_view text,
                                      std::uint32_t page, const std::vector<ClaimedRange>& claimed,
                                      const std::vector<std::string>& known_names,
                                      const names::PageWords& small_words) const;

  static const NameScanner& shared();
};

}  // namespace veldra::pipeline
