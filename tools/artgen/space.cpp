// The backdrop and the star layers: a tiling nebula and seeded stars that wrap every 600 px.
#include "pictures.h"

namespace artgen {

// A tiling violet-blue nebula; everything wraps every 600 px so the game can scroll it.
Col nebulaAt(float px, float py) {
  const int P = 4;
  float x = px / 600.0f * float(P), y = py / 600.0f * float(P);
  float qx = fbm(x + 1.7f, y + 9.2f, 11, 4, P);
  float qy = fbm(x + 8.3f, y + 2.8f, 12, 4, P);
  float n = fbm(x + 2.4f * qx, y + 2.4f * qy, 13, 6, P);
  float clouds = smoothstep(0.36f, 0.74f, n);
  float hue = smoothstep(0.3f, 0.7f, fbm(x + 0.8f * qy, y, 14, 3, P));
  // Dust lanes: broad, soft ridges of a warped low-octave noise, darkening the clouds.
  float dust = fbm(1.5f * x + 1.2f * qy, 1.5f * y + 1.2f * qx, 15, 3, P + P / 2);
  float lane = std::pow(1.0f - std::fabs(2.0f * dust - 1.0f), 3.0f);
  // Wisps: gentle ridges that only show inside the clouds.
  float wisp =
      std::pow(1.0f - std::fabs(2.0f * fbm(2.0f * x + 1.5f * qx, 2.0f * y + 1.5f * qy, 16, 4, 2 * P) - 1.0f), 4.0f);
  float haze = fbm(x, y, 17, 3, P);
  float core = smoothstep(0.62f, 0.9f, n);

  const Col deep{0.010f, 0.013f, 0.045f};
  const Col blue{0.05f, 0.10f, 0.30f};
  const Col violet{0.24f, 0.08f, 0.33f};
  const Col bright{0.40f, 0.30f, 0.66f};
  const Col pink{0.40f, 0.16f, 0.45f};
  Col cloud = mix(blue, violet, hue);
  Col c = deep + Col{0.02f, 0.02f, 0.06f} * haze + cloud * (clouds * 0.9f) + bright * (wisp * clouds * 0.24f) +
          mix(Col{0.12f, 0.20f, 0.45f}, pink, hue) * (core * 0.3f);
  c = c * (1.0f - 0.6f * lane * smoothstep(0.05f, 0.5f, clouds));
  return c;
}

struct Star {
  int x, y;
  float b;
  Col tint;
  int glow;  // 0 = single pixel, 1 = soft 3x3, 2 = 3x3 plus faint cross tips
};

// Places stars apart from each other and away from the bottom-left key pixel
// (including wrap-around, since the layers tile).
std::vector<Star> scatterStars(uint64_t seed, int count, float bMin, float bMax, int glowEvery, bool tints) {
  Rng rng(seed);
  std::vector<Star> out;
  while (int(out.size()) < count) {
    Star s{rng.irange(0, 599), rng.irange(0, 599), rng.range(bMin, bMax), {1, 1, 1}, 0};
    bool nearCorner = (s.x <= 3 || s.x >= 596) && (s.y >= 595 || s.y <= 3);
    bool crowded = false;
    for (const Star& o : out) {
      int dx = std::abs(o.x - s.x), dy = std::abs(o.y - s.y);
      dx = std::min(dx, 600 - dx);
      dy = std::min(dy, 600 - dy);
      if (dx * dx + dy * dy < 14 * 14) crowded = true;
    }
    if (nearCorner || crowded) continue;
    if (tints) {
      float k = rng.uni();
      if (k < 0.35f) s.tint = {0.78f, 0.87f, 1.0f};
      else if (k < 0.6f) s.tint = {1.0f, 0.93f, 0.74f};
    }
    if (glowEvery > 0 && rng.irange(0, glowEvery - 1) == 0) s.glow = rng.uni() < 0.3f ? 2 : 1;
    out.push_back(s);
  }
  return out;
}

void plotStar(Image& im, const Star& s, int minGlow) {
  auto put = [&](int dx, int dy, float v) {
    int x = ((s.x + dx) % 600 + 600) % 600, y = ((s.y + dy) % 600 + 600) % 600;
    Rgb8& p = im.at(x, y);
    auto ch = [&](float t, uint8_t old) {
      return std::max(old, uint8_t(std::clamp(int(v * t * 255.0f + 0.5f), minGlow, 255)));
    };
    p = {ch(s.tint.r, p.r), ch(s.tint.g, p.g), ch(s.tint.b, p.b)};
  };
  put(0, 0, s.b);
  if (s.glow >= 1) {
    for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) put(dx, dy, s.b * 0.36f);
    for (auto [dx, dy] : {std::pair{1, 1}, {-1, 1}, {1, -1}, {-1, -1}}) put(dx, dy, s.b * 0.14f);
  }
  if (s.glow >= 2)
    for (auto [dx, dy] : {std::pair{2, 0}, {-2, 0}, {0, 2}, {0, -2}}) put(dx, dy, s.b * 0.10f);
}

Image starLayer(uint64_t seed, int count, float bMin, float bMax, int glowEvery, bool tints, int minGlow) {
  Image im(600, 600, {0, 0, 0});
  for (const Star& s : scatterStars(seed, count, bMin, bMax, glowEvery, tints)) plotStar(im, s, minGlow);
  return im;
}

Canvas nebulaCanvas(float gain) {
  Canvas c(600, 600);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 600; ++x) c.at(x, y) = premul(nebulaAt(float(x), float(y)) * gain, 1.0f);
  return c;
}

Image backdrop() {
  Image im = flatten(nebulaCanvas(1.0f), {}, true);
  // A sprinkle of faint distant stars baked in; the bright ones live in the scrolling layers.
  Rng rng(0xBAC4D12u);
  for (int i = 0; i < 90; ++i) {
    int x = rng.irange(0, 599), y = rng.irange(0, 599);
    float b = rng.range(0.22f, 0.5f);
    Rgb8& p = im.at(x, y);
    auto lift = [&](uint8_t v, float t) { return std::max(v, uint8_t(std::clamp(int(b * t * 255.0f), 0, 255))); };
    p = {lift(p.r, 0.92f), lift(p.g, 0.95f), lift(p.b, 1.0f)};
  }
  return im;
}

}  // namespace artgen
