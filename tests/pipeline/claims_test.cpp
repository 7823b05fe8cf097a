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

// A plain model of the bytes covered: a query meets the claims when it holds a covered byte or
// a point strictly inside it, or, when empty, sits inside one run of covered bytes; the gaps
// are the runs of uncovered bytes.
class CoveredBytes {
 public:
  static constexpr std::size_t kSize = 24;

  void add(std::size_t s, std::size_t e) {
    for (std::size_t p = s; p < e; ++p) covered_[p] = true;
    if (s == e) points_.push_back(s);
  }

  // Every query over the model's bytes gets the model's answer from `claims` (and its gaps,
  // where it tells them).
  template <class C>
  void expect_same_answers(const C& claims, const std::vector<ClaimedRange>& ranges) const {
    for (std::size_t a = 0; a <= kSize; ++a) {
      for (std::size_t b = a; b <= kSize; ++b) {
        bool meets = a == b ? a > 0 && a < kSize && covered_[a - 1] && covered_[a] : false;
        for (std::size_t p = a; p < b; ++p) meets = meets || covered_[p];
        for (std::size_t p : points_) meets = meets || (a < p && p < b);
        std::vector<std::pair<std::size_t, std::size_t>> gaps;
        for (std::size_t p = a; p < b; ++p) {
          if (covered_[p]) continue;
          if (!gaps.empty() && gaps.back().second == p) {
            ++gaps.back().second;
          } else {
            gaps.emplace_back(p, p + 1);
          }
        }
        ASSERT_EQ(claims.intersects(a, b), meets)
            << ::testing::PrintToString(ranges) << " [" << a << ", " << b << ")";
        if constexpr (requires { claims.gaps(a, b); }) {
          ASSERT_EQ(claims.gaps(a, b), gaps)
              << ::testing::PrintToString(ranges) << " [" << a << ", " << b << ")";
        }
      }
    }
  }

 private:
  std::vector<bool> covered_ = std::vector<bool>(kSize, false);
  std::vector<std::size_t> points_;
};

// Ranges go in in an order that merges claims from both sides, bridges several at once and
// touches their ends.
const std::vector<std::vector<ClaimedRange>> kOrderedCases = {
    {{10, 12}, {2, 4}, {6, 8}, {4, 6}, {14, 14}, {8, 10}},  // touching on both sides
    {{3, 5}, {9, 11}, {15, 17}, {4, 16}},                   // one range bridges three
    {{20, 23}, {0, 2}, {11, 13}, {1, 21}, {5, 5}, {22, 24}},
    {{7, 9}, {7, 9}, {8, 8}, {6, 10}, {12, 18}, {13, 14}},  // repeated, nested, points
};

TEST(Claims, AnswersAsTheCoveredBytesDo) {
  for (const auto& ranges : kOrderedCases) {
    Claims claims;
    CoveredBytes model;
    for (const auto& [s, e] : ranges) {
      claims.add(s, e);
      model.add(s, e);
      model.expect_same_answers(claims, ranges);
    }
  }
}

// A layer's claims are the earlier layers' findings handed in at once and its own added one by
// one, which may touch, overlap, bridge or lie inside those handed in: every split of each
// case answers as the covered bytes do after every addition.
template <class C>
void expect_handed_in_then_added_answer_as_the_covered_bytes_do() {
  for (const auto& ranges : kOrderedCases) {
    for (std::size_t given = 0; given <= ranges.size(); ++given) {
      const std::vector<ClaimedRange> handed_in(ranges.begin(), ranges.begin() + given);
      C claims(handed_in);
      CoveredBytes model;
      for (const auto& [s, e] : handed_in) model.add(s, e);
      model.expect_same_answers(claims, ranges);
      for (std::size_t k = given; k < ranges.size(); ++k) {
        claims.add(ranges[k].first, ranges[k].second);
        model.add(ranges[k].first, ranges[k].second);
        model.expect_same_answers(claims, ranges);
      }
    }
  }
}

TEST(Claims, HandedInThenAddedAnswersAsTheCoveredBytesDo) {
  expect_handed_in_then_added_answer_as_the_covered_bytes_do<Claims>();
}

TEST(FlatClaims, HandedInThenAddedAnswersAsTheCoveredBytesDo) {
  expect_handed_in_then_added_answer_as_the_covered_bytes_do<FlatClaims>();
}

}  // namespace
}  // namespace veldra::pipeline
