#include "document/text_match.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veldra::document {
namespace {

std::vector<std::string> found(const std::string& text, const std::string& needle) {
  std::vector<std::string> out;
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

TEST(TextMatch, MalformedBytesNeitherCrashNorMatchAcrossThem) {
  const std::string text = "Ana\xFF\xFE Lima \xE2\x82";
  EXPECT_EQ(found(text, "Lima"), std::vector<std::string>{"Lima"});
  EXPECT_TRUE(contains_text(text, "lima"));
  EXPECT_FALSE(contains_text(text, "Ana Lima"));
}

}  // namespace
}  // namespace veldra::document
