#include "pipeline/claims.h"

#include <gtest/gtest.h>

#include <vector>

namespace veldra::pipeline {
namespace {

// Built in one pass from a layer's input, the claims answer exactly as when each range is
// added in turn: unsorted, overlapping, touching, repeated and empty ranges alike.
TEST(Claims, BuiltAtOnceAnswersAsAddedOneByOne) {
  const std::vector<std::vector<ClaimedRange>> cases = {
      {},
      {{3, 5}},
      {{8, 12}, {2, 4}, {4, 6}},           // touching after sorting
      {{1, 9}, {2, 3}, {5, 12}, {5, 12}},  // nested, overlapping, repeated
      {{6, 6}, {2, 2}, {10, 14}},          // empty claims are points
      {{0, 1}, {15, 19}, {7, 8}, {1, 2}, {12, 12}, {18, 20}},
  };
  for (const auto& ranges : cases) {
    Claims added;
    for (const auto& [s, e] : ranges) added.add(s, e);
    const Claims built(ranges);
    for (std::size_t a = 0; a <= 20; ++a) {
      for (std::size_t b = a; b <= 20; ++b) {
        ASSERT_EQ(built.intersects(a, b), added.intersects(a, b))
            << ::testing::PrintToString(ranges) << " [" << a << ", " << b << ")";
        ASSERT_EQ(built.gaps(a, b), added.gaps(a, b))
            << ::testing::PrintToString(ranges) << " [" << a << ", " << b << ")";
      }
    }
  }
}

}  // namespace
}  // namespace veldra::pipeline
