// The window hands the game Windows virtual key codes.
#include <SDL.h>
#include <gtest/gtest.h>

#include <set>

#include "platform/window/keys.h"

namespace corvane {
namespace {

TEST(Keys, VirtualKeyCodes) {
  struct Case {
    SDL_Keycode key;
    std::uint16_t vk;
  };
  const Case cases[] = {
      {SDLK_SPACE, 32},  {SDLK_a, 65},      {SDLK_z, 90},    {SDLK_0, 48},    {SDLK_9, 57},
      {SDLK_RETURN, 13}, {SDLK_ESCAPE, 27}, {SDLK_LEFT, 37}, {SDLK_UP, 38},   {SDLK_RIGHT, 39},
      {SDLK_DOWN, 40},   {SDLK_F1, 112},    {SDLK_F12, 123}, {SDLK_KP_0, 96}, {SDLK_KP_9, 105},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VirtualKeyCode(c.key, SDL_GetScancodeFromKey(c.key)), c.vk) << SDL_GetKeyName(c.key);
  }
}

// Keys without a code of their own get one that is stable, distinct per key,
// and never one of the real codes (all below 256).
TEST(Keys, OtherKeysGetStableCodesOfTheirOwn) {
  std::set<std::uint16_t> seen;
  for (SDL_Scancode sc : {SDL_SCANCODE_F13, SDL_SCANCODE_MUTE, SDL_SCANCODE_VOLUMEUP, SDL_SCANCODE_APPLICATION}) {
    const SDL_Keycode key = SDL_GetKeyFromScancode(sc);
    const std::uint16_t code = VirtualKeyCode(key, sc);
    EXPECT_GE(code, 256) << SDL_GetScancodeName(sc);
    EXPECT_EQ(code, VirtualKeyCode(key, sc));
    EXPECT_TRUE(seen.insert(code).second) << SDL_GetScancodeName(sc);
  }
}

}  // namespace
}  // namespace corvane
