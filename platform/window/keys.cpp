/*
 * Maps an SDL key to a 16-bit key code, keeping no state between calls. Runs of consecutive SDL
 * keys are shifted by their offset from the run's first key, and other named keys are looked up in
 * a constant table checked at compile time. A key found in neither gets a code built from its
 * scancode, so there is no failure result to handle.
 */
#include "platform/window/keys.h"

#include <SDL.h>

#include <array>
#include <utility>

#include "keys/key_codes.h"

namespace corvane {

namespace {

// SDL key -> virtual key code, for the keys that are not letters, digits or F-keys.
// Sized by its rows, so a row cannot go missing as zeros.
constexpr auto kKeyTable = std::to_array<std::pair<SDL_Keycode, std::uint16_t>>({
    {SDLK_BACKSPACE, vk::kBackspace},
    {SDLK_TAB, vk::kTab},
    {SDLK_RETURN, vk::kReturn},
    {SDLK_KP_ENTER, vk::kReturn},
    {SDLK_LSHIFT, vk::kShift},
    {SDLK_RSHIFT, vk::kShift},
    {SDLK_LCTRL, vk::kControl},
    {SDLK_RCTRL, vk::kControl},
    {SDLK_LALT, vk::kAlt},
    {SDLK_RALT, vk::kAlt},
    {SDLK_PAUSE, vk::kPause},
    {SDLK_CAPSLOCK, vk::kCapsLock},
    {SDLK_ESCAPE, vk::kEscape},
    {SDLK_SPACE, vk::kSpace},
    {SDLK_PAGEUP, vk::kPageUp},
    {SDLK_PAGEDOWN, vk::kPageDown},
    {SDLK_END, vk::kEnd},
    {SDLK_HOME, vk::kHome},
    {SDLK_LEFT, vk::kLeft},
    {SDLK_UP, vk::kUp},
    {SDLK_RIGHT, vk::kRight},
    {SDLK_DOWN, vk::kDown},
    {SDLK_INSERT, vk::kInsert},
    {SDLK_DELETE, vk::kDelete},
    {SDLK_KP_MULTIPLY, vk::kMultiply},
    {SDLK_KP_PLUS, vk::kAdd},
    {SDLK_KP_MINUS, vk::kSubtract},
    {SDLK_KP_PERIOD, vk::kDecimal},
    {SDLK_KP_DIVIDE, vk::kDivide},
    {SDLK_NUMLOCKCLEAR, vk::kNumLock},
    {SDLK_SCROLLLOCK, vk::kScrollLock},
    {SDLK_SEMICOLON, vk::kSemicolon},
    {SDLK_EQUALS, vk::kEquals},
    {SDLK_COMMA, vk::kComma},
    {SDLK_MINUS, vk::kMinus},
    {SDLK_PERIOD, vk::kPeriod},
    {SDLK_SLASH, vk::kSlash},
    {SDLK_BACKQUOTE, vk::kBackquote},
    {SDLK_LEFTBRACKET, vk::kLeftBracket},
    {SDLK_BACKSLASH, vk::kBackslash},
    {SDLK_RIGHTBRACKET, vk::kRightBracket},
    {SDLK_QUOTE, vk::kQuote},
    {SDLK_LGUI, vk::kWindows},
});

// Each SDL key once: a second row for a key would never be reached.
static_assert([] {
  for (std::size_t i = 0; i < kKeyTable.size(); ++i) {
    for (std::size_t j = i + 1; j < kKeyTable.size(); ++j) {
      // Only the SDL side must be unique; codes may repeat, as both Shift keys give vk::kShift.
      if (kKeyTable[i].first == kKeyTable[j].first) return false;
    }
  }
  return true;
}());

}  // namespace

std::uint16_t VirtualKeyCode(std::int32_t sdlKey, std::int32_t scancode) {
  // SDLK_c is 2 past SDLK_a, so it gives vk::kLetterA + 2.
  if (sdlKey >= SDLK_a && sdlKey <= SDLK_z) return static_cast<std::uint16_t>(vk::kLetterA + (sdlKey - SDLK_a));
  if (sdlKey >= SDLK_0 && sdlKey <= SDLK_9) return static_cast<std::uint16_t>(vk::kDigit0 + (sdlKey - SDLK_0));
  // SDL numbers F13 and up apart from F1 to F12, so those fall through to the scancode code at the
  // end.
  if (sdlKey >= SDLK_F1 && sdlKey <= SDLK_F12) return static_cast<std::uint16_t>(vk::kF1 + (sdlKey - SDLK_F1));
  if (sdlKey >= SDLK_KP_1 && sdlKey <= SDLK_KP_9)
    return static_cast<std::uint16_t>(vk::kNumpad1 + (sdlKey - SDLK_KP_1));
  // SDL puts keypad 0 after keypad 9, so the formula above would give vk::kNumpad1 + 9.
  if (sdlKey == SDLK_KP_0) return vk::kNumpad0;
  // Inside this loop the plain name `vk` is the row's code, not the namespace.
  for (const auto& [key, vk] : kKeyTable) {
    if (key == sdlKey) return vk;
  }
  // SDL's scancodes stay below 512, so the 12-bit mask leaves them unchanged and only bounds the
  // offset for other values.
  return static_cast<std::uint16_t>(vk::kUnnamedKey + (scancode & 0xFFF));
}

}  // namespace corvane
