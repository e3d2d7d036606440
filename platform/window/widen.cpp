#include "platform/window/widen.h"

#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define CORVANE_WIDEN_SSE2 1
#endif

namespace corvane {

void WidenRowTwicePlain(const std::uint32_t* src, std::uint32_t* top, std::uint32_t* bottom, int w) {
  // The top row pixel by pixel, then copied.
  for (int x = 0; x < w; ++x) top[2 * x] = top[2 * x + 1] = src[x];
  std::memcpy(bottom, top, static_cast<std::size_t>(w) * 8);
}

#ifdef CORVANE_WIDEN_SSE2
void WidenRowTwice(const std::uint32_t* src, std::uint32_t* top, std::uint32_t* bottom, int w) {
  // Four pixels in, eight out to each row, straight from registers: the second
  // row is not read back from the first, as the plain loop's copy does. (Streaming
  // stores, which skip the cache, measured slower: the frame is read again at once
  // to be shown.)
  int x = 0;
  for (; x + 4 <= w; x += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
    const __m128i lo = _mm_unpacklo_epi32(v, v), hi = _mm_unpackhi_epi32(v, v);
    auto* t = reinterpret_cast<__m128i*>(top + 2 * x);
    auto* b = reinterpret_cast<__m128i*>(bottom + 2 * x);
    _mm_storeu_si128(t, lo);
    _mm_storeu_si128(t + 1, hi);
    _mm_storeu_si128(b, lo);
    _mm_storeu_si128(b + 1, hi);
  }
  for (; x < w; ++x) top[2 * x] = top[2 * x + 1] = bottom[2 * x] = bottom[2 * x + 1] = src[x];
}
#else
void WidenRowTwice(const std::uint32_t* src, std::uint32_t* top, std::uint32_t* bottom, int w) {
  WidenRowTwicePlain(src, top, bottom, w);
}
#endif

}  // namespace corvane
