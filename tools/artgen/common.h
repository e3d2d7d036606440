// artgen's drawing kit: seeded noise, premultiplied canvases, 8-bit images and
// their BMP files, and the geometry the pictures share.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace artgen {

// Turns point functions into pictures: seeded noise and colour arithmetic feed a sampler, whose
// float canvas is reduced to 8-bit pixels and written as a BMP. A picture function returns a
// premultiplied Px for one point; render averages such samples into a Canvas, over and overCanvas
// stack layers, flatten or keyed makes an Image, and writeBmp serialises it. The noise depends on
// its arguments alone and Rng on its seed and the draws made so far, so the same calls in the same
// order repeat the same picture.
inline constexpr float kPi = 3.14159265358979f;

// ---------------------------------------------------------------- randomness

// splitmix64: tiny, fast and identical on every platform.
struct Rng {
  uint64_t s;
  explicit Rng(uint64_t seed) : s(seed) {}
  uint64_t next() {
    uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Keeps the top 24 bits, which a float holds exactly, so the largest result is 16777215/16777216
  // and 1.0 is never returned.
  float uni() { return float(next() >> 40) * (1.0f / 16777216.0f); }
  float range(float a, float b) { return a + (b - a) * uni(); }
  // Both ends are included: irange(0, 4) takes next() % 5. b must not be below a, since b == a - 1
  // would divide by zero.
  int irange(int a, int b) { return a + int(next() % uint64_t(b - a + 1)); }
};

inline uint32_t hash2(int x, int y, uint32_t seed) {
  uint32_t h = uint32_t(x) * 0x8da6b343u ^ uint32_t(y) * 0xd8163841u ^ (seed + 1u) * 0xcb1ab31fu;
  h ^= h >> 16;
  h *= 0x7feb352du;
  h ^= h >> 15;
  h *= 0x846ca68bu;
  h ^= h >> 16;
  return h;
}

inline float lattice(int x, int y, uint32_t seed) { return float(hash2(x, y, seed) >> 8) * (1.0f / 16777216.0f); }

// The edges may be given in falling order to reverse the curve: with e0 = 1.1 and e1 = 0.9, x =
// 1.1 gives 0 and x = 0.9 gives 1. Equal edges would divide by zero.
inline float smoothstep(float e0, float e1, float x) {
  float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

// Value noise in [0,1). A positive period wraps the lattice so the result tiles.
inline float vnoise(float x, float y, uint32_t seed, int period = 0) {
  // Floor, not truncation, keeps the fraction in 0..1 for negative input: x = -0.25 lies in cell
  // -1 with tx = 0.75.
  float fx = std::floor(x), fy = std::floor(y);
  int ix = int(fx), iy = int(fy);
  float tx = x - fx, ty = y - fy;
  // This fade has zero first and second derivatives at both ends, so no creases show along the
  // cell borders.
  tx = tx * tx * tx * (tx * (tx * 6.0f - 15.0f) + 10.0f);
  ty = ty * ty * ty * (ty * (ty * 6.0f - 15.0f) + 10.0f);
  auto at = [&](int i, int j) {
    int a = ix + i, b = iy + j;
    if (period > 0) {
      // C++ remainders keep the sign of the dividend, hence the extra addition: with period 4, a =
      // -1 becomes 3.
      a = ((a % period) + period) % period;
      b = ((b % period) + period) % period;
    }
    return lattice(a, b, seed);
  };
  float v00 = at(0, 0), v10 = at(1, 0), v01 = at(0, 1), v11 = at(1, 1);
  float a = v00 + (v10 - v00) * tx, b = v01 + (v11 - v01) * tx;
  return a + (b - a) * ty;
}

// Sums octaves of doubling frequency, each with its own seed, and divides by the total weight to
// stay in the range of vnoise. The period doubles along with the frequency, so a tiling result
// still tiles. octaves must be at least 1.
inline float fbm(float x, float y, uint32_t seed, int octaves, int period = 0, float gain = 0.5f) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += amp * vnoise(x, y, seed + uint32_t(o) * 1013u, period);
    norm += amp;
    x *= 2.0f;
    y *= 2.0f;
    period *= 2;
    amp *= gain;
  }
  return sum / norm;
}

// ---------------------------------------------------------------- colour & canvas

