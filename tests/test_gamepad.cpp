// A gamepad driving the real game window in the real loop: SDL's virtual
// joystick stands in for the pad, the offscreen video driver for the display.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/game_window.h"
#include "platform/window/application.h"
#include "platform/window/gamepad.h"

namespace corvane {
namespace {

// What the test does, step by step, each at a time after the window opened.
struct Step {
  int atMs;
  std::function<void()> run;
};

class GamepadInTheLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // No window has the keyboard focus offscreen; pads still count.
    setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
    // The game writes its music file into the working folder.
    dir_ = std::filesystem::temp_directory_path() / ("corvane-pad-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    Application.Initialize();
  }
  void TearDown() override {
    Application.Finalize();
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }

  // Runs the window until the last step, which closes it. One step a pass of
  // the loop, each as long after the one before as their times say: a start-up
  // that holds the loop (a slow machine, the sanitizers) delays the steps but
  // never runs two at once, before the loop has taken what the first did.
  void Play(TForm& form, std::vector<Step> steps) {
    Timer clock(form);
    clock.Interval = 10;
    auto last = Timer::Clock::now();
    std::size_t next = 0;
    clock.OnTimer = [&] {
      if (next >= steps.size()) return;
      const auto now = Timer::Clock::now();
      const int gap = steps[next].atMs - (next > 0 ? steps[next - 1].atMs : 0);
      if (now - last < std::chrono::milliseconds(gap)) return;
      last = now;
      steps[next++].run();
    };
    clock.SetEnabled(true);
    steps.push_back({steps.back().atMs + 50, [&] { form.Close(); }});
    Application.Run(form);
    EXPECT_EQ(next, steps.size()) << "the loop ended before the steps";
  }

  // SDL's virtual pad, a game controller with every button, plugged in.
  static SDL_Joystick* PlugInPad() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "test pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    EXPECT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* pad = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
    EXPECT_NE(pad, nullptr) << SDL_GetError();
    return pad;
  }

  std::filesystem::path dir_, old_;
};

using Clock = std::chrono::steady_clock;
double MsSince(Clock::time_point from) {
  return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

TEST_F(GamepadInTheLoop, AStartsAndHeldRepeatsLikeSpaceUntilReleasedOrUnplugged) {
  GameWindow form({});
  form.Create("icon");
  SDL_Joystick* pad = nullptr;
  const auto press = [&](bool down) { SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, down ? 1 : 0); };
  std::int32_t top = 0;
  Play(form, {
                 {100, [&] { pad = PlugInPad(); }},
                 {300,
                  [&] {
                    EXPECT_TRUE(form.scene.startScreen.Visible) << "the start screen went before any press";
                    press(true);
                  }},
                 {400,
                  [&] {
                    EXPECT_FALSE(form.scene.startScreen.Visible) << "A did not act as Space";
                    EXPECT_TRUE(form.tickTimer.Enabled()) << "A did not start a round";
                  }},
                 // Held: after half a second it repeats, each repeat a boost, so the
                 // shuttle climbs above where the round put it (250) instead of falling.
                 {1500,
                  [&] {
                    EXPECT_TRUE(form.tickTimer.Enabled()) << "the round ended while A was held";
                    EXPECT_LT(form.scene.shuttle.Top, 250) << "holding A did not keep boosting";
                    press(false);
                  }},
                 {1800, [&] { top = form.scene.shuttle.Top; }},
                 {2000,
                  [&] {
                    EXPECT_GT(form.scene.shuttle.Top, top) << "A released, and the shuttle still rises";
                    press(true);  // held again, then the pad goes away while held
                  }},
                 {2100,
                  [&] {
                    SDL_JoystickClose(pad);
                    SDL_JoystickDetachVirtual(0);
                    pad = nullptr;
                  }},
                 {2900, [&] { top = form.scene.shuttle.Top; }},
                 // Falling, or already crashed: either way no repeat goes on.
                 {3100,
                  [&] {
                    if (form.tickTimer.Enabled()) {
                      EXPECT_GT(form.scene.shuttle.Top, top) << "the unplugged pad's button still repeats";
                    }
                  }},
             });
}

