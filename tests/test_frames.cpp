// Whole frames at the moments of scripted rounds that show every kind of drawing,
// as corvane-sim writes them, against checksums recorded from the painter. Any
// change in what the player would see changes a checksum.
//
// The frames with text depend on the font file and the FreeType version that
// render it (fonts-dejavu-core and libfreetype6 on Debian 12); on another system
// those checksums may differ while the picture is still right. A failing case
// leaves its frame in the test's temporary folder to look at.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

// FNV-1a over every pixel's red, green and blue, row by row from the top.
std::uint64_t FrameChecksum(SDL_Surface* loaded) {
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_XRGB8888, 0);
  std::uint64_t h = 1469598103934665603ull;
  for (int y = 0; y < s->h; ++y) {
    const auto* row = static_cast<const std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
    for (int x = 0; x < s->w; ++x) {
      std::uint32_t p = 0;
      std::memcpy(&p, row + 4 * x, 4);
      for (int shift : {16, 8, 0}) {
        h ^= (p >> shift) & 0xFF;
        h *= 1099511628211ull;
      }
    }
  }
  SDL_FreeSurface(s);
  return h;
}

struct FrameCase {
  const char* moment;
  const char* script;  // the script itself, or @NAME for tests/frames/NAME.script
  std::uint64_t checksum;
};

// Gap tops used in turn, so every round is the same. The longer rounds were
// played once by the autopilot and recorded as plain key and tick scripts, so a
// change in the autopilot's choices does not move these frames.
constexpr const char* kGaps = "225,120,330,80,380";

const FrameCase kCases[] = {
    {"start screen", "", 0x64206a2118b4e501ull},
    {"Record: shown over the start screen", "key 65\n", 0x3f745457bda86b6dull},
    {"mid-round: backdrop, both star layers, columns, rocket, score, record", "@mid_round", 0xdf9165b520ca6166ull},
    {"crash: explosion under the game-over overlay", "@crash", 0xb567c03093b25060ull},
    {"the hidden message shown, mid-round", "@message", 0xf3bd31162d352bb0ull},
};

TEST(Frames, ComposedFramesMatchTheRecordedChecksums) {
  int index = 0;
  for (const FrameCase& c : kCases) {
    SCOPED_TRACE(c.moment);
    const std::string base =
        ::testing::TempDir() + "/corvane_frame_" + std::to_string(getpid()) + "_" + std::to_string(index++);
    std::string script = base + ".script";
    if (c.script[0] == '@') {
      script = std::string(CORVANE_SOURCE_DIR) + "/tests/frames/" + (c.script + 1) + ".script";
    } else {
      std::ofstream(script) << c.script;
    }
    std::string cmd = CORVANE_SIM_PATH;
    cmd.append(" --gaps ").append(kGaps).append(" --dump-frame ").append(base).append(".bmp ").append(script);
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    SDL_Surface* frame = SDL_LoadBMP((base + ".bmp").c_str());
    ASSERT_NE(frame, nullptr) << SDL_GetError();
    ASSERT_EQ(frame->w, 600);
    ASSERT_EQ(frame->h, 600);
    const std::uint64_t got = FrameChecksum(frame);
    SDL_FreeSurface(frame);
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%016llxull", static_cast<unsigned long long>(got));
    EXPECT_EQ(got, c.checksum) << "frame checksum " << hex << "; the frame is " << base << ".bmp";
    if (got == c.checksum) std::remove((base + ".bmp").c_str());
    std::remove((base + ".script").c_str());
  }
}

}  // namespace
