// Lettering for the screens: text as soft masks from a TrueType face, and the
// operations that turn a mask into glowing, bevelled type.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include "common.h"

namespace artgen {

struct Mask {
  int w, h;
  std::vector<float> a;
  Mask(int w_, int h_) : w(w_), h(h_), a(size_t(w_) * size_t(h_), 0.0f) {}
  float& at(int x, int y) { return a[size_t(y) * size_t(w) + size_t(x)]; }
  float get(int x, int y) const {
    if (x < 0 || y < 0 || x >= w || y >= h) return 0.0f;
    return a[size_t(y) * size_t(w) + size_t(x)];
  }
};

struct Font {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  bool open(const std::string& path) {
    return FT_Init_FreeType(&lib) == 0 && FT_New_Face(lib, path.c_str(), 0, &face) == 0;
  }
  ~Font() {
    if (face) FT_Done_Face(face);
    if (lib) FT_Done_FreeType(lib);
  }
};

// Renders a line of text with its ink box centred on (cx, cy); box receives the ink bounds.
Mask textMask(const Font& font, const std::string& s, int px, float tracking, int W, int H, float cx, float cy,
              BBox& box);
Mask dilate(const Mask& m, float r);
Mask blur(const Mask& m, float sigma);
Mask shifted(const Mask& m, int dx, int dy);
Mask bevel(const Mask& m, float sigma);
void drawPrompt(Canvas& c, const Font& font, const std::string& text, float cx, float cy, float hw, float hh,
                float glowStrength, float fillAlpha);

template <class F>
void paint(Canvas& c, const Mask& m, F&& colourAt, float opacity = 1.0f) {
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      float a = std::min(1.0f, m.a[size_t(y) * size_t(m.w) + size_t(x)] * opacity);
      if (a > 0.0f) over(c.at(x, y), premul(colourAt(x, y), a));
    }
}

}  // namespace artgen
