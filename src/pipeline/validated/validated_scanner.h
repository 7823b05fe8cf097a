#pragma once
// ValidatedScanner is the third detection layer. It finds what fixed expressions alone cannot
// report safely: identifiers whose check digits or structure it verifies (cards, IBANs, bank
// routing numbers, the national, tax, health and court numbers of Brazil, Portugal and the
// United States), identifiers that follow their label ("Case No.", "Prontuário", "DL#"),
// licence plates, dates, amounts in figures and in words, phone numbers, URLs and IPv6
// addresses, whole postal addresses and company names with their legal form.
//
// It only adds to what earlier layers found. A candidate is never reported over a claimed
// range; where it straddles claimed ranges, the pieces between them that hold a letter or a
// digit are reported instead, so an address whose postcode an earlier layer found is still
// covered whole. A candidate must stand alone: no word character right before or after it,
// and no "-", "." or "/" joining it to a neighbouring digit or letter. Rules run in a fixed
// order (see rule.h) and each claims what it reports; one combined pass over the page first
// tells which rules can match at all, so the others cost nothing (the rules that match nearly
// every contract page, dates, amounts, addresses and company names, skip it and are always
// searched). The scanner is immutable and may be shared between threads.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "pipeline/any_match.h"
#include "pipeline/claims.h"
#include "pipeline/heuristic_scanner.h"
#include "pipeline/line_breaks.h"
#include "pipeline/types.h"
#include "pipeline/validated/rule.h"

namespace veldra::pipeline {

inline constexpr std::string_view kLayerValidated = "validated";

class ValidatedScanner {
 public:
  ValidatedScanner();
  ~ValidatedScanner();

  // Findings in rule order, not sorted, with detection_layer "validated".
  std::vector<PiiEntity> scan(std::string_view text, std::uint32_t page,
                              const std::vector<ClaimedRange>& claimed) const;

  // What reads only across one of the page's paragraph breaks (a value wrapped over two lines,
  // or whose context word ends the line before), found with the breaks read as spaces and
  // reported as the page's own text. Run after every other rule layer, so that it takes only
  // what none of them claimed.
  std::vector<PiiEntity> scan_wrapped(const SoftBreaks& breaks, std::string_view text,
                                      std::uint32_t page,
                                      const std::vector<ClaimedRange>& claimed) const;

  // The process-wide instance.
  static const ValidatedScanner& shared();

  const std::vector<validated::Rule>& rules() const { return rules_; }

 private:
  // One pass of every rule over `text`, reporting spans of `original` (the same length). With
  // `breaks`, only what crosses one of them is reported.
  void scan_into(std::string_view text, std::string_view original, std::uint32_t page,
                 const SoftBreaks* breaks, Claims& covered, std::vector<PiiEntity>& out) const;

  // Where each match of rule `i` that holds one of the breaks can lie: the stretches around
  // the breaks between the characters no match of it holds (all of `text` when those are
  // unknown), merged, in order, less those too short for a match or without a character every
  // match holds. Empty when no match holds a space.
  std::vector<Span> around_breaks(std::size_t i, const SoftBreaks& breaks,
                                  std::string_view text) const;

  std::vector<validated::Rule> rules_;
  std::vector<std::shared_ptr<const UnicodeRegex>> regexes_;  // one per rule
  // Which of the rules that are not searched on every page can match it: rules_[prefiltered_[k]]
  // is expression k of any_.
  std::vector<std::size_t> prefiltered_;
  std::unique_ptr<AnyMatch> any_;
  // For each rule, the bytes that start no character of any match of it, when known.
  std::vector<std::optional<std::array<bool, 256>>> barriers_;
  // Which of the rules read across breaks, and of those whose stretches are unknown, can match
  // the page with its breaks as spaces: rules_[wrapped_[k]] is expression k of any_wrapped_.
  std::vector<std::size_t> wrapped_;
  std::unique_ptr<AnyMatch> any_wrapped_;
};

}  // namespace veldra::pipeline
