#pragma once
// One rule of the validated-identifier layer: an expression that finds candidates, the
// category they get, and a check that accepts, trims or rejects each one.
//
// An expression with a capture group reports group 1 and uses the rest of the match as
// context (a label such as "Routing No." that must precede the value); without a group the
// whole match is reported. Expressions use the syntax of UnicodeRegex without \b: the
// scanner itself demands that a candidate stand alone (see validated_scanner.h).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pipeline/types.h"
#include "pipeline/unicode_regex.h"
#include "pipeline/validated/checks.h"

namespace veldra::pipeline::validated {

struct Candidate {
  std::string_view page;
  Span match;  // the whole match, context included
  Span value;  // the part to report
  std::string_view value_text() const { return page.substr(value.start, value.end - value.start); }
};

// The span to report (usually `value`, sometimes a trimmed part of it), or nothing to drop it.
using Check = std::optional<Span> (*)(const Candidate&);

// Cuts a match that holds several values ("Acme LLC and Beta Inc.") into one value each; the
// rule's check then judges each piece as a candidate of its own.
using Split = std::vector<Span> (*)(const Candidate&);

// A Check that reports the value as matched when `Valid` accepts its text.
template <bool (*Valid)(std::string_view)>
std::optional<Span> accept_if(const Candidate& c) {
  if (!Valid(c.value_text())) return std::nullopt;
  return c.value;
}

// A Check for numbers with no national shape (licences, passports, plates): Min to Max letters
// and digits, at least one of them a digit.
template <std::size_t Min, std::size_t Max>
std::optional<Span> code_with_digit(const Candidate& c) {
  const std::string a = alnum_of(c.value_text());
  if (a.size() < Min || a.size() > Max || digits_of(a).empty()) return std::nullopt;
  return c.value;
}

struct Rule {
  PiiCategory category = PiiCategory::PersonName;
  std::string pattern;
  Check check = nullptr;  // null accepts the value as matched
  double confidence = 0.9;
  Split split = nullptr;  // null takes the value whole
};

// The families, in the order the scanner runs them.
std::vector<Rule> web_rules();
std::vector<Rule> finance_rules();
std::vector<Rule> brazil_rules();
std::vector<Rule> portugal_rules();
std::vector<Rule> us_id_rules();
std::vector<Rule> reference_rules();
std::vector<Rule> plate_rules();
std::vector<Rule> date_rules();
std::vector<Rule> amount_rules();
std::vector<Rule> phone_rules();
std::vector<Rule> address_rules();
std::vector<Rule> company_rules();

}  // namespace veldra::pipeline::validated
