// The detection patterns run on RE2 with Unicode \d, \s and \b. These cases pin the meaning
// where it differs from RE2's ASCII classes, and the places where the translation has to
// split alternatives (a dot-ended company suffix, a class holding both word and non-word
// characters).
#include "pipeline/unicode_regex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pipeline/heuristic_scanner.h"
#include "pipeline/patterns/patterns.h"

namespace veldra::pipeline {
namespace {

constexpr const char* kSsn = R"(\b\d{3}-\d{2}-\d{4}\b)";
constexpr const char* kIban = R"(\b[A-Z]{2}\d{2}[A-Z0-9]{4,30}\b)";
constexpr const char* kDeTax = R"(\b\d{2}\s?\d{3}\s?\d{5}\b)";
constexpr const char* kCard = R"(\b(?:4[0-9]{12}(?:[0-9]{3})?|5[1-5][0-9]{14}|3[47][0-9]{13})\b)";

std::vector<std::string> matches(const char* pattern, std::string_view text, int group = 0) {
  auto re = UnicodeRegex::compile(pattern);
  EXPECT_TRUE(re.has_value()) << pattern << ": " << (re ? "" : re.error());
  std::vector<std::string> out;
  if (!re) return out;
  (*re)->for_each_match(text, [&](const UnicodeRegex::Match& m) {
    out.push_back(m.matched(group) ? std::string(m.text(group)) : "<unmatched>");
  });
  if (group == 0) {
    // Reading group 0 off the consumed context must agree with the position markers.
    std::vector<std::string> whole;
    (*re)->for_each_whole_match(
        text, [&](const UnicodeRegex::Match& m) { whole.emplace_back(m.text(0)); });
    EXPECT_EQ(whole, out) << pattern << " on " << text;
  }
  return out;
}

using List = std::vector<std::string>;

TEST(UnicodeRegex, UnicodeClassesAndBoundaries) {
  const std::string company(HeuristicScanner::expressions()[0]);  // with a legal form
  struct Case {
    const char* why;
    std::string pattern;
    std::string text;
    int group;
    List want;
  };
  const Case cases[] = {
      // \d is general category Nd.
      {"Arabic-Indic digits", kSsn, "١٢٣-٤٥-٦٧٨٩", 0, {"١٢٣-٤٥-٦٧٨٩"}},
      {"Devanagari digits", R"(\d+)", "x१२३y", 0, {"१२३"}},
      {"superscript two is not Nd", R"(\d+)", "²", 0, {}},
      // \s is White_Space.
      {"no-break spaces", kDeTax, "12\u00A0345\u00A012345", 0, {"12\u00A0345\u00A012345"}},
      {"thin and ideographic spaces",
       kDeTax,
       "12\u2009345\u300012345",
       0,
       {"12\u2009345\u300012345"}},
      {"next line U+0085", R"(a\sb)", "a\u0085b", 0, {"a\u0085b"}},
      {"zero-width space is not white space", kDeTax, "12\u200B345\u200B12345", 0, {}},
      // \b sees Unicode word characters on both sides.
      {"accented letter before digits", kSsn, "é123-45-6789", 0, {}},
      {"accented letter after digits", kSsn, "123-45-6789é", 0, {}},
      {"combining mark after digits", kSsn, "123-45-6789\u0301", 0, {}},
      {"joiner after digits", kSsn, "123-45-6789\u200D", 0, {}},
      {"connector punctuation before digits", kSsn, "\u203F123-45-6789", 0, {}},
      {"en dash and no-break space are not word characters",
       kSsn,
       "–123-45-6789\u00A0",
       0,
       {"123-45-6789"}},
      {"accented capital before an IBAN", kIban, "ÉDE123456789", 0, {}},
      {"accented capital after an IBAN", kIban, "DE123456789Ñ", 0, {}},
      {"IBAN between dashes", kIban, "–DE123456789–", 0, {"DE123456789"}},
      // Successive matches: the context character of the next match may end the previous one.
      {"matches one character apart",
       kSsn,
       "111-11-1111-222-22-2222",
       0,
       {"111-11-1111", "222-22-2222"}},
      {"matches at both ends of the text",
       kSsn,
       "123-45-6789 x 987-65-4321",
       0,
       {"123-45-6789", "987-65-4321"}},
      // Leftmost-first alternation with boundaries.
      {"sixteen-digit card", kCard, "4111111111111111", 0, {"4111111111111111"}},
      {"thirteen-digit card", kCard, "4111111111111", 0, {"4111111111111"}},
      {"fourteen digits are no card", kCard, "41111111111111", 0, {}},
      // Company suffixes that end in an optional dot: the dot stays only when a word
      // character follows it.
      {"dot followed by a space", company, "Acme Inc. signs", 2, {"Inc"}},
      {"dot followed by a letter", company, "Acme Inc.com", 2, {"Inc."}},
      {"dot at the end of the text", company, "Acme Inc.", 2, {"Inc"}},
      {"two optional dots", company, "Banco S.A. e", 2, {"S.A"}},
      {"suffix without dot", company, "Acme Holdings LLC.", 0, {"Acme Holdings LLC"}},
      // Whole matches whose ends need different contexts by branch: read off the context
      // inside the text, off the markers at its edges.
      {"whole suffixes inside the text",
       company,
       "by Acme Inc. and Beta LLC, Gama Inc.com x",
       0,
       {"Acme Inc", "Beta LLC", "Gama Inc."}},
      {"whole suffix at the end of the text", company, "signed by Acme Inc", 0, {"Acme Inc"}},
      {"whole match after a letter at the start", company, "a×Bc LLC", 0, {"×Bc LLC"}},
      // [A-ZÀ-Ú] holds ×, which is not a word character: a boundary before it needs a word
      // character on its left.
      {"multiplication sign after a letter", company, "a×Bc LLC", 1, {"×Bc"}},
      {"multiplication sign after a space", company, " ×Bc LLC", 1, {"Bc"}},
      {"nothing to find", kSsn, "", 0, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(matches(c.pattern.c_str(), c.text, c.group), c.want) << c.why;
  }
}

TEST(UnicodeRegex, EveryFixedPatternIsTranslatedAwayFromAsciiClasses) {
  std::vector<std::string_view> all;
  for (auto pack : {patterns::global_patterns(), patterns::us_patterns(), patterns::eu_patterns(),
                    patterns::br_patterns(), patterns::de_patterns()}) {
    for (const PatternDef& row : pack) all.push_back(row.source);
  }
  for (std::string_view e : HeuristicScanner::expressions()) all.push_back(e);
  ASSERT_EQ(all.size(), 26u);
  for (std::string_view p : all) {
    auto re = UnicodeRegex::compile(p);
    ASSERT_TRUE(re.has_value()) << p;
    const std::string& t = (*re)->translated();
    for (const char* ascii : {"\\d", "\\s", "\\b", "\\w"}) {
      EXPECT_EQ(t.find(ascii), std::string::npos) << p << " keeps " << ascii;
    }
  }
}

TEST(UnicodeRegex, RejectsWhatItCannotTranslate) {
  for (const char* p : {R"(a\bb)", R"(\b(?:a|é)?x)", R"((a)\1)", R"((?=a))", R"([a)", R"(a{2)"}) {
    EXPECT_FALSE(UnicodeRegex::compile(p).has_value()) << p;
  }
}

TEST(UnicodeRegex, LongPageWithoutLineBreaks) {
  // PDF page texts arrive without line breaks; a megabyte page must still find matches at
  // its far end.
  std::string text = "123-45-6789 ";
  while (text.size() < (1u << 20)) text += "cláusula – prazo de vigência, não renovável ";
  text += "987-65-4321";
  EXPECT_EQ(matches(kSsn, text), (List{"123-45-6789", "987-65-4321"}));
}

}  // namespace
}  // namespace veldra::pipeline
