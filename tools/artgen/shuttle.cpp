// The shuttle: its hull, flame and smoke, lit from the upper left, posed as a sprite.
#include "pictures.h"

namespace artgen {

// Side view, nose to +x, y down, one unit = one pixel at scale 1 (about 47 units long).
// A slight view from above lets the near delta wing show below the fuselage.
float fuselageTop(float x) {
  if (x <= 7.0f) return -4.6f;
  float t = std::min((x - 7.0f) / 16.0f, 1.0f);
  return 1.0f - 5.6f * std::pow(1.0f - std::pow(t, 1.8f), 1.0f / 1.6f);
}
float fuselageBottom(float x) {
  if (x <= 12.0f) return 4.2f;
  float t = std::min((x - 12.0f) / 11.0f, 1.0f);
  return 1.0f + 3.2f * std::sqrt(std::max(0.0f, 1.0f - t * t));
}

struct ShuttleLook {
  V3 light;  // in the shuttle's own frame
};

// Cylinder-like shading for a white hull; cool shadows keep the white from going muddy.
Col hullShade(Col base, V3 n, V3 light) {
  float d = std::max(0.0f, dot3(n, light));
  float shine = std::pow(std::max(0.0f, dot3(n, norm3({light.x, light.y, light.z + 1.0f}))), 18.0f);
  Col shadow = base * Col{0.42f, 0.46f, 0.60f};
  return mix(shadow, base, std::min(1.0f, 0.15f + 0.95f * d)) + grey(0.18f * shine);
}

// Returns premultiplied colour of the orbiter at a point, or transparent.
Px shuttleAt(float x, float y, const ShuttleLook& look) {
  const V3 L = look.light;
  const Col white{0.95f, 0.95f, 0.97f};
  const Col tile{0.13f, 0.13f, 0.15f};

  // Painted back to front: each later part simply covers the earlier ones.
  bool hit = false;
  Col c;

  // Main engine bells, the top one first so the lower pair overlaps it.
  for (float ey : {-2.2f, 1.8f}) {
    float t = (-19.2f - x) / 4.6f;
    if (t >= 0.0f && t <= 1.0f) {
      float hh = 1.3f + 1.1f * t;
      float v = (y - ey) / hh;
      if (std::fabs(v) <= 1.0f) {
        V3 n = norm3({-0.3f, v, std::sqrt(std::max(0.0f, 1.0f - v * v))});
        float d = std::max(0.0f, dot3(n, L));
        c = mix(Col{0.18f, 0.18f, 0.21f}, Col{0.70f, 0.70f, 0.74f}, d);
        if (t > 0.86f) c = c * 0.55f;
        hit = true;
      }
    }
  }
  // Body flap under the engines.
  if (x >= -22.4f && x <= -18.0f && y >= 3.0f && y <= 4.7f) {
    c = mix(Col{0.10f, 0.10f, 0.12f}, Col{0.30f, 0.30f, 0.33f}, (4.7f - y) / 1.7f);
    hit = true;
  }

  // Near delta wing, seen a little from above.
  static const V2 wing[] = {{9.5f, 3.2f},    {1.5f, 5.0f},   {-12.5f, 10.8f},
                            {-17.0f, 10.8f}, {-19.3f, 4.6f}, {-19.3f, 3.0f}};
  if (inPoly(wing, 6, x, y)) {
    float k = std::clamp((y - 4.0f) / 7.0f, 0.0f, 1.0f);
    c = mix(Col{0.93f, 0.93f, 0.96f}, Col{0.66f, 0.68f, 0.76f}, k) * (0.9f + 0.1f * std::max(0.0f, -L.y));
    float edge = std::min(segDist(wing[0], wing[1], x, y), segDist(wing[1], wing[2], x, y));
    if (edge < 0.95f) c = Col{0.16f, 0.16f, 0.18f};
    else if (segDist(wing[2], wing[3], x, y) < 0.6f) c = Col{0.22f, 0.22f, 0.25f};
    else if (segDist({-15.3f, 10.8f}, {-17.4f, 4.6f}, x, y) < 0.22f) c = c * 0.78f;
    hit = true;
  }

  // Tail fin with its rudder hinge line.
  static const V2 fin[] = {{-7.0f, -4.4f}, {-15.2f, -15.2f}, {-18.6f, -15.2f}, {-19.6f, -4.4f}};
  if (inPoly(fin, 4, x, y)) {
    float k = std::clamp((x + 19.6f) / 12.0f, 0.0f, 1.0f);
    c = mix(white * 0.80f, white, k * 0.6f + 0.4f * std::max(0.0f, -L.x));
    if (segDist(fin[0], fin[1], x, y) < 0.45f) c = Col{0.55f, 0.56f, 0.60f};
    if (segDist({-16.9f, -15.2f}, {-18.0f, -5.2f}, x, y) < 0.2f) c = c * 0.8f;
    hit = true;
  }

  // Orbital manoeuvring pod on the rear shoulder.
  {
    float u = (x + 14.0f) / 6.0f, v = (y + 4.6f) / 2.0f;
    if (u * u + v * v <= 1.0f && v <= 0.2f) {
      V3 n = norm3({u * 0.6f, v, std::sqrt(std::max(0.0f, 1.0f - v * v))});
      c = hullShade(white * 0.94f, n, L);
      hit = true;
    }
  }

  // Fuselage.
  float yt = fuselageTop(x), yb = fuselageBottom(x);
  if (x >= -19.5f && x <= 23.0f && y >= yt && y <= yb) {
    float mid = 0.5f * (yt + yb), half = std::max(0.5f * (yb - yt), 0.01f);
    float v = std::clamp((y - mid) / half, -1.0f, 1.0f);
    float nose = x > 9.0f ? std::pow((x - 9.0f) / 14.0f, 2.0f) * 1.3f : 0.0f;
    V3 n = norm3({nose, v, std::sqrt(1.0f - v * v)});
    // The black heat tiles run under the belly and sweep up over the nose cap.
    float chin = yb - 1.7f + (mid + 0.4f - (yb - 1.7f)) * smoothstep(11.0f, 21.0f, x);
    bool dark = y > chin || x > 20.6f;
    c = hullShade(dark ? tile : white, n, L);
    if (!dark && x > -12.5f && x < 9.0f && std::fabs(y + 3.3f) < 0.18f) c = c * 0.84f;  // payload bay seam
    if (!dark && std::hypot(x - 8.0f, y + 0.3f) < 0.75f) c = c * 0.8f;                  // side hatch
    // Cockpit windows, split by thin frames.
    if (x > 13.6f && x < 18.4f && y > yt + 0.55f && y < yt + 2.1f && std::fabs(x - 15.2f) > 0.2f &&
        std::fabs(x - 16.8f) > 0.2f) {
      c = y < yt + 1.05f ? Col{0.34f, 0.44f, 0.62f} : Col{0.05f, 0.07f, 0.14f};
    }
    hit = true;
  }
  return hit ? premul(c, 1.0f) : Px{};
}

// Exhaust plume behind the engines, pointing to -x in the shuttle frame.
Px flameAt(float x, float y, float length, uint32_t seed) {
  float t = (-23.2f - x) / length;
  if (t < -0.08f || t > 1.0f) return {};
  t = std::max(t, 0.0f);
  float flicker = 0.85f + 0.3f * vnoise(t * 6.0f, y * 0.4f, seed);
  float w = 3.1f * std::pow(1.0f - t, 0.8f) * (1.0f + 0.5f * std::sin(kPi * t)) * flicker;
  float q = std::fabs(y - 0.2f) / std::max(w, 0.01f);
  if (q >= 1.0f) return {};
  float heat = (1.0f - q * q) * (1.0f - 0.85f * t) + 0.15f * (vnoise(t * 9.0f, y * 0.7f, seed + 3) - 0.5f);
  static const std::array<Stop, 5> fire{{{0.0f, {0.55f, 0.06f, 0.02f}},
                                         {0.3f, {0.98f, 0.38f, 0.04f}},
                                         {0.55f, {1.0f, 0.66f, 0.12f}},
                                         {0.78f, {1.0f, 0.90f, 0.45f}},
                                         {0.95f, {1.0f, 1.0f, 0.92f}}}};
  float a = smoothstep(1.0f, 0.55f, q) * (1.0f - std::pow(t, 2.2f));
  return premul(ramp(fire, heat), a);
}

// Grey smoke puffs trailing behind, oldest (largest, faintest) last in the list.
Px smokeAt(float x, float y, V3 L) {
  Px out;
  for (int i = 3; i >= 0; --i) {
    const auto fi = float(i);
    float cx = -24.8f - fi * 3.1f - fi * fi * 0.1f;
    float cy = 0.5f + 0.8f * std::sin(fi * 1.9f);
    float r = 2.4f + fi * 0.8f;
    float dx = (x - cx) / r, dy = (y - cy) / r;
    float u = std::sqrt(dx * dx + dy * dy) + 0.28f * (vnoise(x * 0.55f, y * 0.55f, 500 + uint32_t(i)) - 0.5f);
    if (u >= 1.0f) continue;
    V3 n = norm3({dx, dy, std::sqrt(std::max(0.02f, 1.0f - u * u))});
    float g = 0.50f + 0.42f * std::max(0.0f, dot3(n, L));
    float a = smoothstep(1.0f, 0.7f, u) * (0.92f - fi * 0.16f);
    over(out, premul(Col{g, g, g * 1.04f}, a));
  }
  return out;
}

// Screen-space light from the upper left, turned into the shuttle's frame.
V3 localLight(float angle) {
  V3 s = norm3({-0.35f, -0.85f, 0.55f});
  float c = std::cos(angle), si = std::sin(angle);
  return {s.x * c + s.y * si, -s.x * si + s.y * c, s.z};
}

Px shuttleScene(const ShuttlePose& p, float px, float py) {
  float dx = px - p.cx, dy = py - p.cy;
  float c = std::cos(p.angle), s = std::sin(p.angle);
  float x = (dx * c + dy * s) / p.scale, y = (-dx * s + dy * c) / p.scale;
  ShuttleLook look{localLight(p.angle)};
  Px out;
  if (p.trail == Trail::Flame) out = flameAt(x, y, p.flameLength, 42);
  if (p.trail == Trail::Smoke) out = smokeAt(x, y, look.light);
  Px body = shuttleAt(x, y, look);
  over(out, body);
  return out;
}

// Draws a pose centred in the top-left 49x49 of a 50x50 sprite (the game shows only that part).
Canvas shuttleSprite(ShuttlePose pose) {
  pose.cx = 60;
  pose.cy = 60;
  Canvas probe = render(120, 120, 2, [&](float x, float y) { return shuttleScene(pose, x, y); });
  BBox b = alphaBox(probe, 0.02f);
  if (b.x1 - b.x0 > 49.0f || b.y1 - b.y0 > 49.0f)
    std::fprintf(stderr, "artgen: warning: sprite is %.0fx%.0f, larger than 49x49\n", b.x1 - b.x0, b.y1 - b.y0);
  pose.cx = 60.0f - 0.5f * (b.x0 + b.x1) + 24.5f;
  pose.cy = 60.0f - 0.5f * (b.y0 + b.y1) + 24.5f;
  return render(50, 50, 4, [&](float x, float y) { return shuttleScene(pose, x, y); });
}

}  // namespace artgen
