// SDL's keys as the game receives them: Windows virtual key codes.
#pragma once

#include <cstdint>

namespace corvane {

// The virtual key code (keys/key_codes.h) for an SDL key (keysym.sym) and
// scancode. Keys without a code of their own get vk::kUnnamedKey + scancode,
// which is stable and clashes with none.
std::uint16_t VirtualKeyCode(std::int32_t sdlKey, std::int32_t scancode);

}  // namespace corvane
