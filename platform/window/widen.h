// Each pixel of a row twice over, into the two rows of a twice-as-large frame:
// the --scale 2 path's whole work, and where a row changed since the frame
// before, so that only that is widened again. No SDL; 32-bit pixels
// of any format.
#pragma once

#include <cstdint>

namespace corvane {

// How the widened rows are written. Streamed stores go past the cache, where
// it has the rows aligned to 16 bytes: for a window's surface, which another
// process (the X server) reads next, writing into cache lines it holds costs
// each line a trip to that process's core first. Call FenceStreamedStores
// before the rows are handed on.
enum class Stores { Cached, Streamed };

// Writes src[0..w) widened to 2w pixels into both `top` and `bottom`. The rows
// must not overlap `src` or each other. Vectorised where the target has SSE2
// (every x86-64), else WidenRowTwicePlain.
void WidenRowTwice(const std::uint32_t* src, std::uint32_t* top, std::uint32_t* bottom, int w,
                   Stores stores = Stores::Cached);
void FenceStreamedStores();

// The portable loop, for other targets and as the check on the vector one.
void WidenRowTwicePlain(const std::uint32_t* src, std::uint32_t* top, std::uint32_t* bottom, int w);

// Where two rows of w pixels differ, in blocks of kChangeBlock pixels (a cache
// line; the last block ends at w): the first stretch of blocks at or after
// pixel `from` (a block's first) in each of which some pixel differs, as
// [first, last); {w, w} when the rows agree from `from` on. Changes are sparse
// mid-round (stars, the columns' edges): whole rows would rewrite far more.
// Vectorised like WidenRowTwice.
inline constexpr int kChangeBlock = 16;
struct Span {
  int first = 0, last = 0;
  bool operator==(const Span&) const = default;
};
Span NextChange(const std::uint32_t* now, const std::uint32_t* before, int from, int w);
Span NextChangePlain(const std::uint32_t* now, const std::uint32_t* before, int from, int w);

}  // namespace corvane
