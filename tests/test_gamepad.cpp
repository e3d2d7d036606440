// A gamepad driving the real game window in the real loop: SDL's virtual
// joystick stands in for the pad, the offscreen video driver for the display.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_window.h"
#include "app/recorder.h"
#include "platform/window/application.h"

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
  void Play(GameWindow& form, std::vector<Step> steps) {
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
    steps.push_back({steps.back().atMs + 50, [&] { static_cast<TForm&>(form).Close(); }});
    Application.Run(form);
    EXPECT_EQ(next, steps.size()) << "the loop ended before the steps";
  }

  // Plugs in a virtual pad with every controller button.
  static SDL_Joystick* PlugIn() {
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

  // The session's recording so far (keys reach the file at once).
  std::string Recorded() const {
    std::ifstream in(dir_ / "pad.sim");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  int SpaceKeys() const {
    const std::string text = Recorded();
    int n = 0;
    for (std::size_t at = 0; (at = text.find("key 32\n", at)) != std::string::npos; ++at) ++n;
    return n;
  }

  std::filesystem::path dir_, old_;
};

// Held, A climbs as a held space bar does: the window renews the boost every
// two ticks, each renewal a `key 32` of the recording, until A is let go or
// its pad is pulled out.
TEST_F(GamepadInTheLoop, AHeldClimbsLikeSpaceUntilLetGoOrUnplugged) {
  Recorder recorder("pad.sim", 7);
  GameWindow form({.seed = 7, .recorder = &recorder});
  form.Create("icon");
  SDL_Joystick* pad = nullptr;
  const auto press = [&](bool down) { SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, down ? 1 : 0); };
  std::int32_t top = 0;
  int keys = 0;
  Play(form, {
                 {100, [&] { pad = PlugIn(); }},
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
                 // The round started at 250 without a boost; held, it climbs from the third tick.
                 {900,
                  [&] {
                    EXPECT_TRUE(form.tickTimer.Enabled()) << "the round ended while A was held";
                    EXPECT_LT(form.scene.shuttle.Top, 150) << "holding A did not keep boosting";
                    const std::string text = Recorded();
                    const std::string after = text.substr(text.find("key 32\n") + 7);
                    EXPECT_TRUE(std::regex_match(after, std::regex("(tick 2\nkey 32\n){5,}")))
                        << "not a renewal every two ticks after the press:\n"
                        << text;
                    press(false);
                  }},
                 {1000, [&] { keys = SpaceKeys(); }},
                 {1250, [&] { top = form.scene.shuttle.Top; }},
                 {1450,
                  [&] {
                    EXPECT_GT(form.scene.shuttle.Top, top) << "A let go, and the shuttle still rises";
                    EXPECT_EQ(SpaceKeys(), keys) << "renewed after A was let go";
                    press(true);  // held again, then the pad goes away while held
                  }},
                 {1550,
                  [&] {
                    SDL_JoystickClose(pad);
                    SDL_JoystickDetachVirtual(0);
                    pad = nullptr;
                  }},
                 {1900,
                  [&] {
                    top = form.scene.shuttle.Top;
                    keys = SpaceKeys();
                  }},
                 // Falling, or already crashed: either way no renewal goes on.
                 {2100,
                  [&] {
                    EXPECT_EQ(SpaceKeys(), keys) << "the unplugged pad's button still renews the boost";
                    if (form.tickTimer.Enabled()) {
                      EXPECT_GT(form.scene.shuttle.Top, top) << "the unplugged pad's button still boosts";
                    }
                  }},
             });
}

// A held through the crash its climb ends in: the round over stays on the
// screen; a fresh press right after letting go starts the next at once.
TEST_F(GamepadInTheLoop, AHeldThroughACrashStartsNoRoundUntilPressedAgain) {
  GameWindow form({});
  form.Create("icon");
  SDL_Joystick* pad = nullptr;
  const auto press = [&](bool down) { SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, down ? 1 : 0); };
  Play(form, {
                 {100, [&] { pad = PlugIn(); }},
                 {300, [&] { press(true); }},
                 // Climbing off the top, the shuttle meets the first column about 1.7 s in.
                 {3300,
                  [&] {
                    EXPECT_FALSE(form.tickTimer.Enabled()) << "no crash, or a new round, while A was held";
                    EXPECT_TRUE(form.scene.gameOver.Visible) << "the round over did not stay while A was held";
                    press(false);
                  }},
                 {3350, [&] { press(true); }},
                 {3450,
                  [&] {
                    EXPECT_TRUE(form.tickTimer.Enabled()) << "a fresh press after the crash started no round";
                    EXPECT_FALSE(form.scene.gameOver.Visible);
                    press(false);
                    SDL_JoystickClose(pad);
                    SDL_JoystickDetachVirtual(0);
                  }},
             });
}

}  // namespace
}  // namespace corvane
