/*
 * Doubles rows of pixels and finds where a row differs from an earlier copy, each in a portable
 * form and, where SSE2 is there, a vector one. Both searches run through Stretch and differ only
 * in how they compare a block, so they give the same spans. A row is walked by passing each span's
 * last back as from, until first equals w.
 */
#include "platform/window/widen.h"

#include <algorithm>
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

namespace {
// The next stretch, given whether the block at `x` (cut at w) differs.
template <typename Differs>
Span Stretch(int from, int w, Differs differs) {
  int first = from;
  while (first < w && !differs(first, std::min(first + kChangeBlock, w))) first += kChangeBlock;
  // The steps can overshoot: with w = 40 and equal rows, first runs 0, 16, 32, 48, and the answer
  // is still {40, 40}.
  if (first >= w) return {w, w};
  // With w = 40 and only pixel 20 changed, first is 16 and last stops at 32; were pixel 35 changed
  // too, last would be cut to 40.
  int last = std::min(first + kChangeBlock, w);
  while (last < w && differs(last, std::min(last + kChangeBlock, w))) last = std::min(last + kChangeBlock, w);
  return {first, last};
}
}  // namespace

Span NextChangePlain(const std::uint32_t* now, const std::uint32_t* before, int from, int w) {
  return Stretch(from, w, [&](int x, int end) {
    return std::memcmp(now + x, before + x, static_cast<std::size_t>(end - x) * 4) != 0;
  });
}

#ifdef CORVANE_WIDEN_SSE2
Span NextChange(const std::uint32_t* now, const std::uint32_t* before, int from, int w) {
  return Stretch(from, w, [&](int x, int end) {
    // The short block at the row's end goes to memcmp, since four-pixel loads would read beyond w.
    if (end - x < kChangeBlock) return std::memcmp(now + x, before + x, static_cast<std::size_t>(end - x) * 4) != 0;
    // A whole block: four compares of four pixels, one answer.
    __m128i same = _mm_set1_epi32(-1);
    for (int k = 0; k < kChangeBlock; k += 4) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(now + x + k));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(before + x + k));
      same = _mm_and_si128(same, _mm_cmpeq_epi32(a, b));
    }
    // The mask has one bit per byte, so a single differing pixel clears four bits of 0xffff.
    return _mm_movemask_epi8(same) != 0xffff;
  });
}

void WidenRowTwice(const std::uint32_t* src, std::uint32_t* top, std::uint32_t* bottom, int w, Stores stores) {
  // Four pixels in, eight out to each row, straight from registers: the second
  // row is not read back from the first, as the plain loop's copy does.
  const bool stream = stores == Stores::Streamed &&
                      ((reinterpret_cast<std::uintptr_t>(top) | reinterpret_cast<std::uintptr_t>(bottom)) & 15) == 0;
  int x = 0;
  for (; x + 4 <= w; x += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
    // Pixels a b c d become a a b b in lo and c c d d in hi.
    const __m128i lo = _mm_unpacklo_epi32(v, v), hi = _mm_unpackhi_epi32(v, v);
    auto* t = reinterpret_cast<__m128i*>(top + 2 * x);
    auto* b = reinterpret_cast<__m128i*>(bottom + 2 * x);
    // Streaming stores fault on an address not aligned to 16 bytes. Testing the row starts is
    // enough, as each step advances both rows by 32 bytes.
    if (stream) {
      _mm_stream_si128(t, lo);
      _mm_stream_si128(t + 1, hi);
      _mm_stream_si128(b, lo);
      _mm_stream_si128(b + 1, hi);
    } else {
      _mm_storeu_si128(t, lo);
      _mm_storeu_si128(t + 1, hi);
      _mm_storeu_si128(b, lo);
      _mm_storeu_si128(b + 1, hi);
    }
  }
  // The pixels left over when w is no multiple of four: with w = 10, pixels 8 and 9.
  for (; x < w; ++x) top[2 * x] = top[2 * x + 1] = bottom[2 * x] = bottom[2 * x + 1] = src[x];
}

// Streamed stores are weakly ordered; the fence makes them visible before any store that follows
// it.
void FenceStreamedStores() { _mm_sfence(); }
#else
void WidenRowTwice(const std::uint32_t* src, std::uint32_t* top, std::uint32_t* bottom, int w, Stores) {
  WidenRowTwicePlain(src, top, bottom, w);
}

void FenceStreamedStores() {}

Span NextChange(const std::uint32_t* now, const std::uint32_t* before, int from, int w) {
  return NextChangePlain(now, before, from, w);
}
#endif

}  // namespace corvane