struct Col {
  float r = 0, g = 0, b = 0;
};
inline Col operator+(Col a, Col b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline Col operator-(Col a, Col b) { return {a.r - b.r, a.g - b.g, a.b - b.b}; }
inline Col operator*(Col a, float k) { return {a.r * k, a.g * k, a.b * k}; }
inline Col operator*(Col a, Col b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }
// t is not clamped; values outside 0..1 extrapolate past the two colours.
inline Col mix(Col a, Col b, float t) { return a + (b - a) * t; }
inline Col grey(float v) { return {v, v, v}; }

// Piecewise-linear colour ramp over sorted stops.
struct Stop {
  float t;
  Col c;
};
template <size_t N>
Col ramp(const std::array<Stop, N>& s, float t) {
  // Values beyond either end take the end colour. Two stops with the same t make a hard step
  // without dividing by zero, because the earlier one catches t first.
  if (t <= s[0].t) return s[0].c;
  for (size_t i = 1; i < N; ++i)
    if (t <= s[i].t) return mix(s[i - 1].c, s[i].c, (t - s[i - 1].t) / (s[i].t - s[i - 1].t));
  return s[N - 1].c;
}

// Premultiplied RGBA.
struct Px {
  float r = 0, g = 0, b = 0, a = 0;
};
inline Px premul(Col c, float a) { return {c.r * a, c.g * a, c.b * a, a}; }
// Lays s on top of d, so layers must be drawn from back to front. Alpha 0.5 over alpha 0.5 gives
// 0.5 + 0.5 * 0.5 = 0.75.
inline void over(Px& d, const Px& s) {
  float k = 1.0f - s.a;
  d = {s.r + d.r * k, s.g + d.g * k, s.b + d.b * k, s.a + d.a * k};
}

struct Canvas {
  int w, h;
  std::vector<Px> p;
  // Px defaults to zeros, so a new canvas is fully transparent.
  Canvas(int w_, int h_) : w(w_), h(h_), p(size_t(w_) * size_t(h_)) {}
  Px& at(int x, int y) { return p[size_t(y) * size_t(w) + size_t(x)]; }
  const Px& at(int x, int y) const { return p[size_t(y) * size_t(w) + size_t(x)]; }
};

// Shapes are drawn as point samples and box-filtered down: ss x ss samples per pixel.
template <class F>
Canvas render(int w, int h, int ss, F&& f) {
  Canvas c(w, h);
  float inv = 1.0f / float(ss * ss);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Px acc;
      for (int sy = 0; sy < ss; ++sy)
        for (int sx = 0; sx < ss; ++sx) {
          // Samples sit at the centres of the sub-cells: with ss = 4, pixel 0 is sampled at 0.125,
          // 0.375, 0.625 and 0.875. Averaging premultiplied values keeps transparent samples from
          // tinting the edges.
          Px s = f(float(x) + (float(sx) + 0.5f) / float(ss), float(y) + (float(sy) + 0.5f) / float(ss));
          acc.r += s.r;
          acc.g += s.g;
          acc.b += s.b;
          acc.a += s.a;
        }
      c.at(x, y) = {acc.r * inv, acc.g * inv, acc.b * inv, acc.a * inv};
    }
  return c;
}

// Pixels are paired by index, so both canvases must have the same width and height.
inline void overCanvas(Canvas& dst, const Canvas& src) {
  for (size_t i = 0; i < dst.p.size(); ++i) over(dst.p[i], src.p[i]);
}

// ---------------------------------------------------------------- 8-bit output

struct Rgb8 {
  uint8_t r, g, b;
  bool operator==(const Rgb8&) const = default;
};

struct Image {
  int w, h;
  std::vector<Rgb8> p;
  Image(int w_, int h_, Rgb8 fill) : w(w_), h(h_), p(size_t(w_) * size_t(h_), fill) {}
  Rgb8& at(int x, int y) { return p[size_t(y) * size_t(w) + size_t(x)]; }
};

inline uint8_t to8(float v, float dither = 0.0f) {
  return uint8_t(std::clamp(int(std::floor(v * 255.0f + 0.5f + dither)), 0, 255));
}

// Deterministic triangular dither so the dark gradients don't band.
inline float ditherAt(int x, int y) { return (lattice(x, y, 901) + lattice(x, y, 902)) - 1.0f; }

inline Image flatten(const Canvas& c, Col bg, bool dither) {
  Image im(c.w, c.h, {0, 0, 0});
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      const Px& s = c.at(x, y);
      // All three channels share one dither value, so the noise shifts brightness and not hue.
      float k = 1.0f - s.a, d = dither ? ditherAt(x, y) : 0.0f;
      im.at(x, y) = {to8(s.r + bg.r * k, d), to8(s.g + bg.g * k, d), to8(s.b + bg.b * k, d)};
    }
  return im;
}

