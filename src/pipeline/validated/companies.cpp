// Company names that end in a legal form ("Inc.", "Co.", "Corp.", "LLC", "L.L.C.", "Ltd.",
// "Ltda.", "S.A.", "S/A", "EIRELI", "ME", "Lda." ...), in capitals too, with hyphens inside
// and the suffix's final dot included. The name is the run of capitalised words before the
// suffix, less the words that open a sentence or a title rather than a name.
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "pipeline/unicode.h"
#include "pipeline/validated/parts.h"
#include "pipeline/validated/rule.h"

namespace veldra::pipeline::validated {
namespace {

// Words that end a title or clause before a name: "AGREEMENT OF", "The", "between".
bool is_lead_word(std::string_view word) {
  static const std::unordered_set<std::string> words = {
      "the",     "this",        "that",      "and",        "by",        "between",  "among",
      "with",    "to",          "from",      "for",        "agreement", "contract", "its",
      "is",      "at",          "in",        "on",         "whereas",   "limited",  "liability",
      "company", "attn",        "attention", "bill",       "employer",  "notice",   "notices",
      "party",   "parties",     "each",      "any",        "all",       "if",       "contrato",
      "acordo",  "pacto",       "social",    "sociedade",  "entre",     "pela",     "pelo",
      "termo",   "cliente",     "tomador",   "empregador", "entidade",  "patronal", "com",
      "sede",    "denominação", "firma",     "registered", "agent",     "signed",   "name",
      "invoice", "fatura",      "ficha",
  };
  return words.contains(unicode::to_lower(word));
}

// Joining words that may sit inside a name but never open one.
bool is_connector(std::string_view word) {
  static const std::unordered_set<std::string> words = {"de",  "da", "do", "dos", "das", "e", "of",
                                                        "and", "&",  "y",  "del", "a",   "o"};
  return words.contains(unicode::to_lower(word));
}

// A legal form written without its dot, as it stands inside a match that goes on to a second
// company ("Acme LLC and Beta Inc.", "ALFA LTDA E BETA LTDA").
bool is_inner_suffix(std::string_view word) {
  static const std::unordered_set<std::string_view> words = {
      "LLC",     "Inc",         "INC",         "Corp",         "CORP",        "Ltd",
      "LTD",     "Ltda",        "LTDA",        "Lda",          "LDA",         "PLLC",
      "LLP",     "LP",          "PLC",         "GmbH",         "EIRELI",      "EPP",
      "ME",      "Co",          "CO",          "Limited",      "LIMITED",     "Company",
      "COMPANY", "Corporation", "CORPORATION", "Incorporated", "INCORPORATED"};
  return words.contains(word);
}

// What joins two companies in a list: "and", "e", "&", "y".
bool is_list_joiner(std::string_view word) {
  return word == "and" || word == "AND" || word == "e" || word == "E" || word == "&" ||
         word == "y" || word == "Y";
}

// One piece per company: the match is cut after each legal form that a joining word follows; each
// piece keeps its own form, and the next starts at the word after it.
std::vector<Span> company_pieces(const Candidate& c) {
  const std::string_view v = c.value_text();
  std::vector<Span> pieces;
  std::size_t piece_start = 0;
  for (std::size_t pos = 0; pos < v.size();) {
    const std::size_t space = v.find(' ', pos);
    if (space == std::string_view::npos) break;
    const std::string_view w = v.substr(pos, space - pos);
    const std::size_t next = space + 1;
    const std::size_t next_end = std::min(v.find(' ', next), v.size());
    if (pos > piece_start && is_inner_suffix(w) &&
        is_list_joiner(v.substr(next, next_end - next))) {
      pieces.push_back({c.value.start + piece_start, c.value.start + pos + w.size()});
      piece_start = next;
    }
    pos = next;
  }
  pieces.push_back({c.value.start + piece_start, c.value.end});
  return pieces;
}

// Starts the name after the last lead word and any connectors that follow it; a suffix with
// nothing before it is no company.
std::optional<Span> company_check(const Candidate& c) {
  const std::string_view v = c.value_text();
  const std::size_t last_space = v.find_last_of(' ');
  if (last_space == std::string_view::npos) return std::nullopt;
  std::vector<std::pair<std::size_t, std::string_view>> words;  // start, word
  for (std::size_t pos = 0; pos < last_space;) {
    const std::size_t end = std::min(v.find(' ', pos), last_space);
    std::string_view w = v.substr(pos, end - pos);
    if (w.ends_with(",")) w.remove_suffix(1);
    words.emplace_back(pos, w);
    pos = end + 1;
  }
  std::size_t first = 0;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (is_lead_word(words[i].second)) first = i + 1;
  }
  while (first < words.size() && (is_connector(words[first].second) || words[first].second == "-" ||
                                  words[first].second == "–")) {
    ++first;
  }
  if (first >= words.size()) return std::nullopt;
  return Span{c.value.start + words[first].first, c.value.end};
}

}  // namespace

std::vector<Rule> company_rules() {
  const std::string up = std::string(parts::kUpper), low = std::string(parts::kLower);
  const std::string word = "(?:[" + up + "0-9][" + up + low + "0-9'’\\-]*|&)";
  const std::string connector = "(?:de|da|do|dos|das|e|of|and|&|y|del)";
  // Longer forms first: the first alternative that fits wins, and "Corp" must not cut
  // "Corporation" short.
  const std::string suffix =
      R"re((?:Incorporated|Inc\.|Inc|INC\.|INC|Company|COMPANY|Co\.|CO\.|Corporation|CORPORATION|Corp\.|Corp|CORP\.|CORP|LLC|L\.L\.C\.|Limited|LIMITED|Ltda\.|Ltda|LTDA\.|LTDA|Ltd\.|Ltd|LTD\.|LTD|PLLC|P\.L\.L\.C\.|LLP|L\.L\.P\.|L\.P\.|LP|PLC|P\.C\.|P\.A\.|GmbH|S\.A\.|S/A|EIRELI|EPP|ME|Unipessoal,?[ ]Lda\.?|UNIPESSOAL,?[ ]LDA\.?|Lda\.|Lda|LDA\.|LDA))re";
  return {
      {PiiCategory::CompanyName,
       word + "(?:[  ](?:" + connector + "[  ]|[–\\-][  ])?" + word +
           "){0,6},?(?:[  ][–\\-])?[  ]" + suffix,
       company_check, 0.85, company_pieces},
  };
}

}  // namespace veldra::pipeline::validated
