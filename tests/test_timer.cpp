// The window's timer keeps its phase: late handling does not shift later ticks,
// and after a stall the missed periods are skipped, never fired as a burst. Its
// form lists it for exactly as long as it lives.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <thread>
#include <type_traits>
#include <vector>

#include "platform/window/application.h"
#include "platform/window/form.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;

TEST(Timer, NextDeadlineIsTheFirstOnTheGridAfterTheExpiry) {
  struct Case {
    std::chrono::milliseconds late;  // how long after its deadline the tick was handled
    int nextPeriod;                  // the next deadline, in periods from the first
    int skipped;
  };
  const Case cases[] = {
      {0ms, 2, 0},  {7ms, 2, 0},  {32ms, 2, 0},  // on the grid, nothing missed
      {33ms, 3, 1},                              // the next one is due this instant: skipped
      {34ms, 3, 1}, {70ms, 4, 2}, {1000ms, 32, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.late.count() << " ms late");
    TForm form({.Caption = "t", .ClientWidth = 1, .ClientHeight = 1});
    Timer timer(form);
    timer.Interval = 33;
    const auto before = Timer::Clock::now();
    timer.SetEnabled(true);
    const auto first = timer.Due();
    EXPECT_GE(first - before, 33ms);
    EXPECT_LE(first - before, 100ms);
    timer.Expired(first + c.late);
    EXPECT_EQ(timer.Due(), first + 33ms * (c.nextPeriod - 1));
    EXPECT_EQ(timer.Skipped(), c.skipped);
    timer.SetEnabled(true);  // enabling an enabled timer changes nothing
    EXPECT_EQ(timer.Due(), first + 33ms * (c.nextPeriod - 1));
  }
}

// Through the real message loop: one handler hangs for 150 ms. Every deadline
// stays on the 33 ms grid from the first, tick n being due at
// first + 33 ms x (n - 1 + periods skipped), and no tick is handled while the
// next is already due.
TEST(Timer, LoopKeepsThePhaseThroughAStall) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  Application.Initialize();
  TForm form({.Caption = "t", .ClientWidth = 1, .ClientHeight = 1});
  Timer timer(form);
  timer.Interval = 33;
  struct Tick {
    Timer::Clock::time_point handled, next;
    std::int64_t skipped;
  };
  std::vector<Tick> ticks;
  timer.OnTimer = [&] {
    ticks.push_back({Timer::Clock::now(), timer.Due(), timer.Skipped()});
    if (ticks.size() == 5) std::this_thread::sleep_for(150ms);
    if (ticks.size() == 12) form.Close();
  };
  timer.SetEnabled(true);
  const auto first = timer.Due();
  Application.Run(form);
  Application.Finalize();

  ASSERT_EQ(ticks.size(), 12u);
  for (std::size_t i = 0; i < ticks.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << "tick " << i + 1);
    const auto n = static_cast<std::int64_t>(i) + 1;
    EXPECT_EQ(ticks[i].next, first + 33ms * (n + ticks[i].skipped));
    EXPECT_GT(ticks[i].next, ticks[i].handled);
  }
  EXPECT_GE(ticks[5].skipped - ticks[4].skipped, 3) << "the stall's periods were not skipped";
}

// The form lists the timers alive, in the order they were made; a timer that
// outlives its form forgets it instead of writing to it.
TEST(Timer, FormListsTheTimersAlive) {
  static_assert(!std::is_copy_constructible_v<Timer> && !std::is_move_constructible_v<Timer>);
  auto form = std::make_unique<TForm>(TForm::Settings{.Caption = "t", .ClientWidth = 1, .ClientHeight = 1});
  Timer a(*form);
  auto b = std::make_unique<Timer>(*form);
  {
    Timer c(*form);
    EXPECT_EQ(form->Timers(), (std::vector<Timer*>{&a, b.get(), &c}));
  }
  auto d = std::make_unique<Timer>(*form);
  b.reset();
  EXPECT_EQ(form->Timers(), (std::vector<Timer*>{&a, d.get()}));
  form.reset();  // a and d outlive it
  d.reset();
}

// Through the real loop: a handler destroys a timer due in the same pass and
// makes a new one, whose own handler then destroys itself. The destroyed timer
// never runs, and nothing is read after it is gone (the sanitizer build checks).
TEST(Timer, HandlersMayMakeAndDestroyTimersWhileTheLoopRuns) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  Application.Initialize();
  TForm form({.Caption = "t", .ClientWidth = 1, .ClientHeight = 1});
  Timer first(form);
  auto doomed = std::make_unique<Timer>(form);
  std::unique_ptr<Timer> made;
  int doomedRan = 0, madeRan = 0;
  first.Interval = doomed->Interval = 10;
  doomed->OnTimer = [&] { ++doomedRan; };
  first.OnTimer = [&] {
    first.SetEnabled(false);
    doomed.reset();
    made = std::make_unique<Timer>(form);
    made->Interval = 10;
    made->OnTimer = [&] {
      ++madeRan;
      made.reset();
      form.Close();
    };
    made->SetEnabled(true);
  };
  first.SetEnabled(true);
  doomed->SetEnabled(true);  // due no sooner than first, so first runs before it
  Application.Run(form);
  Application.Finalize();
  EXPECT_EQ(doomedRan, 0);
  EXPECT_EQ(madeRan, 1);
  EXPECT_EQ(form.Timers(), std::vector<Timer*>{&first});
}

}  // namespace
}  // namespace corvane
