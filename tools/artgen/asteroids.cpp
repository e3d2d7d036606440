// The asteroid column: lumpy cratered rocks stacked to the obstacle's height.
#include "pictures.h"

namespace artgen {

struct Crater {
  float x, y, r, depth;
};

struct Rock {
  float cx = 0, cy = 0, R = 1, rot = 0, z = 0;
  std::array<float, 5> amp{}, phase{};
  uint32_t seed = 0;
  Col albedo;
  std::vector<Crater> craters;

  float radiusAt(float th) const {
    float r = 1.0f;
    for (int k = 0; k < 5; ++k) r += amp[size_t(k)] * std::cos(float(k + 2) * th + phase[size_t(k)]);
    r += 0.07f * (vnoise(10.0f + 2.6f * std::cos(th), 10.0f + 2.6f * std::sin(th), seed + 7) - 0.5f);
    return R * r;
  }
  // Normalised distance from the centre: below 1 is inside the rock.
  float u(float x, float y) const {
    float dx = x - cx, dy = y - cy;
    return std::hypot(dx, dy) / radiusAt(std::atan2(dy, dx));
  }
  V2 local(float x, float y) const {
    float dx = x - cx, dy = y - cy, c = std::cos(rot), s = std::sin(rot);
    return {dx * c - dy * s, dx * s + dy * c};
  }
  float height(float x, float y) const {
    float uu = u(x, y);
    if (uu >= 1.0f) return 0.0f;
    float dome = std::sqrt(1.0f - uu * uu);
    float h = R * dome * 0.85f;
    V2 l = local(x, y);
    h += R * 0.16f * (fbm(l.x * 0.075f + 50.0f, l.y * 0.075f + 50.0f, seed, 4) - 0.5f) * std::sqrt(dome);
    for (const Crater& c : craters) {
      float d = std::hypot(l.x - c.x, l.y - c.y) / c.r;
      if (d < 1.0f) h -= c.depth * (1.0f - d * d);
      if (d < 1.6f) h += c.depth * 0.5f * std::exp(-((d - 1.0f) * (d - 1.0f)) / 0.05f);
    }
    return h;
  }
  // Bounds of the outline relative to the centre.
  BBox extents() const {
    BBox b;
    for (int i = 0; i < 720; ++i) {
      float th = float(i) * (2.0f * kPi / 720.0f), r = radiusAt(th);
      float x = r * std::cos(th), y = r * std::sin(th);
      b.x0 = std::min(b.x0, x);
      b.x1 = std::max(b.x1, x);
      b.y0 = std::min(b.y0, y);
      b.y1 = std::max(b.y1, y);
    }
    return b;
  }
};

Rock makeRock(Rng& rng, float R, float lumpiness) {
  Rock r;
  r.R = R;
  r.rot = rng.range(0.0f, 2.0f * kPi);
  r.seed = uint32_t(rng.next() & 0xFFFFu) + 1000u;
  for (int k = 0; k < 5; ++k) {
    r.amp[size_t(k)] = rng.range(0.0f, lumpiness) / float(k + 1);
    r.phase[size_t(k)] = rng.range(0.0f, 2.0f * kPi);
  }
  static const Col tones[] = {{0.55f, 0.54f, 0.57f},
                              {0.44f, 0.43f, 0.47f},
                              {0.52f, 0.42f, 0.64f},
                              {0.47f, 0.42f, 0.55f},
                              {0.58f, 0.52f, 0.66f}};
  r.albedo = tones[rng.irange(0, 4)];
  int n = rng.irange(1, 1 + int(R / 14.0f));
  for (int i = 0; i < n; ++i) {
    float a = rng.range(0.0f, 2.0f * kPi), d = rng.range(0.0f, 0.62f) * R;
    float cr = rng.range(0.09f, 0.24f) * R;
    r.craters.push_back({d * std::cos(a), d * std::sin(a), cr, cr * rng.range(0.14f, 0.26f)});
  }
  return r;
}

// Scales a rock so its outline stays inside the column, then fills most of it.
void fitWidth(Rock& r, float lo, float hi, float fill) {
  BBox e = r.extents();
  float k = std::min((hi - r.cx) / e.x1, (r.cx - lo) / -e.x0) * fill;
  r.R *= k;
  for (Crater& c : r.craters) c = {c.x * k, c.y * k, c.r * k, c.depth * k};
}

std::vector<Rock> makeColumn() {
  Rng rng(0xA57E401Du);
  std::vector<Rock> rocks;
  // A spine of big boulders, each spanning nearly the whole column.
  float prevBottom = 0.0f;
  for (int i = 0; prevBottom < 640.0f; ++i) {
    Rock r = makeRock(rng, 40.0f, 0.24f);
    r.cx = 50.0f + (i % 2 ? 1.0f : -1.0f) * rng.range(0.5f, 3.0f);
    fitWidth(r, 1.5f, 98.5f, rng.range(0.95f, 1.0f));
    BBox e = r.extents();
    r.cy = i == 0 ? -e.y0 : prevBottom - e.y0 - rng.range(14.0f, 22.0f);
    r.z = 1.0f + rng.range(0.0f, 0.5f);
    prevBottom = r.cy + e.y1;
    rocks.push_back(r);
  }
  // Squeeze the spine so the top rock touches row 0 and the bottom one row 599:
  // both ends of the column are visible edges in the game.
  float first = rocks.front().cy, last = rocks.back().cy;
  float lastBottom = rocks.back().extents().y1;
  float k = (599.6f - lastBottom - first) / (last - first);
  for (Rock& r : rocks) r.cy = first + (r.cy - first) * k;

  // Smaller rocks tucked into the notches between boulders, some in front, some behind.
  size_t spine = rocks.size();
  for (size_t i = 0; i + 1 < spine; ++i) {
    float y = 0.5f * (rocks[i].cy + rocks[i + 1].cy);
    for (int side = 0; side < 2; ++side) {
      if (rng.uni() < 0.25f) continue;
      Rock r = makeRock(rng, rng.range(11.0f, 17.0f), 0.22f);
      r.cx = side ? rng.range(80.0f, 86.0f) : rng.range(14.0f, 20.0f);
      r.cy = y + rng.range(-6.0f, 6.0f);
      fitWidth(r, 1.5f, 98.5f, 1.0f);
      r.R = std::min(r.R, 17.0f);
      r.z = rng.uni() < 0.55f ? 2.0f : 0.5f;
      rocks.push_back(r);
    }
  }
  return rocks;
}

Px rockAt(const std::vector<Rock>& rocks, float x, float y) {
  const Rock* hit = nullptr;
  for (const Rock& r : rocks) {
    if (std::fabs(y - r.cy) > r.R * 1.7f || std::fabs(x - r.cx) > r.R * 1.7f) continue;
    if (r.u(x, y) < 1.0f && (!hit || r.z > hit->z)) hit = &r;
  }
  if (!hit) return {};
  const Rock& r = *hit;
  const float e = 0.3f;
  float hx = (r.height(x + e, y) - r.height(x - e, y)) / (2.0f * e);
  float hy = (r.height(x, y + e) - r.height(x, y - e)) / (2.0f * e);
  V3 n = norm3({-hx, -hy, 1.0f});
  const V3 L = norm3({-0.55f, -0.7f, 0.6f});
  float ndl = dot3(n, L);
  float wrap = std::max(0.0f, (ndl + 0.2f) / 1.2f);

  V2 l = r.local(x, y);
  float mottle = fbm(l.x * 0.11f + 7.0f, l.y * 0.11f + 3.0f, r.seed + 99, 4);
  float speck = vnoise(l.x * 0.7f, l.y * 0.7f, r.seed + 5) > 0.86f ? 0.8f : 1.0f;
  float floor = 1.0f;
  for (const Crater& c : r.craters)
    if (std::hypot(l.x - c.x, l.y - c.y) < c.r * 0.8f) floor = 0.82f;
  Col base = r.albedo * ((0.72f + 0.56f * mottle) * speck * floor);

  Col c = base * (0.10f + 1.05f * wrap);
  // Cool violet rim from behind-right separates the rocks from each other and the sky.
  float limb = smoothstep(0.55f, 1.0f, r.u(x, y));
  float rim = std::pow(std::max(0.0f, dot3(n, norm3({0.7f, 0.55f, 0.2f}))), 2.0f) * limb;
  c = c + Col{0.36f, 0.28f, 0.68f} * (rim * 0.7f);
  float shine = std::pow(std::max(0.0f, dot3(n, norm3({L.x, L.y, L.z + 1.0f}))), 22.0f);
  c = c + grey(0.16f * shine);

  // Shadow cast by any rock nearer the viewer, offset away from the light.
  float shade = 1.0f;
  for (const Rock& o : rocks) {
    if (o.z <= r.z || std::fabs(y - o.cy) > o.R * 2.0f + 8.0f) continue;
    float s = smoothstep(1.12f, 0.92f, o.u(x + 0.62f * 8.0f, y + 0.78f * 8.0f));
    shade = std::min(shade, 1.0f - 0.55f * s);
  }
  return premul(c * shade, 1.0f);
}

Canvas obstacleCanvas() {
  std::vector<Rock> rocks = makeColumn();
  return render(100, 600, 4, [&](float x, float y) { return rockAt(rocks, x, y); });
}

}  // namespace artgen
