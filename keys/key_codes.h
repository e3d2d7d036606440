// The key codes the game receives: Windows virtual key codes, whatever the
// system. Plain constants, the one list of them: the rules, the window's own
// keys, the keyboard and gamepad tables and the simulator's `key CODE` all
// speak these numbers, so every layer may include this.
#pragma once

#include <cstdint>

namespace corvane::vk {

inline constexpr std::uint16_t kBackspace = 8, kTab = 9, kReturn = 13, kShift = 16, kControl = 17, kAlt = 18,
                               kPause = 19, kCapsLock = 20, kEscape = 27, kSpace = 32;
inline constexpr std::uint16_t kPageUp = 33, kPageDown = 34, kEnd = 35, kHome = 36, kLeft = 37, kUp = 38, kRight = 39,
                               kDown = 40, kInsert = 45, kDelete = 46, kWindows = 91;
// Letters and digits are their capital ASCII codes: 'A'..'Z', '0'..'9'.
inline constexpr std::uint16_t kLetterA = 'A', kDigit0 = '0', kM = 'M', kP = 'P';
inline constexpr std::uint16_t kNumpad0 = 96, kNumpad1 = 97, kMultiply = 106, kAdd = 107, kSubtract = 109,
                               kDecimal = 110, kDivide = 111;
inline constexpr std::uint16_t kF1 = 112, kF11 = 122, kNumLock = 144, kScrollLock = 145;
// The punctuation keys of a US layout.
inline constexpr std::uint16_t kSemicolon = 186, kEquals = 187, kComma = 188, kMinus = 189, kPeriod = 190, kSlash = 191,
                               kBackquote = 192, kLeftBracket = 219, kBackslash = 220, kRightBracket = 221,
                               kQuote = 222;
// The codes the desktop gives a gamepad's buttons that are not the space bar.
inline constexpr std::uint16_t kPadView = 0xD0, kPadLeftStick = 0xD1, kPadRightStick = 0xD2, kPadUp = 0xCB,
                               kPadDown = 0xCC, kPadLeft = 0xCD, kPadRight = 0xCE;
// Keys without a code of their own: kUnnamedKey + scancode, clashing with none;
// gamepad buttons without one: kUnnamedButton + button, past every key's code.
inline constexpr std::uint16_t kUnnamedKey = 0x100, kUnnamedButton = 0x300;

}  // namespace corvane::vk
