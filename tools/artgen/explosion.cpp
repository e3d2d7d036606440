// The explosion sprite, 70 x 70, drawn point by point from seeded noise and sparks.
#include "pictures.h"

namespace artgen {

// Computes the colour of one point of the explosion by stacking streaks, round sparks and then the
// noisy fireball into one premultiplied Px. Each call restarts the random sequence from the same
// seed, so all sample points agree on where the sparks lie. A point that nothing covers comes back
// fully transparent.
Px explosionAt(float x, float y) {
  const float cx = 35.0f, cy = 35.0f;
  float dx = x - cx, dy = y - cy, d = std::hypot(dx, dy), th = std::atan2(dy, dx);
  Px out;

  // Sparks first so the fireball sits over their roots.
  Rng rng(0xF12E);
  // Every draw is made before the distance test; skipping draws for far points would shift the
  // sequence and tear the later sparks apart. Each streak stays in its own 30-degree sector.
  for (int i = 0; i < 12; ++i) {
    float a = (float(i) + rng.range(0.1f, 0.9f)) * (2.0f * kPi / 12.0f);
    float r0 = rng.range(21.0f, 26.0f), len = rng.range(5.0f, 8.0f);
    float w = rng.range(0.7f, 1.1f);
    V2 p0{cx + r0 * std::cos(a), cy + r0 * std::sin(a)};
    V2 p1{cx + (r0 + len) * std::cos(a), cy + (r0 + len) * std::sin(a)};
    float sd = segDist(p0, p1, x, y);
    if (sd < w + 0.8f) {
      float along = std::clamp(std::hypot(x - p0.x, y - p0.y) / len, 0.0f, 1.0f);
      float cov = std::clamp(w + 0.5f - sd, 0.0f, 1.0f) * (1.0f - 0.3f * along);
      over(out, premul(mix(Col{1.0f, 1.0f, 0.85f}, Col{1.0f, 0.62f, 0.12f}, along), cov));
    }
  }
  for (int i = 0; i < 10; ++i) {
    float a = rng.range(0.0f, 2.0f * kPi), r0 = rng.range(24.0f, 32.0f), s = rng.range(0.8f, 1.4f);
    float sd = std::hypot(x - cx - r0 * std::cos(a), y - cy - r0 * std::sin(a));
    if (sd < s + 0.5f) over(out, premul(Col{1.0f, 0.92f, 0.5f}, std::clamp(s + 0.5f - sd, 0.0f, 1.0f)));
  }

  // Fireball with a billowing, broken edge.
  float edgeNoise = fbm(8.0f + 2.2f * std::cos(th), 8.0f + 2.2f * std::sin(th), 71, 4);
  float billow = fbm(x * 0.11f, y * 0.11f, 77, 5);
  // The radius varies between about 15.9 (24 * 0.78 * 0.85) and 35.3 (24 * 1.28 * 1.15). The edge
  // noise is sampled along a circle, so it has no seam where the angle wraps.
  float edge = 24.0f * (0.78f + 0.5f * edgeNoise) * (0.85f + 0.3f * billow);
  float rn = d / edge;
  if (rn < 1.1f) {
    float heat = (1.0f - rn) * 1.25f + (billow - 0.5f) * 0.9f;
    static const std::array<Stop, 7> fire{{{-0.05f, {0.20f, 0.08f, 0.06f}},
                                           {0.12f, {0.50f, 0.08f, 0.03f}},
                                           {0.32f, {0.92f, 0.30f, 0.04f}},
                                           {0.52f, {1.0f, 0.56f, 0.10f}},
                                           {0.72f, {1.0f, 0.82f, 0.30f}},
                                           {0.92f, {1.0f, 0.97f, 0.72f}},
                                           {1.1f, {1.0f, 1.0f, 0.95f}}}};
    Col c = ramp(fire, heat);
    // Darker soot pockets in the outer billows.
    float soot = smoothstep(0.55f, 0.85f, rn) * smoothstep(0.45f, 0.7f, fbm(x * 0.2f, y * 0.2f, 79, 3));
    c = c * (1.0f - 0.55f * soot);
    // Opaque up to 0.9 of the local radius and gone at 1.1, the limit tested above.
    over(out, premul(c, smoothstep(1.1f, 0.9f, rn)));
  }
  return out;
}

}  // namespace artgen
