/*
 * Tests that needles are found in text however case, accents, line breaks, hyphens, soft hyphens
 * or spacing write them, but only at word boundaries. The helper folds both sides and cuts each
 * returned range from the raw text, so the expected strings show the text's own spelling. A set of
 * folded needles must report, for each needle, exactly what that needle finds alone.
 */
#include "document/text_match.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veldra::document {
namespace {

// Returns the raw substrings matched, in the order find_occurrences yields them; an empty needle
// or empty text yields none.
std::vector<std::string> found(const std::string& text, const std::string& needle) {
  std::vector<std::string> out;
  // The ranges index the unfolded text, which is passed alongside its folded form.
  for (const TextRange r : find_occurrences(text, fold_text(text), fold_text(needle))) {
    out.push_back(text.substr(r.begin, r.end - r.begin));
  }
  return out;
}

TEST(TextMatch, FindsEveryOccurrenceWrittenDifferently) {
  struct Case {
    std::string text, needle;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"John Smith and JOHN SMITH", "John Smith", {"John Smith", "JOHN SMITH"}},
      {"signed by John\nSmith here", "John Smith", {"John\nSmith"}},
      {"JohnSmith", "John Smith", {"JohnSmith"}},
      {"call 555-123-\n4567 now", "555-123-4567", {"555-123-\n4567"}},
      {"call 555 123 4567", "555-123-4567", {"555 123 4567"}},
      {"Smi\xC2\xADth", "Smith", {"Smi\xC2\xADth"}},
      {"JOÃO DA SILVA", "João da Silva", {"JOÃO DA SILVA"}},
      {"ŁUKASZ łukasz", "Łukasz", {"ŁUKASZ", "łukasz"}},
      {"ана АНА", "Ана", {"ана", "АНА"}},
      // Word boundaries: not inside a longer word or number.
      {"Banana Ana ana.", "Ana", {"Ana", "ana"}},
      {"1234 123 91234", "123", {"123"}},
      {"(Ana)", "Ana", {"Ana"}},
      // A needle that starts with punctuation needs no boundary there.
      {"x@acme.com", "@acme.com", {"@acme.com"}},
      {"nothing here", "", {}},
      {"", "Ana", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " / " + c.needle);
    EXPECT_EQ(found(c.text, c.needle), c.expected);
  }
}

// The set finds what each needle alone finds, however the needles share their starts.
TEST(TextMatch, ASetOfNeedlesFindsWhatEachFindsAlone) {
  const std::string text =
      "Ana Lima and ANA LIMA met Anabela; call 555-123-\n4567 or 1 2 3, x 1, A.";
  const std::vector<std::string> needles = {"Ana Lima", "Ana", "Anabela", "555 123 4567",
                                            "1",        "A",   "",        "nowhere"};
  std::vector<FoldedText> folded;
  for (const auto& n : needles) folded.push_back(fold_text(n));
  const TextSet set(folded);
  std::vector<std::vector<std::string>> by_set(needles.size());
  // hit.needle is the needle's index in the order the folded needles were handed to TextSet, which
  // matches the order of needles.
  for (const auto& hit : set.find_all(text, fold_text(text))) {
    by_set[hit.needle].push_back(text.substr(hit.range.begin, hit.range.end - hit.range.begin));
  }
  for (std::size_t i = 0; i < needles.size(); ++i) {
    SCOPED_TRACE(needles[i]);
    EXPECT_EQ(by_set[i], found(text, needles[i]));
  }
  // Starts at a value no needle has, so an untouched index fails the check below.
  std::size_t which = 99;
  EXPECT_TRUE(set.holds_any("memo to anabela", &which));
  // Index 2 is "Anabela": "Ana" and "A" sit inside that word, so the boundary rule keeps them from
  // matching there.
  EXPECT_EQ(which, 2u);
  // "ana" and "a" occur only inside the word here.
  EXPECT_FALSE(set.holds_any("Banana"));
}

TEST(TextMatch, MalformedBytesNeitherCrashNorMatchAcrossThem) {
  const std::string text = "Ana\xFF\xFE Lima \xE2\x82";
  EXPECT_EQ(found(text, "Lima"), std::vector<std::string>{"Lima"});
  EXPECT_TRUE(contains_text(text, "lima"));
  // The invalid bytes between "Ana" and " Lima" keep the two words from matching as one phrase.
  EXPECT_FALSE(contains_text(text, "Ana Lima"));
}

}  // namespace
}  // namespace veldra::document
