#include "util/cancel.h"

#include <gtest/gtest.h>

namespace veldra::util {
namespace {

TEST(CancelBoard, StopsOnlyTheWorkAskedAndNotWorkThatStartsLater) {
  CancelBoard board;
  EXPECT_FALSE(board.cancel("a")) << "nothing runs on a yet";

  auto a1 = board.enter("a");
  auto a2 = board.enter("a");
  auto b = board.enter("b");
  EXPECT_TRUE(board.cancel("a"));
  EXPECT_TRUE(a1.cancelled());
  EXPECT_TRUE(a2.cancelled());
  EXPECT_FALSE(b.cancelled());

  // A scan started again after a cancel runs, though the cancelled one is still stopping.
  auto a3 = board.enter("a");
  EXPECT_FALSE(a3.cancelled());
  EXPECT_TRUE(a1.cancelled());

  // A ticket moved away leaves the board once, when its last owner ends.
  {
    CancelBoard::Ticket moved = std::move(a3);
    EXPECT_TRUE(board.cancel("a"));
    EXPECT_TRUE(moved.cancelled());
  }
  EXPECT_FALSE(board.cancel("a")) << "every ticket of a has been cancelled or has ended";
  EXPECT_FALSE(CancelBoard::Ticket().cancelled());
}

// Work stopped because what it works on is being removed is told so, also when a plain cancel
// came first or comes after.
TEST(CancelBoard, ARemovalIsToldApartFromACancelAndOutranksIt) {
  CancelBoard board;
  auto asked = board.enter("a");
  EXPECT_TRUE(board.cancel("a"));
  EXPECT_TRUE(asked.cancelled());
  EXPECT_FALSE(asked.removed());
  EXPECT_TRUE(board.cancel("a", CancelBoard::Stop::kRemoved));
  EXPECT_TRUE(asked.removed());

  auto removed = board.enter("b");
  EXPECT_TRUE(board.cancel("b", CancelBoard::Stop::kRemoved));
  EXPECT_TRUE(board.cancel("b"));
  EXPECT_TRUE(removed.cancelled());
  EXPECT_TRUE(removed.removed());
  EXPECT_FALSE(board.enter("b").removed()) << "work that starts later is not stopped";
}

TEST(CancelBoard, StoppingEverythingReachesRunningWorkAndWorkToCome) {
  CancelBoard board;
  auto running = board.enter("a");
  board.cancel_all();
  EXPECT_TRUE(board.stopping());
  EXPECT_TRUE(running.cancelled());
  EXPECT_TRUE(board.enter("b").cancelled());
}

}  // namespace
}  // namespace veldra::util
