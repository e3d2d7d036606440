// The window's rules that need no display: where it goes, how large the frame
// is drawn, which keys pause, mute and switch fullscreen, and the gamepad's keys.
#include <SDL.h>
#include <gtest/gtest.h>

#include <set>

#include "app/options.h"
#include "app/window_keys.h"
#include "platform/window/gamepad.h"
#include "platform/window/placement.h"

namespace corvane {
namespace {

// Boxes read left, top, width, height. A frame that sticks out is pulled back to the far edge: in
// the 1024 x 600 area, left becomes 1024 - 600 = 424 and top 600 - 600 = 0. The near edge has the
// last word, so a 1200 wide frame in a 1024 wide area stands at 0, not at -176. The size comes
// back unchanged even then.
TEST(Placement, KeepInsideMovesTheLeastThatFits) {
  struct Case {
    const char* what;
    Box frame, usable, want;
  };
  const Case cases[] = {
      {"fits as designed", {512, 131, 602, 625}, {0, 0, 1920, 1050}, {512, 131, 602, 625}},
      {"1024 x 600: left and up", {512, 131, 600, 600}, {0, 0, 1024, 600}, {424, 0, 600, 600}},
      {"below a top panel", {512, 10, 600, 600}, {0, 32, 1920, 1048}, {512, 32, 600, 600}},
      {"second display to the left", {512, 131, 600, 600}, {-1280, 0, 1280, 1024}, {-600, 131, 600, 600}},
      {"larger than the area: the top-left stays on", {512, 131, 1200, 1200}, {0, 24, 1024, 744}, {0, 24, 1200, 1200}},
  };
  for (const Case& c : cases) EXPECT_EQ(KeepInside(c.frame, c.usable), c.want) << c.what;
}

// The borders come off the usable area before the division, and the tighter direction decides.
// With 1400 rows and no border, 1400 / 600 gives 2; a 210 pixel border leaves 1190, which gives 1.
// The result is held between 1 and kMaxScale, so 800 x 480 still gets 1 although the frame does
// not fit.
TEST(Placement, AutoScaleIsTheLargestThatFits) {
  struct Case {
    Box usable;
    int borderW, borderH, want;
  };
  const Case cases[] = {
      {{0, 0, 1920, 1050}, 0, 0, 1},   {{0, 0, 2560, 1400}, 0, 0, 2},
      {{0, 0, 2560, 1400}, 2, 210, 1}, {{0, 0, 3840, 2110}, 2, 30, 3},
      {{0, 0, 1024, 600}, 0, 0, 1},    {{0, 0, 800, 480}, 0, 0, 1},
      {{0, 0, 7680, 4320}, 0, 0, 7},   {{0, 0, 20000, 20000}, 0, 0, kMaxScale},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AutoScale(600, c.borderW, c.borderH, c.usable), c.want) << c.usable.w << "x" << c.usable.h;
  }
}

TEST(Placement, FullscreenKeepsPixelsSquareAndCentred) {
  struct Case {
    int w, h;
    // The box is where the square lands; the number after it is 0 when a whole multiple is drawn
    // crisp, otherwise the scale rounded up, as 1.8 gives 2.
    Fit want;
  };
  // A whole multiple wins when it nearly fills the shorter side: at 1280 rows, 1200 is 94 % and
  // stays crisp, while at 2160 rows, 1800 is only 83 %, so the square is stretched to 2160
  // instead. The rest is split evenly: (3840 - 2160) / 2 = 840.
  const Case cases[] = {
      {1920, 1080, {{420, 0, 1080, 1080}, 2}},                                        // 1.8: doubled, smoothed down
      {1920, 1200, {{360, 0, 1200, 1200}, 0}},                                        // exactly 2
      {3840, 2160, {{840, 0, 2160, 2160}, 4}},                                        // 3.6
      {1024, 600, {{212, 0, 600, 600}, 0}},                                           // 1:1
      {1280, 1024, {{128, 0, 1024, 1024}, 2}}, {600, 1000, {{0, 200, 600, 600}, 0}},  // portrait
      {800, 480, {{160, 0, 480, 480}, 1}},      // smaller than the frame: smoothed down
      {1340, 1280, {{70, 40, 1200, 1200}, 0}},  // 2 fills 94 %: crisp
  };
  for (const Case& c : cases) EXPECT_EQ(FitFullscreen(600, c.w, c.h), c.want) << c.w << "x" << c.h;
}

// The first member of the wanted route tells whether the key also goes on to the game. The Space
// that ends a pause is held back, or resuming would boost the rocket too.
TEST(WindowKeys, PauseMuteAndFullscreen) {
  using enum WindowAction;
  struct Case {
    const char* what;
    std::uint16_t key;
    bool alt, repeat, running, paused;
    KeyRoute want;
    // Last and defaulted, so that only the rows played in fullscreen need to name it.
    bool fullscreen = false;
  };
  // A repeat never yields an action, whatever the key, so holding one cannot toggle anything
  // twice. Held Space is also kept from the game in all three states.
  const Case cases[] = {
      {"P pauses a round", 'P', false, false, true, false, {true, Pause}},
      {"Pause pauses a round", 19, false, false, true, false, {true, Pause}},
      {"P resumes", 'P', false, false, true, true, {true, Resume}},
      {"P outside a round", 'P', false, false, false, false, {true, None}},
      {"held P does not flicker", 'P', false, true, true, false, {true, None}},
      {"Space resumes, no boost", 32, false, false, true, true, {false, Resume}},
      {"held Space while paused", 32, false, true, true, true, {false, None}},
      {"Space in play", 32, false, false, true, false, {true, None}},
      {"held Space in play is the window's to renew", 32, false, true, true, false, {false, None}},
      {"held Space starts no round", 32, false, true, false, false, {false, None}},
      {"Space after a crash", 32, false, false, false, false, {true, None}},
      {"held A still reaches the game", 'A', false, true, true, false, {true, None}},
      {"M mutes in any state", 'M', false, false, false, false, {true, ToggleMute}},
      {"M while paused", 'M', false, false, true, true, {true, ToggleMute}},
      {"held M", 'M', false, true, true, false, {true, None}},
      {"F11", 122, false, false, true, false, {true, ToggleFullscreen}},
      {"Alt+Enter", 13, true, false, false, false, {true, ToggleFullscreen}},
      {"Enter alone", 13, false, false, false, false, {true, None}},
      {"another key while paused", 'A', false, false, true, true, {true, None}},
      {"Esc leaves fullscreen", 27, false, false, true, false, {true, ToggleFullscreen}, true},
      {"Esc in the window is any key", 27, false, false, true, false, {true, None}},
      {"held Esc in fullscreen", 27, false, true, false, false, {true, None}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RouteKey(c.key, c.alt, c.repeat, c.running, c.paused, c.fullscreen), c.want) << c.what;
  }
}

// The whole text has to match: a trailing letter, a leading zero or a capital is refused.
// Automatic scaling comes back as 0, outside the accepted 1 to 8.
TEST(Options, Scale) {
  EXPECT_EQ(ParseScale("1"), 1);
  EXPECT_EQ(ParseScale("8"), 8);
  EXPECT_EQ(ParseScale("auto"), 0);
  for (const char* bad : {"0", "9", "", "2x", "-1", "02", "Auto"}) EXPECT_FALSE(ParseScale(bad)) << bad;
}

TEST(Gamepad, ButtonsAsKeys) {
  for (int b : {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_Y,
                SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_START}) {
    EXPECT_EQ(PadButtonKey(b), 32) << SDL_GameControllerGetStringForButton(SDL_GameControllerButton(b));
  }
  // The others: distinct codes that are neither Space nor the window's own keys.
  std::set<std::uint16_t> seen;
  for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
    const std::uint16_t key = PadButtonKey(b);
    // Several buttons share Space, so they must skip the check for duplicates below.
    if (key == 32) continue;
    EXPECT_TRUE(seen.insert(key).second) << b;
    // A button with one of these codes could pause, mute or switch fullscreen. The letters are
    // spelled as int because the list needs a single element type.
    for (int own : {13, 19, int{'M'}, int{'P'}, 122}) EXPECT_NE(key, own) << b;
  }
}

}  // namespace
}  // namespace corvane
