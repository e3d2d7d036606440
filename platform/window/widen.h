// Each pixel of a row twice over, into the two rows of a twice-as-large frame:
// the --scale 2 path's whole work. No SDL; 32-bit pixels of any format.
#pragma once

#include <cstdint>

namespace corvane {

// Writes src[0..w) widened to 2w pixels into both `top` and `bottom`. The rows
// must not overlap `src` or each other. Vectorised where the target has SSE2
// (every x86-64), else WidenRowTwicePlain.
void WidenRowTwice(const std::uint32_t* src, std::uint32_t* top, std::uint32_t* bottom, int w);

// The portable loop, for other targets and as the check on the vector one.
void WidenRowTwicePlain(const std::uint32_t* src, std::uint32_t* top, std::uint32_t* bottom, int w);

}  // namespace corvane