// The game skips every pixel equal to the key, so faint fringes become key and
// any real pixel that happens to round onto the key is nudged off it.
inline Image keyed(const Canvas& c, Rgb8 key, float minAlpha, Rgb8 nudge) {
  Image im(c.w, c.h, key);
  Col k{key.r / 255.0f, key.g / 255.0f, key.b / 255.0f};
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      const Px& s = c.at(x, y);
      if (s.a < minAlpha) continue;
      float t = 1.0f - s.a;
      // Partly transparent pixels are blended with the key colour as their background. The nudge
      // colour must itself differ from the key.
      Rgb8 v{to8(s.r + k.r * t), to8(s.g + k.g * t), to8(s.b + k.b * t)};
      im.at(x, y) = v == key ? nudge : v;
    }
  return im;
}

inline void put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}
inline void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// Plain 24-bit BI_RGB, bottom-up, rows padded to 4 bytes: what SDL_LoadBMP reads.
inline bool writeBmp(const std::string& path, const Image& im) {
  // Rounds up to a multiple of 4: a width of 70 needs 210 bytes and gets 212.
  const uint32_t row = (uint32_t(im.w) * 3u + 3u) & ~3u;
  const uint32_t data = row * uint32_t(im.h);
  // The zero fill also supplies the row padding and the header fields that are not set below.
  std::vector<uint8_t> b(54 + data, 0);
  b[0] = 'B';
  b[1] = 'M';
  put32(b, 2, 54 + data);
  put32(b, 10, 54);
  put32(b, 14, 40);
  put32(b, 18, uint32_t(im.w));
  // A positive height declares the rows bottom-up, which is why the loop below starts with the
  // last image row.
  put32(b, 22, uint32_t(im.h));
  put16(b, 26, 1);
  put16(b, 28, 24);
  put32(b, 30, 0);
  put32(b, 34, data);
  put32(b, 38, 2835);
  put32(b, 42, 2835);
  for (int r = 0; r < im.h; ++r) {
    size_t o = 54 + size_t(r) * row;
    const int y = im.h - 1 - r;
    for (int x = 0; x < im.w; ++x) {
      const Rgb8& p = im.p[size_t(y) * size_t(im.w) + size_t(x)];
      b[o++] = p.b;
      b[o++] = p.g;
      b[o++] = p.r;
    }
  }
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  return bool(f);
}

// ---------------------------------------------------------------- geometry helpers

struct V2 {
  float x, y;
};

// Even-odd test: counts the edges crossed to the right of the point. Comparing both ends with the
// same strict test counts a shared vertex once and skips horizontal edges, which would divide by
// zero.
inline bool inPoly(const V2* p, int n, float x, float y) {
  bool in = false;
  for (int i = 0, j = n - 1; i < n; j = i++)
    if ((p[i].y > y) != (p[j].y > y) && x < (p[j].x - p[i].x) * (y - p[i].y) / (p[j].y - p[i].y) + p[i].x) in = !in;
  return in;
}

// Projects the point onto the line and clamps to the ends. a and b must differ, or the division is
// 0/0.
inline float segDist(V2 a, V2 b, float x, float y) {
  float vx = b.x - a.x, vy = b.y - a.y, wx = x - a.x, wy = y - a.y;
  float t = std::clamp((wx * vx + wy * vy) / (vx * vx + vy * vy), 0.0f, 1.0f);
  return std::hypot(wx - vx * t, wy - vy * t);
}

// Signed distance, negative inside: at the centre of a box with hw = 10, hh = 5 and r = 2 it is -3
// - 2 = -5.
inline float sdRoundRect(float x, float y, float cx, float cy, float hw, float hh, float r) {
  float qx = std::fabs(x - cx) - hw + r, qy = std::fabs(y - cy) - hh + r;
  return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
}

struct V3 {
  float x, y, z;
};
inline V3 norm3(V3 v) {
  float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return {v.x / l, v.y / l, v.z / l};
}
inline float dot3(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

struct BBox {
  // Starts inside out, so the first point merged by min and max sets all four sides; an untouched
  // box keeps x0 > x1.
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
};

inline BBox alphaBox(const Canvas& c, float minA) {
  BBox b;
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x)
      if (c.at(x, y).a >= minA) {
        // The far sides are exclusive: a lone pixel at (3, 4) gives the box 3, 4, 4, 5.
        b.x0 = std::min(b.x0, float(x));
        b.y0 = std::min(b.y0, float(y));
        b.x1 = std::max(b.x1, float(x + 1));
        b.y1 = std::max(b.y1, float(y + 1));
      }
  return b;
}

}  // namespace artgen
