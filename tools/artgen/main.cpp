// artgen: draws every picture Corvane uses, from code alone.
// Everything is seeded by hand and no library randomness is used, so the same
// build always writes the same bytes and the assets can be regenerated at will.
//
//   artgen OUTDIR            writes the .bmp files into OUTDIR, the desktop icons into OUTDIR/icons
//   artgen --font PATH OUTDIR  uses another bold TrueType face for the lettering

#include <filesystem>
#include <string>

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
                 "and the desktop icon at 16 32 48 64 128 256 pixels (PNG) into OUTDIR/icons.\n"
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
    ok &= save(out, "icon.bmp", icon());
    std::filesystem::create_directories(out + "/icons", ec);
    for (int size : {16, 32, 48, 64, 128, 256})
        ok &= savePng(out + "/icons", "corvane-" + std::to_string(size) + ".png", iconCanvas(size));
    return ok ? 0 : 1;
}
