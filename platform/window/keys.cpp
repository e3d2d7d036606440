#include "platform/window/keys.h"

#include <SDL.h>

#include <array>
#include <utility>

namespace corvane {

namespace {

// SDL key -> virtual key code, for the keys that are not letters, digits or F-keys.
// Sized by its rows, so a row cannot go missing as zeros.
constexpr auto kKeyTable = std::to_array<std::pair<SDL_Keycode, std::uint16_t>>({
    {SDLK_BACKSPACE, 8},   {SDLK_TAB, 9},          {SDLK_RETURN, 13},     {SDLK_KP_ENTER, 13},
    {SDLK_LSHIFT, 16},     {SDLK_RSHIFT, 16},      {SDLK_LCTRL, 17},      {SDLK_RCTRL, 17},
    {SDLK_LALT, 18},       {SDLK_RALT, 18},        {SDLK_PAUSE, 19},      {SDLK_CAPSLOCK, 20},
    {SDLK_ESCAPE, 27},     {SDLK_SPACE, 32},       {SDLK_PAGEUP, 33},     {SDLK_PAGEDOWN, 34},
    {SDLK_END, 35},        {SDLK_HOME, 36},        {SDLK_LEFT, 37},       {SDLK_UP, 38},
    {SDLK_RIGHT, 39},      {SDLK_DOWN, 40},        {SDLK_INSERT, 45},     {SDLK_DELETE, 46},
    {SDLK_KP_MULTIPLY, 106}, {SDLK_KP_PLUS, 107},  {SDLK_KP_MINUS, 109},  {SDLK_KP_PERIOD, 110},
    {SDLK_KP_DIVIDE, 111}, {SDLK_NUMLOCKCLEAR, 144}, {SDLK_SCROLLLOCK, 145}, {SDLK_SEMICOLON, 186},
    {SDLK_EQUALS, 187},    {SDLK_COMMA, 188},      {SDLK_MINUS, 189},     {SDLK_PERIOD, 190},
    {SDLK_SLASH, 191},     {SDLK_BACKQUOTE, 192},  {SDLK_LEFTBRACKET, 219}, {SDLK_BACKSLASH, 220},
    {SDLK_RIGHTBRACKET, 221}, {SDLK_QUOTE, 222},   {SDLK_LGUI, 91},
});

// Each SDL key once: a second row for a key would never be reached.
static_assert([] {
  for (std::size_t i = 0; i < kKeyTable.size(); ++i) {
    for (std::size_t j = i + 1; j < kKeyTable.size(); ++j) {
      if (kKeyTable[i].first == kKeyTable[j].first) return false;
    }
  }
  return true;
}());

}  // namespace

std::uint16_t VirtualKeyCode(std::int32_t sdlKey, std::int32_t scancode) {
  if (sdlKey >= SDLK_a && sdlKey <= SDLK_z) return static_cast<std::uint16_t>('A' + (sdlKey - SDLK_a));
  if (sdlKey >= SDLK_0 && sdlKey <= SDLK_9) return static_cast<std::uint16_t>('0' + (sdlKey - SDLK_0));
  if (sdlKey >= SDLK_F1 && sdlKey <= SDLK_F12) return static_cast<std::uint16_t>(112 + (sdlKey - SDLK_F1));
  if (sdlKey >= SDLK_KP_1 && sdlKey <= SDLK_KP_9) return static_cast<std::uint16_t>(97 + (sdlKey - SDLK_KP_1));
  if (sdlKey == SDLK_KP_0) return 96;
  for (const auto& [key, vk] : kKeyTable) {
    if (key == sdlKey) return vk;
  }
  return static_cast<std::uint16_t>(0x100 + (scancode & 0xFFF));
}

}  // namespace corvane
