#include "pipeline/validated/validated_scanner.h"

#include <algorithm>

#include "pipeline/claims.h"
#include "pipeline/line_breaks.h"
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

}  // namespace

ValidatedScanner::ValidatedScanner() : rules_(all_rules()) {
  for (const Rule& r : rules_) regexes_.push_back(fixed_regex(r.pattern));
  std::vector<const UnicodeRegex*> expressions;
  for (const auto& re : regexes_) expressions.push_back(re.get());
  any_ = std::make_unique<AnyMatch>(expressions);
}

ValidatedScanner::~ValidatedScanner() = default;

const ValidatedScanner& ValidatedScanner::shared() {
  static const ValidatedScanner scanner;
  return scanner;
}

void ValidatedScanner::scan_into(std::string_view text, std::string_view original,
                                 std::uint32_t page, const SoftBreaks* breaks, Claims& covered,
                                 std::vector<PiiEntity>& out) const {
  const std::vector<bool> hits = any_->hits(text);
  for (std::size_t i = 0; i < rules_.size(); ++i) {
    if (!hits[i]) continue;
    const Rule& rule = rules_[i];
    // Addresses and company names read their lines themselves (a city on the line below its
    // street); read across breaks they run on into the heading or label of the next line.
    if (breaks &&
        (rule.category == PiiCategory::Address || rule.category == PiiCategory::CompanyName)) {
      continue;
    }
    const UnicodeRegex& re = *regexes_[i];
    auto visit = [&](const UnicodeRegex::Match& m) {
      const Candidate whole{text, m.span(0), re.group_count() > 0 ? m.span(1) : m.span(0)};
      if (whole.value.end <= whole.value.start || !free_before(text, whole.match.start)) return;
      auto report = [&](const Candidate& c) {
        const std::optional<Span> reported = rule.check ? rule.check(c) : c.value;
        if (!reported || reported->end <= reported->start || !free_after(text, reported->end)) {
          return;
        }
        // The second pass keeps what only reads across a break: a value wrapped over two lines,
        // or one whose context word ends the line before.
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
      for (const Span& value : rule.split(whole)) report({text, whole.match, value});
    };
    if (re.group_count() > 0) {
      re.for_each_match(text, visit);
    } else {
      re.for_each_whole_match(text, visit);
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