// The pad's own repeat, as its buttons promise: held, the first repeat after
// half a second (a key's usual delay), then thirty a second, none once let go.
TEST_F(GamepadInTheLoop, HeldButtonRepeatsAfterHalfASecondThenThirtyTimesASecond) {
  TForm form({.Caption = "pad", .ClientWidth = 8, .ClientHeight = 8});
  form.Create("icon");
  Clock::time_point pressed{};
  std::vector<double> repeats;  // ms after the press
  int presses = 0;
  Gamepads pads(form, [&](std::uint16_t key, bool repeat) {
    EXPECT_EQ(key, vk::kSpace);
    if (repeat) {
      repeats.push_back(MsSince(pressed));
    } else {
      ++presses;
      pressed = Clock::now();
    }
  });
  form.OnOtherEvent = [&](const SDL_Event& e) { pads.Handle(e); };
  SDL_Joystick* pad = nullptr;
  double releasedAt = 0;
  Play(form, {
                 {100, [&] { pad = PlugInPad(); }},
                 {300, [&] { SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1); }},
                 {1800,
                  [&] {
                    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 0);
                    releasedAt = MsSince(pressed);
                  }},
                 {2200,
                  [&] {
                    SDL_JoystickClose(pad);
                    SDL_JoystickDetachVirtual(0);
                  }},
             });
  ASSERT_EQ(presses, 1);
  ASSERT_FALSE(repeats.empty()) << "A held for 1.5 s never repeated";
  // A late loop delays a repeat, never hastens one.
  EXPECT_GE(repeats.front(), 495) << "the first repeat came before half a second";
  EXPECT_LE(repeats.front(), 1500) << "the first repeat came long after half a second";
  const auto inFirstSecond =
      std::count_if(repeats.begin(), repeats.end(), [&](double t) { return t < repeats.front() + 990; });
  EXPECT_GE(inFirstSecond, 10) << "far fewer than thirty repeats a second";
  EXPECT_LE(inFirstSecond, 31) << "more than thirty repeats a second";
  EXPECT_LE(repeats.back(), releasedAt + 40) << "A let go, and it still repeats";
}

// The autopilot waits a second on the start screen and after each crash, so
// the title and the explosion can be seen, before it starts the next round.
TEST_F(GamepadInTheLoop, AutopilotWaitsASecondBeforeEachRound) {
  const Clock::time_point opened = Clock::now();
  FormOptions options;
  options.autopilot = true;
  GameWindow form(options);
  form.Create("icon");
  // When the round starts and ends, seen from the loop every few ms.
  std::vector<double> starts, ends;
  Timer watch(form);
  watch.Interval = 2;
  watch.Redraws = false;
  bool running = false;
  watch.OnTimer = [&] {
    if (form.tickTimer.Enabled() == running) return;
    running = !running;
    (running ? starts : ends).push_back(MsSince(opened));
  };
  watch.SetEnabled(true);
  Play(form, {
                 {2500,
                  [&] {
                    ASSERT_TRUE(form.tickTimer.Enabled()) << "the autopilot started no round";
                    form.scene.shuttle.Top = 2000;  // below the floor: the round ends
                  }},
                 {6000, [] {}},
             });
  ASSERT_EQ(starts.size(), 2u) << "the autopilot did not start a round after the crash";
  ASSERT_EQ(ends.size(), 1u);
  // Thirty periods of 33 ms; the loop may be late (a loaded machine, the
  // sanitizers), never early.
  EXPECT_GE(starts[0], 950) << "the first round started before a second on the start screen";
  EXPECT_LE(starts[0], 2400) << "the first round started long after a second";
  EXPECT_GE(starts[1] - ends[0], 950) << "the next round started before a second after the crash";
  EXPECT_LE(starts[1] - ends[0], 3000) << "the next round started long after a second";
}

}  // namespace
}  // namespace corvane
