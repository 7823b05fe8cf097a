#include "pipeline/validated/validated_scanner.h"

#include <algorithm>

#include "pipeline/claims.h"
#include "pipeline/line_breaks.h"
#include "pipeline/regex_translation.h"
#include "pipeline/unicode.h"

namespace veldra::pipeline {
namespace {

using validated::Candidate;
using validated::Rule;

bool is_joiner(char32_t c) { return c == '-' || c == '.' || c == '/'; }
bool is_alnum(char32_t c) { return unicode::is_word(c) && c != '_'; }

// Nothing glued to the left of `start`: no word character, and no joiner with a letter or
// digit before it ("1.2.3", "AB-1234-5").
bool free_before(std::string_view text, std::size_t start) {
  if (start == 0) return true;
  const std::size_t p = unicode::prev_boundary(text, start);
  std::size_t len;
  const char32_t c = unicode::decode(text, p, &len);
  if (unicode::is_word(c)) return false;
  if (!is_joiner(c) || p == 0) return true;
  return !is_alnum(unicode::decode(text, unicode::prev_boundary(text, p), &len));
}

bool free_after(std::string_view text, std::size_t end) {
  if (end >= text.size()) return true;
  std::size_t len;
  const char32_t c = unicode::decode(text, end, &len);
  if (unicode::is_word(c)) return false;
  if (!is_joiner(c) || end + len >= text.size()) return true;
  return !is_alnum(unicode::decode(text, end + len, &len));
}

// Whether a piece left over beside earlier findings is worth a finding of its own. A stub of
// one or two digits ("1-" before a number an earlier layer took) says nothing about anyone
// and, once approved, would be removed wherever it occurs; a short word still completes a
// name ("LP" after "Juniper Dental, ").
bool is_substantial(std::string_view s) {
  std::size_t len;
  int count = 0;
  bool letter = false;
  for (std::size_t i = 0; i < s.size(); i += len) {
    const char32_t c = unicode::decode(s, i, &len);
    if (!is_alnum(c)) continue;
    ++count;
    letter = letter || !(c >= '0' && c <= '9');
  }
  return count >= 3 || (count > 0 && letter);
}

// A free piece without the separators at its edges.
Span trim_piece(std::string_view text, Span s) {
  auto separator = [](char c) {
    return c == ' ' || c == ',' || c == ';' || c == '\n' || c == '\t' || c == '\r';
  };
  while (s.start < s.end && separator(text[s.start])) ++s.start;
  while (s.end > s.start && separator(text[s.end - 1])) --s.end;
  return s;
}

std::vector<Rule> all_rules() {
  std::vector<Rule> rules;
  for (auto family : {validated::web_rules, validated::finance_rules, validated::brazil_rules,
                      validated::portugal_rules, validated::us_id_rules, validated::reference_rules,
                      validated::plate_rules, validated::date_rules, validated::amount_rules,
                      validated::phone_rules, validated::address_rules, validated::company_rules}) {
    for (Rule& r : family()) rules.push_back(std::move(r));
  }
  return rules;
}

// Addresses and company names read their lines themselves (a city on the line below its
// street); read across breaks they run on into the heading or label of the next line.
bool reads_across_breaks(const Rule& rule) {
  return rule.category != PiiCategory::Address && rule.category != PiiCategory::CompanyName;
}

// The bytes that start no character of any match of `re`, so that the text between two of
// them can be searched alone: known when the translation knows them, a match needs no context
// beside it, and they hold the small letters, so that the stretches between them are short
// (numbers and codes rather than sentences).
std::optional<std::array<bool, 256>> barrier_of(const UnicodeRegex& re) {
  const RegexTranslation& t = re.translation();
  if (!t.skip.usable || t.lookbehind || t.lead != BoundaryContext::kNone ||
      t.trail != BoundaryContext::kNone) {
    return std::nullopt;
  }
  for (char c = 'a'; c <= 'z'; ++c) {
    if (!t.skip.barrier[static_cast<unsigned char>(c)]) return std::nullopt;
  }
  return t.skip.barrier;
}

// Dates, amounts, addresses and company names are on nearly every contract page: telling
// first whether they match costs the combined pass more than it saves, so they are searched
// on every page.
bool prefiltered(const Rule& rule) {
  return rule.category != PiiCategory::Date && rule.category != PiiCategory::MonetaryAmount &&
         rule.category != PiiCategory::Address && rule.category != PiiCategory::CompanyName;
}

}  // namespace

ValidatedScanner::ValidatedScanner() : rules_(all_rules()) {
  for (const Rule& r : rules_) regexes_.push_back(fixed_regex(r.pattern));
  std::vector<const UnicodeRegex*> expressions, wrapped;
  for (std::size_t i = 0; i < rules_.size(); ++i) {
    if (!prefiltered(rules_[i])) continue;
    prefiltered_.push_back(i);
    expressions.push_back(regexes_[i].get());
  }
  any_ = std::make_unique<AnyMatch>(expressions);
  // Read across breaks, a rule whose stretches are known is searched only around the breaks,
  // which costs less than telling first whether it can match at all.
  for (std::size_t i = 0; i < rules_.size(); ++i) {
    barriers_.push_back(barrier_of(*regexes_[i]));
    if (reads_across_breaks(rules_[i]) && !barriers_.back()) {
      wrapped_.push_back(i);
      wrapped.push_back(regexes_[i].get());
    }
  }
  any_wrapped_ = std::make_unique<AnyMatch>(wrapped);
}

ValidatedScanner::~ValidatedScanner() = default;

const ValidatedScanner& ValidatedScanner::shared() {
  static const ValidatedScanner scanner;
  return scanner;
}

std::vector<Span> ValidatedScanner::around_breaks(std::size_t i, const SoftBreaks& breaks,
                                                  std::string_view text) const {
  if (!barriers_[i]) return {{0, text.size()}};
  const std::array<bool, 256>& barrier = *barriers_[i];
  std::vector<Span> out;
  if (barrier[' ']) return out;
  auto at = [&](std::size_t p) { return barrier[static_cast<unsigned char>(text[p])]; };
  // A stretch too short for a match, or without the character every match holds, is not
  // searched: most breaks stand alone between two words.
  const SkipHints& hints = regexes_[i]->translation().skip;
  auto may_match = [&](Span s) {
    if (s.end - s.start < hints.min_length) return false;
    for (std::size_t p = s.start; p < s.end; ++p) {
      if (hints.trigger[static_cast<unsigned char>(text[p])]) return true;
    }
    return false;
  };
  std::size_t searched_to = 0;  // the end of the stretch of the break before
  for (const std::size_t b : breaks.at) {
    if (b < searched_to) continue;
    Span s{b, b + 1};
    while (s.start > 0 && !at(s.start - 1)) --s.start;
    while (s.end < text.size() && !at(s.end)) ++s.end;
    searched_to = s.end;
    if (may_match(s)) out.push_back(s);
  }
  return out;
}

void ValidatedScanner::scan_into(std::string_view text, std::string_view original,
                                 std::uint32_t page, const SoftBreaks* breaks, Claims& covered,
                                 std::vector<PiiEntity>& out) const {
  std::vector<bool> hits;
  if (breaks) {
    hits.assign(rules_.size(), false);
    const std::vector<bool> maybe = any_wrapped_->hits(text);
    for (std::size_t k = 0; k < wrapped_.size(); ++k) hits[wrapped_[k]] = maybe[k];
    for (std::size_t i = 0; i < rules_.size(); ++i) {
      if (reads_across_breaks(rules_[i]) && barriers_[i]) hits[i] = true;
    }
  } else {
    hits.assign(rules_.size(), true);
    const std::vector<bool> maybe = any_->hits(text);
    for (std::size_t k = 0; k < prefiltered_.size(); ++k) hits[prefiltered_[k]] = maybe[k];
  }
  for (std::size_t i = 0; i < rules_.size(); ++i) {
    if (!hits[i]) continue;
    const Rule& rule = rules_[i];
    if (breaks && !reads_across_breaks(rule)) continue;
    const UnicodeRegex& re = *regexes_[i];
    // Matches of `part`, a piece of `text` from `offset` on that no match reaches out of.
    auto search = [&](std::string_view part, std::size_t offset) {
      auto visit = [&](const UnicodeRegex::Match& m) {
        const Span match = m.span(0), value = re.group_count() > 0 ? m.span(1) : match;
        const Candidate whole{text,
                              {match.start + offset, match.end + offset},
                              {value.start + offset, value.end + offset}};
        if (whole.value.end <= whole.value.start || !free_before(text, whole.match.start)) return;
        auto report = [&](const Candidate& c) {
          const std::optional<Span> reported = rule.check ? rule.check(c) : c.value;
          if (!reported || reported->end <= reported->start || !free_after(text, reported->end)) {
            return;
          }
          // The second pass keeps what only reads across a break: a value wrapped over two
          // lines, or one whose context word ends the line before.
          const std::size_t from = std::min(c.match.start, reported->start);
          const std::size_t to = std::max(c.match.end, reported->end);
          if (breaks && !breaks->crossed(from, to)) return;
          for (const auto& [gap_start, gap_end] : covered.gaps(reported->start, reported->end)) {
            const Span piece = trim_piece(original, {gap_start, gap_end});
            if (!is_substantial(original.substr(piece.start, piece.end - piece.start))) continue;
            out.push_back(make_entity(original, piece.start, piece.end, rule.category,
                                      rule.confidence, kLayerValidated, page));
          }
          covered.add(reported->start, reported->end);
        };
        if (!rule.split) return report(whole);
        for (const Span& v : rule.split(whole)) report({text, whole.match, v});
      };
      if (re.group_count() > 0) {
        re.for_each_match(part, visit);
      } else {
        re.for_each_whole_match(part, visit);
      }
    };
    if (!breaks) {
      search(text, 0);
      continue;
    }
    // Only a match that holds a break counts here, and none reaches past the characters its
    // rule never holds: the stretches around the breaks give every such match, each found as
    // in the whole text.
    for (const Span& s : around_breaks(i, *breaks, text)) {
      search(text.substr(s.start, s.end - s.start), s.start);
    }
  }
}

std::vector<PiiEntity> ValidatedScanner::scan(std::string_view text, std::uint32_t page,
                                              const std::vector<ClaimedRange>& claimed) const {
  Claims covered(claimed);
  std::vector<PiiEntity> out;
  scan_into(text, text, page, nullptr, covered, out);
  return out;
}

std::vector<PiiEntity> ValidatedScanner::scan_wrapped(
    const SoftBreaks& breaks, std::string_view text, std::uint32_t page,
    const std::vector<ClaimedRange>& claimed) const {
  std::vector<PiiEntity> out;
  if (breaks.empty()) return out;
  Claims covered(claimed);
  scan_into(breaks.joined, text, page, &breaks, covered, out);
  return out;
}

}  // namespace veldra::pipeline
