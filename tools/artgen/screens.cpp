// The start screen, the game-over overlay and the icon.
#include "pictures.h"

namespace artgen {

Canvas startScreen(const Font& font) {
  Canvas c = nebulaCanvas(0.55f);
  // Fade the nebula towards the edges so the lettering holds the eye.
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 600; ++x) {
      float d = std::hypot((float(x) - 300.0f) / 330.0f, (float(y) - 300.0f) / 330.0f);
      float k = 1.0f - 0.75f * smoothstep(0.35f, 1.05f, d);
      Px& p = c.at(x, y);
      p = {p.r * k, p.g * k, p.b * k, 1.0f};
    }
  {
    Image stars = starLayer(0x57A27u, 70, 0.35f, 0.95f, 6, true, 0);
    for (size_t i = 0; i < c.p.size(); ++i) {
      const Rgb8& s = stars.p[i];
      Px& p = c.p[i];
      p.r = std::max(p.r, s.r / 255.0f);
      p.g = std::max(p.g, s.g / 255.0f);
      p.b = std::max(p.b, s.b / 255.0f);
    }
  }

  ShuttlePose pose{300.0f, 172.0f, -0.2f, 2.7f, Trail::Flame, 17.0f};
  pose.cx += 12.0f;
  overCanvas(c, render(600, 600, 3, [&](float x, float y) {
               if (std::fabs(x - 290.0f) > 130.0f || std::fabs(y - 172.0f) > 70.0f) return Px{};
               return shuttleScene(pose, x, y);
             }));

  BBox box;
  Mask title = textMask(font, "Corvane", 104, 2.0f, 600, 600, 300.0f, 318.0f, box);
  Mask outline = dilate(title, 3.5f);
  paint(
      c, blur(dilate(title, 5.0f), 9.0f),
      [](int, int) {
        return Col{0.45f, 0.25f, 0.95f};
      },
      0.95f);
  paint(
      c, blur(shifted(outline, 4, 5), 2.0f),
      [](int, int) {
        return Col{0.0f, 0.0f, 0.02f};
      },
      0.8f);
  paint(c, dilate(title, 5.0f), [](int, int) { return Col{0.55f, 0.70f, 1.0f}; });
  paint(c, outline, [](int, int) { return Col{0.03f, 0.04f, 0.13f}; });
  Mask bev = bevel(title, 2.0f);
  paint(c, title, [&](int x, int y) {
    // Chrome: sky-lit top half, a hard horizon, then a deep blue that warms to violet.
    float t = std::clamp((float(y) - box.y0) / (box.y1 - box.y0), 0.0f, 1.0f);
    Col col = t < 0.52f ? mix(Col{1.0f, 1.0f, 1.0f}, Col{0.58f, 0.80f, 1.0f}, t / 0.52f)
                        : mix(Col{0.16f, 0.22f, 0.62f}, Col{0.80f, 0.55f, 1.0f}, (t - 0.52f) / 0.48f);
    float b = std::clamp(bev.at(x, y), -1.0f, 1.0f);
    col = b > 0 ? mix(col, Col{1, 1, 1}, 0.6f * b) : col * (1.0f + 0.5f * b);
    return col;
  });

  drawPrompt(c, font, "PRESS SPACE TO START", 300.0f, 462.0f, 190.0f, 28.0f, 0.55f, 0.85f);
  return c;
}

Canvas gameOverScreen(const Font& font) {
  Canvas c(600, 600);
  BBox box;
  Mask words = textMask(font, "GAME OVER", 74, 3.0f, 600, 600, 300.0f, 268.0f, box);
  Mask outline = dilate(words, 4.0f);
  // Near-black, not black: black is see-through in this picture.
  paint(c, shifted(dilate(words, 4.0f), 4, 5), [](int, int) { return Col{8 / 255.0f, 8 / 255.0f, 12 / 255.0f}; });
  paint(c, dilate(words, 5.5f), [](int, int) { return Col{0.55f, 0.12f, 0.06f}; });
  paint(c, outline, [](int, int) { return Col{0.10f, 0.03f, 0.04f}; });
  Mask bev = bevel(words, 2.0f);
  paint(c, words, [&](int x, int y) {
    float t = std::clamp((float(y) - box.y0) / (box.y1 - box.y0), 0.0f, 1.0f);
    static const std::array<Stop, 4> hot{{{0.0f, {1.0f, 0.95f, 0.55f}},
                                          {0.35f, {1.0f, 0.70f, 0.15f}},
                                          {0.7f, {0.95f, 0.30f, 0.06f}},
                                          {1.0f, {0.70f, 0.06f, 0.05f}}}};
    Col col = ramp(hot, t);
    float b = std::clamp(bev.at(x, y), -1.0f, 1.0f);
    return b > 0 ? mix(col, Col{1.0f, 1.0f, 0.9f}, 0.5f * b) : col * (1.0f + 0.45f * b);
  });
  drawPrompt(c, font, "PRESS SPACE TO PLAY AGAIN", 300.0f, 400.0f, 200.0f, 26.0f, 0.0f, 1.0f);
  return c;
}

// The application icon, drawn at SIZE pixels from one design laid out on a
// 32-unit square: shapes scale with the size, while the edge, the rim light and
// the stars keep pixel-sized detail so that no size is a blurred copy of another.
Canvas iconCanvas(int size) {
  const float k = 32.0f / float(size);                        // design units per pixel
  const float starR = 0.9f * std::sqrt(float(size) / 32.0f);  // in pixels
  const ShuttlePose pose{17.5f, 16.5f, -0.42f, 0.5f, Trail::Flame, 8.0f};
  return render(size, size, 4, [&](float px, float py) {
    const float x = px * k, y = py * k;
    const float d = sdRoundRect(x, y, 16.0f, 16.0f, 15.6f, 15.6f, 6.0f) / k;  // in pixels
    Px out;
    if (d < 0.5f) {
      float t = y / 32.0f;
      out = premul(mix(Col{0.07f, 0.10f, 0.30f}, Col{0.12f, 0.05f, 0.26f}, t), std::clamp(0.5f - d, 0.0f, 1.0f));
    }
    over(out, premul(Col{0.35f, 0.55f, 1.0f}, 0.5f * std::clamp(1.0f - std::fabs(d + 1.0f), 0.0f, 1.0f)));
    static const V2 stars[] = {{6.5f, 7.5f}, {25.5f, 6.5f}, {8.5f, 24.5f}, {26.5f, 25.5f}, {20.5f, 4.5f}};
    for (const V2& s : stars) {
      float sd = std::hypot(x - s.x, y - s.y) / k;
      if (sd < starR) over(out, premul(Col{1, 1, 1}, 0.9f));
    }
    if (d < 0.0f) over(out, shuttleScene(pose, x, y));
    return out;
  });
}

}  // namespace artgen
