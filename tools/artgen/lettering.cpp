// Lettering: glyph masks from FreeType, grown, blurred and bevelled.
#include "pictures.h"

namespace artgen {

// Renders a line of text with its ink box centred on (cx, cy); box receives the ink bounds.
Mask textMask(const Font& font, const std::string& s, int px, float tracking, int W, int H, float cx, float cy,
              BBox& box) {
  struct Glyph {
    int x, y, w, h;
    std::vector<uint8_t> bits;
  };
  std::vector<Glyph> glyphs;
  FT_Set_Pixel_Sizes(font.face, 0, FT_UInt(px));
  // The pen counts in 1/64 pixel, as FreeType's advances and kerning do, while tracking is in
  // pixels: 1.5 adds 96 units.
  long pen = 0;
  FT_UInt prev = 0;
  for (unsigned char ch : s) {
    FT_UInt gi = FT_Get_Char_Index(font.face, ch);
    if (prev && gi && FT_HAS_KERNING(font.face)) {
      FT_Vector k;
      FT_Get_Kerning(font.face, prev, gi, FT_KERNING_DEFAULT, &k);
      pen += k.x;
    }
    // Both calls return nonzero on failure; such a glyph is left out and the pen does not move.
    if (FT_Load_Glyph(font.face, gi, FT_LOAD_DEFAULT) || FT_Render_Glyph(font.face->glyph, FT_RENDER_MODE_NORMAL))
      continue;
    FT_GlyphSlot g = font.face->glyph;
    // bitmap_top counts upward from the baseline but rows here grow downward, hence the minus
    // sign.
    Glyph gl{int(pen >> 6) + g->bitmap_left, -g->bitmap_top, int(g->bitmap.width), int(g->bitmap.rows), {}};
    // The next load overwrites the glyph slot, so the pixels are copied out. Source rows are pitch
    // bytes apart, which can differ from the width.
    for (int r = 0; r < gl.h; ++r)
      for (int c = 0; c < gl.w; ++c) gl.bits.push_back(g->bitmap.buffer[r * g->bitmap.pitch + c]);
    glyphs.push_back(std::move(gl));
    pen += g->advance.x + long(tracking * 64.0f);
    prev = gi;
  }
  BBox ink;
  for (const Glyph& g : glyphs)
    for (int r = 0; r < g.h; ++r)
      for (int c = 0; c < g.w; ++c)
        if (g.bits[size_t(r * g.w + c)]) {
          ink.x0 = std::min(ink.x0, float(g.x + c));
          ink.x1 = std::max(ink.x1, float(g.x + c + 1));
          ink.y0 = std::min(ink.y0, float(g.y + r));
          ink.y1 = std::max(ink.y1, float(g.y + r + 1));
        }
  // Centres the visible ink, not the advance widths. Text without ink leaves the box inside out;
  // its ends cancel, and the offset is just the centre.
  int ox = int(std::lround(cx - 0.5f * (ink.x0 + ink.x1))), oy = int(std::lround(cy - 0.5f * (ink.y0 + ink.y1)));
  Mask m(W, H);
  for (const Glyph& g : glyphs)
    for (int r = 0; r < g.h; ++r)
      for (int c = 0; c < g.w; ++c) {
        int x = g.x + c + ox, y = g.y + r + oy;
        // Taking the maximum keeps overlapping glyphs from adding up. Pixels outside the mask are
        // dropped, yet the returned box is not clipped.
        if (x >= 0 && y >= 0 && x < W && y < H) m.at(x, y) = std::max(m.at(x, y), g.bits[size_t(r * g.w + c)] / 255.0f);
      }
  box = {ink.x0 + float(ox), ink.y0 + float(oy), ink.x1 + float(ox), ink.y1 + float(oy)};
  return m;
}

// Grows a mask by a disc of radius r with a soft rim: the outline shape.
Mask dilate(const Mask& m, float r) {
  int R = int(std::ceil(r + 1.0f));
  struct Off {
    int dx, dy;
    float w;
  };
  std::vector<Off> offs;
  for (int dy = -R; dy <= R; ++dy)
    for (int dx = -R; dx <= R; ++dx) {
      // Full weight up to r - 0.5, falling to zero at r + 0.5: with r = 2, an offset at distance 2
      // weighs 0.5.
      float w = std::clamp(r + 0.5f - std::hypot(float(dx), float(dy)), 0.0f, 1.0f);
      if (w > 0) offs.push_back({dx, dy, w});
    }
  Mask out(m.w, m.h);
  for (int y = 0; y < m.h; ++y)
    for (int x = 0; x < m.w; ++x) {
      float best = 0;
      for (const Off& o : offs) best = std::max(best, m.get(x + o.dx, y + o.dy) * o.w);
      out.at(x, y) = best;
    }
  return out;
}

// A Gaussian splits into a horizontal and a vertical pass, so sigma = 3 costs 2 * 19 reads per
// pixel instead of 361. sigma must be above zero.
Mask blur(const Mask& m, float sigma) {
  int R = int(std::ceil(sigma * 3.0f));
  std::vector<float> k(size_t(2 * R + 1));
  float sum = 0;
  for (int i = -R; i <= R; ++i) sum += k[size_t(i + R)] = std::exp(-float(i * i) / (2.0f * sigma * sigma));
  // Scaling the weights to a sum of 1 keeps flat areas at their value although the tail is cut at
  // three sigma.
  for (float& v : k) v /= sum;
  Mask tmp(m.w, m.h), out(m.w, m.h);
  for (int y = 0; y < m.h; ++y)
    for (int x = 0; x < m.w; ++x) {
      float s = 0;
      for (int i = -R; i <= R; ++i) s += m.get(x + i, y) * k[size_t(i + R)];
      tmp.at(x, y) = s;
    }
  for (int y = 0; y < m.h; ++y)
    for (int x = 0; x < m.w; ++x) {
      float s = 0;
      for (int i = -R; i <= R; ++i) s += tmp.get(x, y + i) * k[size_t(i + R)];
      out.at(x, y) = s;
    }
  return out;
}

// Positive dx and dy move the shape right and down, because each pixel reads from the opposite
// side.
Mask shifted(const Mask& m, int dx, int dy) {
  Mask out(m.w, m.h);
  for (int y = 0; y < m.h; ++y)
    for (int x = 0; x < m.w; ++x) out.at(x, y) = m.get(x - dx, y - dy);
  return out;
}

// Soft emboss from the shape's own slope: edges facing the upper-left light brighten.
Mask bevel(const Mask& m, float sigma) {
  Mask b = blur(m, sigma), out(m.w, m.h);
  for (int y = 0; y < m.h; ++y)
    for (int x = 0; x < m.w; ++x) {
      float gx = b.get(x + 1, y) - b.get(x - 1, y), gy = b.get(x, y + 1) - b.get(x, y - 1);
      // The result is signed: edges facing the lower right come out negative, so callers can't
      // treat it as plain coverage.
      out.at(x, y) = (gx * 0.6f + gy * 0.8f) * 2.0f;  // positive where the surface tilts to the light
    }
  return out;
}

// A glowing rounded frame with a line of text: the "press space" prompt.
void drawPrompt(Canvas& c, const Font& font, const std::string& text, float cx, float cy, float hw, float hh,
                float glowStrength, float fillAlpha) {
  const float radius = hh * 0.9f;
  Canvas frame = render(c.w, c.h, 1, [&](float x, float y) {
    int ix = int(x), iy = int(y);
    // Skips points more than 40 pixels outside the frame, where the glow has faded to about
    // exp(-40 / 6) = 0.001.
    if (std::fabs(float(ix) - cx) > hw + 40 || std::fabs(float(iy) - cy) > hh + 40) return Px{};
    Px out;
    float d = sdRoundRect(x, y, cx, cy, hw, hh, radius);
    if (d > 0.0f) out = premul(Col{0.30f, 0.55f, 1.0f}, glowStrength * std::exp(-d / 6.0f));
    if (d <= 0.5f) {
      float k = (y - (cy - hh)) / (2.0f * hh);
      over(out, premul(mix(Col{0.05f, 0.08f, 0.20f}, Col{0.03f, 0.03f, 0.10f}, k),
                       fillAlpha * std::clamp(0.5f - d, 0.0f, 1.0f)));
    }
    float t = (y - (cy - hh)) / (2.0f * hh);
    Col line = mix(Col{0.62f, 0.88f, 1.0f}, Col{0.62f, 0.46f, 1.0f}, std::clamp(t, 0.0f, 1.0f));
    over(out, premul(line, std::clamp(2.0f - std::fabs(d + 1.8f), 0.0f, 1.0f)));
    over(out, premul(line, 0.45f * std::clamp(1.0f - std::fabs(d + 6.0f), 0.0f, 1.0f)));
    return out;
  });
  // The frame must go down before the text, or its fill would cover the letters.
  overCanvas(c, frame);
  BBox box;
  Mask m = textMask(font, text, int(hh * 0.78f), 1.5f, c.w, c.h, cx, cy, box);
  // The text is built from back to front: a dark copy offset by 2 pixels, a wide blue halo, then
  // the sharp letters.
  paint(
      c, blur(shifted(m, 2, 2), 1.0f),
      [](int, int) {
        return Col{0.0f, 0.0f, 0.02f};
      },
      0.9f);
  paint(
      c, blur(m, 3.0f),
      [](int, int) {
        return Col{0.35f, 0.6f, 1.0f};
      },
      0.5f);
  paint(c, m, [&](int, int y) {
    // Runs the gradient over the ink box that textMask filled in: for ink from 10 to 30, row 20
    // gets t = 0.5.
    float t = std::clamp((float(y) - box.y0) / (box.y1 - box.y0), 0.0f, 1.0f);
    return mix(Col{1.0f, 1.0f, 1.0f}, Col{0.78f, 0.86f, 1.0f}, t);
  });
}

}  // namespace artgen
