// The window's dispatch through the real loop: a close event closes the game only
// when it names the game's own window; while motion is wanted, frames come at the
// display's refresh, and only then.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/window/application.h"
#include "platform/window/form.h"

namespace corvane {
namespace {

void PushWindowEvent(Uint32 windowId, Uint8 event) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = windowId;
  e.window.event = event;
  ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

TEST(Form, ClosesOnlyOnItsOwnWindowsCloseEvent) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  Application.Initialize();
  TForm form({.Caption = "t", .ClientWidth = 8, .ClientHeight = 8});
  form.Create("icon");
  const Uint32 own = SDL_GetWindowID(form.Handle());
  ASSERT_NE(own, 0u) << SDL_GetError();
  // Another window's close, then (a tick later, once the loop has taken it) ours.
  PushWindowEvent(own + 1, SDL_WINDOWEVENT_CLOSE);
  Timer later(form);
  later.Interval = 50;
  bool openAtTick = false;
  later.OnTimer = [&] {
    openAtTick = !form.Closed();
    later.SetEnabled(false);
    PushWindowEvent(own, SDL_WINDOWEVENT_CLOSE);
  };
  later.SetEnabled(true);
  Application.Run(form);
  Application.Finalize();
  EXPECT_TRUE(openAtTick) << "another window's close event closed the game";
  EXPECT_TRUE(form.Closed());
}

// On the offscreen driver (whose mode says 0 Hz: 60 Hz) with a 33 ms timer
// beside, one of whose handlers stalls 100 ms: during 600 ms of motion about 30
// frames, each on a refresh of one grid (a stall's refreshes skipped, not caught
// up in a burst), and none once motion stops.
TEST(Form, FramesComeAtTheRefreshWhileMotionIsWanted) {
  using namespace std::chrono_literals;
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  Application.Initialize();
  TForm form({.Caption = "t", .ClientWidth = 8, .ClientHeight = 8});
  bool moving = true;
  form.InMotion = [&] { return moving; };
  std::vector<Timer::Clock::time_point> frames;
  form.OnPaint = [&](SDL_Surface*) { frames.push_back(form.FrameTime()); };
  form.Create("icon");
  ASSERT_EQ(form.RefreshPeriod(), std::chrono::duration_cast<Timer::Clock::duration>(1s) / 60);
  Timer tick(form);
  tick.Interval = 33;
  tick.Redraws = false;
  int ticks = 0;
  std::size_t framesWhenStopped = 0;
  tick.OnTimer = [&] {
    ++ticks;
    if (ticks == 6) std::this_thread::sleep_for(100ms);
    if (ticks == 18) {
      moving = false;
      framesWhenStopped = frames.size();
    }
    if (ticks == 30) form.Close();
  };
  tick.SetEnabled(true);
  Application.Run(form);
  Application.Finalize();
  const std::vector<Timer::Clock::time_point> moved(frames.begin(), frames.begin() + framesWhenStopped);
  // 18 ticks (594 ms) with 100 ms stalled: about 30 refreshes drawn (fewer on a
  // loaded machine; none at all without the pacing, the ticks drawing nothing).
  EXPECT_GE(moved.size(), 15u);
  EXPECT_LE(moved.size(), 40u);
  const auto refresh = form.RefreshPeriod();
  for (std::size_t i = 2; i < moved.size(); ++i) {  // the first is Show's own
    // On the grid's refreshes, a late one (the stall, a loaded machine) never
    // followed by another within half a refresh.
    EXPECT_GE(moved[i] - moved[i - 1], refresh / 2 - 1ms) << "frame " << i;
  }
  EXPECT_LE(frames.size() - framesWhenStopped, 1u) << "frames went on with no motion wanted";
}

}  // namespace
}  // namespace corvane
