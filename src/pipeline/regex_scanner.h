#pragma once
// RegexScanner is the first detection layer: fixed expressions for structured identifiers
// (e-mail addresses, cards, IBANs, IP addresses, URLs, amounts, dates, phone numbers and
// national identifiers). It owns the ordered pattern list built from the `global` pack plus
// one pack per jurisdiction code, sorted by priority (stable, so pack order breaks ties), and
// is immutable after construction.
//
// Scanning claims spans first come, first served in list order: a match that intersects a
// span already claimed in this call is dropped whole, as are matches shorter than 3 bytes and
// phone numbers with fewer than 7 ASCII digits. No checksum is ever computed.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pipeline/any_match.h"
#include "pipeline/patterns/patterns.h"
#include "pipeline/types.h"

namespace veldra::pipeline {

// The codes of every pattern pack, "global" first; a scan passes all of them.
const std::vector<std::string>& all_jurisdictions();

class RegexScanner {
 public:
  // Codes are compared byte-exactly: "us", "eu", "br", "de" add their pack (twice if given
  // twice); anything else, "global" included, adds nothing.
  explicit RegexScanner(const std::vector<std::string>& jurisdictions);

  // Findings on one page, ordered by start_offset, with detection_layer "regex".
  std::vector<PiiEntity> scan(std::string_view text, std::uint32_t page) const;

  const std::vector<PatternDef>& patterns() const { return patterns_; }

 private:
  std::vector<PatternDef> patterns_;
  std::shared_ptr<const AnyMatch> any_;  // which rows can match a page
};

}  // namespace veldra::pipeline
