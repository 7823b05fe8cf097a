// ByteFinder answers as a byte-by-byte scan does, for sets of one byte, of a few ranges and of
// more ranges than it tests a block against, at every start and end around block edges.
#include "pipeline/byte_finder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace veldra::pipeline {
namespace {

std::array<bool, 256> set_of(std::string_view bytes) {
  std::array<bool, 256> set{};
  for (char c : bytes) set[static_cast<unsigned char>(c)] = true;
  return set;
}

TEST(ByteFinder, AgreesWithAByteByByteScan) {
  const std::array<bool, 256> sets[] = {
      set_of("@"),
      set_of("0123456789\xD9\xDB\xDF\xE0\xE1\xEA\xEF\xF0"),  // digits and their lead bytes
      set_of("ACEGIMOQSUWY"),  // twelve ranges of one byte: merged, so blocks over-report
      set_of("\x80\xFF"),
      set_of(""),
  };
  std::mt19937 random(7);
  std::string text(80, ' ');
  for (int round = 0; round < 40; ++round) {
    // Few hits, so most blocks hold none, and some blocks hold only bytes that a merged
    // range covers but the set does not.
    for (char& c : text) {
      c = static_cast<char>(random() % 8 == 0 ? random() % 256 : 'b' + random() % 3);
    }
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    for (const auto& set : sets) {
      const ByteFinder finder(set);
      for (std::size_t from = 0; from <= text.size(); ++from) {
        for (std::size_t limit = from; limit <= text.size(); limit += 7) {
          std::size_t want = from;
          while (want < limit && !set[s[want]]) ++want;
          ASSERT_EQ(finder.find(s, from, limit), want) << from << " " << limit;
        }
      }
    }
  }
}

TEST(ByteFinder, FindIfSkipsRefusedPositions) {
  const ByteFinder finder(set_of("a"));
  const ByteFinder ranges(set_of("aceg"));
  const std::string text = "xaxxaxxxxxxxxxxxxxxxaxxxxxa";
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  for (const ByteFinder* f : {&finder, &ranges}) {
    EXPECT_EQ(f->find_if(s, 0, text.size(), [](std::size_t at) { return at > 4; }), 20u);
    EXPECT_EQ(f->find_if(s, 0, text.size(), [](std::size_t) { return false; }), text.size());
  }
}

}  // namespace
}  // namespace veldra::pipeline
