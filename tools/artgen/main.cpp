// artgen: draws every picture Corvane uses, from code alone.
// Everything is seeded by hand and no library randomness is used, so the same
// build always writes the same bytes and the assets can be regenerated at will.
//
//   artgen OUTDIR            writes the .bmp files into OUTDIR, the desktop icons into OUTDIR/icons
//   artgen --font PATH OUTDIR  uses another bold TrueType face for the lettering

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pictures.h"

using namespace artgen;

namespace {

bool save(const std::string& dir, const char* name, const Image& im) {
  std::string path = dir + "/" + name;
  if (!writeBmp(path, im)) {
    std::fprintf(stderr, "artgen: cannot write %s\n", path.c_str());
    return false;
  }
  std::printf("wrote %s (%dx%d)\n", path.c_str(), im.w, im.h);
  return true;
}

// The window's icon keeps its transparent corners: 32 bits a pixel with straight
// alpha, in a BITMAPV4HEADER whose masks say which byte is which.
bool writeBmpAlpha(const std::string& path, const Canvas& c) {
  constexpr uint32_t header = 14 + 108;
  const uint32_t data = uint32_t(c.w) * uint32_t(c.h) * 4u;
  std::vector<uint8_t> b(header + data, 0);
  b[0] = 'B';
  b[1] = 'M';
  put32(b, 2, header + data);
  put32(b, 10, header);
  put32(b, 14, 108);
  put32(b, 18, uint32_t(c.w));
  put32(b, 22, uint32_t(c.h));
  put16(b, 26, 1);
  put16(b, 28, 32);
  put32(b, 30, 3);  // BI_BITFIELDS
  put32(b, 34, data);
  put32(b, 38, 2835);
  put32(b, 42, 2835);
  put32(b, 54, 0x00FF0000u);  // red
  put32(b, 58, 0x0000FF00u);  // green
  put32(b, 62, 0x000000FFu);  // blue
  put32(b, 66, 0xFF000000u);  // alpha
  put32(b, 70, 0x73524742u);  // 'sRGB'
  size_t o = header;
  for (int r = 0; r < c.h; ++r) {
    const int y = c.h - 1 - r;
    for (int x = 0; x < c.w; ++x, o += 4) {
      const Px& s = c.at(x, y);
      const float a = std::clamp(s.a, 0.0f, 1.0f);
      b[o + 3] = to8(a);
      if (b[o + 3] == 0) continue;
      b[o + 0] = to8(s.b / a);
      b[o + 1] = to8(s.g / a);
      b[o + 2] = to8(s.r / a);
    }
  }
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  return bool(f);
}

bool savePng(const std::string& dir, const std::string& name, const Canvas& c) {
  std::string path = dir + "/" + name;
  if (!writePng(path, c)) {
    std::fprintf(stderr, "artgen: cannot write %s\n", path.c_str());
    return false;
  }
  std::printf("wrote %s (%dx%d)\n", path.c_str(), c.w, c.h);
  return true;
}

void usage(std::FILE* to) {
  std::fprintf(to,
               "usage: artgen [--font PATH] OUTDIR\n"
               "Draws Corvane's pictures (24-bit BMP) into OUTDIR:\n"
               "  backdrop stars1 stars2 obstacle glide boost dive explosion start gameover icon\n"
               "and the icon at 16 32 48 64 128 192 256 512 pixels (PNG) into OUTDIR/icons\n"
               "(192 and 512 for the web page's manifest).\n"
               "Output is the same byte for byte on every run.\n"
               "  --font PATH  bold TrueType face for the lettering\n"
               "               (default /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)\n");
}

}  // namespace

int main(int argc, char** argv) {
  std::string out, fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      usage(stdout);
      return 0;
    }
    if (a == "--font" && i + 1 < argc) {
      fontPath = argv[++i];
    } else if (!a.empty() && a[0] != '-' && out.empty()) {
      out = a;
    } else {
      usage(stderr);
      return 2;
    }
  }
  if (out.empty()) {
    usage(stderr);
    return 2;
  }
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  Font font;
  if (!font.open(fontPath)) {
    std::fprintf(stderr, "artgen: cannot load font %s\n", fontPath.c_str());
    return 1;
  }

  const Rgb8 black{0, 0, 0}, rockKey{2, 2, 2};
  bool ok = true;
  ok &= save(out, "backdrop.bmp", backdrop());
  ok &= save(out, "stars1.bmp", starLayer(0x5EED0001u, 52, 0.70f, 1.0f, 4, false, 20));
  ok &= save(out, "stars2.bmp", starLayer(0x5EED0002u, 78, 0.32f, 0.66f, 10, true, 20));

  ok &= save(out, "obstacle.bmp", keyed(obstacleCanvas(), rockKey, 0.12f, {4, 3, 5}));

  const float shuttleScale = 0.88f;
  ok &= save(out, "glide.bmp", keyed(shuttleSprite({0, 0, 0.0f, shuttleScale}), black, 0.12f, {1, 1, 1}));
  ok &= save(out, "boost.bmp",
             keyed(shuttleSprite({0, 0, -0.48f, shuttleScale, Trail::Flame, 15.0f}), black, 0.12f, {1, 1, 1}));
  ok &= save(out, "dive.bmp", keyed(shuttleSprite({0, 0, 0.52f, shuttleScale, Trail::Smoke}), black, 0.12f, {1, 1, 1}));
  ok &= save(out, "explosion.bmp", keyed(render(70, 70, 4, explosionAt), rockKey, 0.12f, {4, 3, 3}));

  ok &= save(out, "start.bmp", flatten(startScreen(font), {}, true));
  Image over = keyed(gameOverScreen(font), black, 0.3f, {8, 8, 12});
  over.at(0, 599) = black;
  ok &= save(out, "gameover.bmp", over);
  // The window's icon: the 32-pixel desktop icon, transparent corners and all.
  if (writeBmpAlpha(out + "/icon.bmp", iconCanvas(32))) {
    std::printf("wrote %s/icon.bmp (32x32, with alpha)\n", out.c_str());
  } else {
    std::fprintf(stderr, "artgen: cannot write %s/icon.bmp\n", out.c_str());
    ok = false;
  }
  std::filesystem::create_directories(out + "/icons", ec);
  for (int size : {16, 32, 48, 64, 128, 192, 256, 512})
    ok &= savePng(out + "/icons", "corvane-" + std::to_string(size) + ".png", iconCanvas(size));
  return ok ? 0 : 1;
}
