// What the translation emits for RE2, pattern by pattern. The Unicode meaning of the result
// is proved in unicode_regex_test.cpp; these cases pin the shape of the rewrite: where the
// context of a \b goes, where the position markers sit and when alternatives are split.
#include "pipeline/regex_translation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veldra::pipeline {
namespace {

// The White_Space set, written out: ten ranges, shorter than its complement.
constexpr const char* kSpace =
    R"([\x{9}-\x{D}\x{20}\x{85}\x{A0}\x{1680}\x{2000}-\x{200A}\x{2028}-\x{2029}\x{202F})"
    R"(\x{205F}\x{3000}])";

// `want` with <W> and <N> standing for the word and non-word classes, <D> for the digits
// ("<" itself is always escaped in the output).
std::string expand(std::string want) {
  const auto digits = translate_regex(R"(\d)");
  const std::pair<std::string, std::string> tokens[] = {
      {"<W>", word_class()}, {"<N>", nonword_class()}, {"<D>", digits ? digits->re2 : "?"}};
  for (const auto& [token, text] : tokens) {
    for (auto at = want.find(token); at != std::string::npos; at = want.find(token, at)) {
      want.replace(at, token.size(), text);
      at += text.size();
    }
  }
  return want;
}

TEST(RegexTranslation, EmitsRe2Syntax) {
  struct Case {
    const char* pattern;
    const char* want;
  };
  const Case cases[] = {
      // Letters and digits stay, every other character becomes a code-point escape.
      {"abc", "abc"},
      {"é\\.-", R"(\x{E9}\x{2E}\x{2D})"},
      {"[a-c]", "[a-c]"},
      {"[ab]", "[a-b]"},
      {".", R"([^\x{A}])"},
      {"[^\\s]", R"([^\x{9}-\x{D}\x{20}\x{85}\x{A0}\x{1680}\x{2000}-\x{200A}\x{2028}-\x{2029})"
                 R"(\x{202F}\x{205F}\x{3000}])"},
      {"a|b", "(?:a|b)"},
      {"(?:ab)?c", "(?:ab)?c"},
      {"a{2,5}?b{3}c{4,}", "(?:a){2,5}?(?:b){3}(?:c){4,}"},
      {"(?m)^x", "(?m)^x"},
      // Capture groups become a pair of empty groups around their content.
      {"(ab)+", "(?:()ab())+"},
      {"(a(b))", "()a()b()()"},
      // Unicode classes.
      {"\\s", kSpace},
      {"\\d+", "(?:<D>)+"},
      // A \b at either end: one character of context (or the edge), and markers for group 0.
      {"\\b\\d+\\b", R"((?:\A|<N>)()(?:<D>)+()(?:\z|<N>))"},
      {"\\b-\\b", R"(<W>()\x{2D}()<W>)"},
      {"\\bab", R"((?:\A|<N>)()ab())"},
      {"ab\\b", R"(()ab()(?:\z|<N>))"},
      // An optional dot before the \b: with the dot a word character must follow, without it
      // the text's edge or a non-word character.
      {"\\bInc\\.?\\b", R"((?:\A|<N>)()Inc(?:\x{2E}()<W>|()(?:\z|<N>)))"},
      // Alternatives that end in different kinds of character each get their own context.
      {"(?:ab|-)\\b", R"(()(?:ab()(?:\z|<N>)|\x{2D}()<W>))"},
      // A class holding word and non-word characters is split after a leading \b.
      {"\\b[a×]", R"((?:(?:\A|<N>)()a|<W>()\x{D7})())"},
  };
  for (const Case& c : cases) {
    auto t = translate_regex(c.pattern);
    ASSERT_TRUE(t.has_value()) << c.pattern << ": " << t.error();
    EXPECT_EQ(t->re2, expand(c.want)) << c.pattern;
  }
}

TEST(RegexTranslation, ContextClassesAreComplements) {
  EXPECT_TRUE(word_class().starts_with(R"([0-9A-Z\x{5F}a-z\x{AA})")) << word_class();
  EXPECT_EQ(nonword_class(), "[^" + word_class().substr(1));
  const auto digits = translate_regex(R"(\d)");
  ASSERT_TRUE(digits.has_value());
  for (const char* range : {"[0-9", R"(\x{660}-\x{669})", R"(\x{FF10}-\x{FF19})"}) {
    EXPECT_NE(digits->re2.find(range), std::string::npos) << range;
  }
  EXPECT_EQ(digits->re2.find(R"(\x{B2})"), std::string::npos) << "superscript two";
}

TEST(RegexTranslation, TellsTheMatcherWhereGroupsAndContextLie) {
  using C = BoundaryContext;
  using Markers = std::vector<std::vector<int>>;
  struct Case {
    const char* pattern;
    C lead, trail;
    bool lookbehind;
    Markers starts, ends;
  };
  const Case cases[] = {
      {"(a)(b)?", C::kNone, C::kNone, false, {{}, {1}, {3}}, {{}, {2}, {4}}},
      {"\\b\\d+\\b", C::kEdgeOrNonWord, C::kEdgeOrNonWord, true, {{1}}, {{2}}},
      {"\\b-", C::kWord, C::kNone, true, {{1}}, {{2}}},
      // The end of the match lies at one of two markers, whichever branch took part.
      {"\\bInc(\\.)?\\b", C::kEdgeOrNonWord, C::kMarkersOnly, true, {{1}, {2}}, {{4, 5}, {3}}},
      {"\\b[a×]", C::kMarkersOnly, C::kNone, true, {{1, 2}}, {{3}}},
  };
  for (const Case& c : cases) {
    auto t = translate_regex(c.pattern);
    ASSERT_TRUE(t.has_value()) << c.pattern << ": " << t.error();
    EXPECT_EQ(t->lead, c.lead) << c.pattern;
    EXPECT_EQ(t->trail, c.trail) << c.pattern;
    EXPECT_EQ(t->lookbehind, c.lookbehind) << c.pattern;
    EXPECT_EQ(t->starts, c.starts) << c.pattern;
    EXPECT_EQ(t->ends, c.ends) << c.pattern;
    EXPECT_EQ(t->groups + 1, static_cast<int>(c.starts.size())) << c.pattern;
  }
}

TEST(RegexTranslation, RefusesWhatItCannotTranslate) {
  struct Case {
    const char* pattern;
    const char* error;
  };
  const Case cases[] = {
      {"a\\bb", "\\b is supported only at the start or end of a pattern"},
      {"(?:a\\b|b)", "\\b is supported only at the start or end of a pattern"},
      {"\\b", "\\b before an optional item"},
      {"\\b(?:a|é)?x", "\\b before an optional item"},
      {"a?\\b", "\\b after an optional item at the start"},
      {"a*\\b", "\\b after an optional item"},
      {"\\b[a×]\\b", "\\b after a mixed item"},
      {"\\b?", "repeated empty-width item at 3"},
      {"(a)\\1", "unsupported escape at 5"},
      {"\\w", "unsupported escape at 2"},
      {"[\\w]", "unsupported escape in class at 3"},
      {"(?=a)", "unsupported group at 1"},
      {"[a", "missing ']' at 2"},
      {"(a", "missing ')' at 2"},
      {"a)", "unexpected ')' at 1"},
      {"a{2", "bad repetition at 1"},
      {"a**", "nested repetition at 2"},
      {"*a", "missing item to repeat at 1"},
      {"[z-a]", "bad class range at 4"},
      {"a$", "'$' is not supported at 2"},
      {"^a", "'^' is only supported in multi-line mode at 1"},
      {"a\\", "trailing backslash at 2"},
  };
  for (const Case& c : cases) {
    auto t = translate_regex(c.pattern);
    ASSERT_FALSE(t.has_value()) << c.pattern << " gave " << t->re2;
    EXPECT_EQ(t.error(), c.error) << c.pattern;
  }
}

}  // namespace
}  // namespace veldra::pipeline
