// The window's timer keeps a fixed schedule: late handling does not shift later
// ticks, and a long stall starts a fresh schedule instead of a burst.
#include <gtest/gtest.h>

#include "platform/form.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;

TEST(Timer, ScheduleDoesNotDrift) {
  TForm form({.Caption = "t", .ClientWidth = 1, .ClientHeight = 1});
  Timer timer(form);
  timer.Interval = 33;
  EXPECT_FALSE(timer.Enabled());
  const auto before = Timer::Clock::now();
  timer.SetEnabled(true);
  const auto first = timer.Due();
  EXPECT_GE(first - before, 33ms);
  EXPECT_LE(first - before, 100ms);

  // Handled 7 ms late, then 20 ms late: the deadlines stay on the 33 ms grid.
  timer.Expired(first + 7ms);
  EXPECT_EQ(timer.Due(), first + 33ms);
  timer.Expired(first + 33ms + 20ms);
  EXPECT_EQ(timer.Due(), first + 66ms);

  // Enabling an enabled timer changes nothing.
  timer.SetEnabled(true);
  EXPECT_EQ(timer.Due(), first + 66ms);

  // Stopped for a second: the next tick is one period after the stall, not now.
  const auto stall = first + 1066ms;
  timer.Expired(stall);
  EXPECT_EQ(timer.Due(), stall + 33ms);
}

TEST(Timer, FormListsItsTimers) {
  TForm form({.Caption = "t", .ClientWidth = 1, .ClientHeight = 1});
  Timer a(form), b(form);
  ASSERT_EQ(form.Timers().size(), 2u);
  EXPECT_EQ(form.Timers()[0], &a);
  EXPECT_EQ(form.Timers()[1], &b);
}

}  // namespace
}  // namespace corvane
