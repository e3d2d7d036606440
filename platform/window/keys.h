// Key codes as the game receives them: Windows virtual key codes.
#pragma once

#include <cstdint>

namespace corvane {

// The virtual key code for an SDL key (keysym.sym) and scancode. Keys without a
// virtual key code of their own get 0x100 + scancode, which is stable and clashes
// with none.
std::uint16_t VirtualKeyCode(std::int32_t sdlKey, std::int32_t scancode);

}  // namespace corvane
