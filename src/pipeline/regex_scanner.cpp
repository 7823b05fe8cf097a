/*
 * Builds the regex layer's row list and scans a page with it. The constructor joins the global
 * pack with each requested pack in the order given, then stable-sorts the rows by descending
 * priority. An AnyMatch over the rows' expressions, in that same order, tells for each page which
 * rows can match at all, so scan runs full searches only for those rows. scan walks the rows in
 * list order, trims and filters each whole match, and keeps a match only if it overlaps nothing
 * already kept, so higher-priority rows win overlaps.
 */
#include "pipeline/regex_scanner.h"

#include <algorithm>

#include "pipeline/claims.h"
#include "pipeline/url_end.h"

namespace veldra::pipeline {

const std::vector<std::string>& all_jurisdictions() {
  static const std::vector<std::string> codes = {"global", "us", "eu", "br", "de"};
  return codes;
}

RegexScanner::RegexScanner(const std::vector<std::string>& jurisdictions)
    : patterns_(patterns::global_patterns()) {
  for (const std::string& code : jurisdictions) {
    std::vector<PatternDef> pack;
    // A code that names no pack leaves `pack` empty, so the insert below adds nothing.
    if (code == "us") {
      pack = patterns::us_patterns();
    } else if (code == "eu") {
      pack = patterns::eu_patterns();
    } else if (code == "br") {
      pack = patterns::br_patterns();
    } else if (code == "de") {
      pack = patterns::de_patterns();
    }
    patterns_.insert(patterns_.end(), pack.begin(), pack.end());
  }
  std::stable_sort(
      patterns_.begin(), patterns_.end(),
      [](const PatternDef& a, const PatternDef& b) { return a.priority > b.priority; });
  // The expressions are listed in the same order as patterns_, which is why hits[i] in scan refers
  // to row i.
  std::vector<const UnicodeRegex*> expressions;
  for (const PatternDef& row : patterns_) expressions.push_back(row.regex.get());
  any_ = std::make_shared<const AnyMatch>(expressions);
}

namespace {

std::size_t ascii_digits(std::string_view s) {
  return static_cast<std::size_t>(
      std::count_if(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }));
}

}  // namespace

std::vector<PiiEntity> RegexScanner::scan(std::string_view text, std::uint32_t page) const {
  // Findings are put in order as bare spans and made into entities afterwards: sorting the
  // entities themselves moved their strings about.
  struct Found {
    std::size_t start, end;
    PiiCategory category;
  };
  std::vector<Found> found;
  // The claims live only for this call, so scan keeps no state between pages.
  Claims claimed;
  const std::vector<bool> hits = any_->hits(text);
  for (std::size_t i = 0; i < patterns_.size(); ++i) {
    if (!hits[i]) continue;
    const PatternDef& row = patterns_[i];
    row.regex->for_each_whole_match(text, [&](const UnicodeRegex::Match& m) {
      // The URL row's end is recomputed from the matched text, so the span that is claimed and
      // kept can be shorter than the match.
      Span s = m.span(0);
      // The URL row's characters include the sentence's closing punctuation.
      if (row.category == PiiCategory::Url) s.end = s.start + url_length_in_text(m.text(0));
      // The amount rows' digit class takes separators too: "EUR 12.999,00," ends a clause, and
      // "EUR," alone is the currency's name, no sum.
      if (row.category == PiiCategory::MonetaryAmount) {
        while (s.end > s.start && (text[s.end - 1] == ',' || text[s.end - 1] == '.')) --s.end;
        if (ascii_digits(text.substr(s.start, s.end - s.start)) == 0) return;
      }
      // This check comes after the amount trimming, so a trimmed amount is judged by its trimmed
      // length.
      if (s.end - s.start < 3) return;
      // Digits are counted in the whole match: "+1 234 56" holds 6 and is dropped, while "+1 234
      // 567" holds 7 and is kept.
      if (row.category == PiiCategory::PhoneNumber && ascii_digits(m.text(0)) < 7) return;
      // The claims are shared by all rows, so a later row loses any overlap with a kept match, and
      // within one row a later overlapping match is dropped too.
      if (claimed.intersects(s.start, s.end)) return;
      claimed.add(s.start, s.end);
      found.push_back({s.start, s.end, row.category});
    });
  }
  // Kept spans never overlap and are at least 3 bytes long, so no two of them share a start.
  std::stable_sort(found.begin(), found.end(),
                   [](const Found& a, const Found& b) { return a.start < b.start; });
  std::vector<PiiEntity> entities;
  entities.reserve(found.size());
  for (const Found& f : found) {
    // Every regex finding gets confidence 0.95 and the regex layer tag.
    entities.push_back(make_entity(text, f.start, f.end, f.category, 0.95, kLayerRegex, page));
  }
  return entities;
}

}  // namespace veldra::pipeline
