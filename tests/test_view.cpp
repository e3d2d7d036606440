// The scaled window through the real view, on SDL's offscreen driver: whatever
// changed between frames, and whatever happened to the window's surface between
// them, the surface shows exactly the last frame with each pixel a 2 x 2 block.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

#include "platform/sdl_ptrs.h"
#include "platform/window/application.h"
#include "platform/window/view.h"

namespace corvane {
namespace {

// Square, as the game's frame is; odd, so spans end off the vector's four pixels.
constexpr int kW = 37, kH = 37;

std::uint32_t& At(SDL_Surface* s, int x, int y) {
  return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch)[x];
}

// What each frame paints, from the last one's pixels (a frame starts as the
// painter leaves it: every pixel painted, on whichever buffer the view gives).
using Frame = std::function<std::uint32_t(int x, int y, std::uint32_t before)>;

class ScaledView : public testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    Application.Initialize();  // as the game starts SDL: window surfaces in memory, no GL
    window_.reset(SDL_CreateWindow("t", 0, 0, 2 * kW, 2 * kH, 0));
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    frame_.assign(static_cast<std::size_t>(kW) * kH, 0);
  }
  void TearDown() override {
    window_.reset();
    Application.Finalize();
  }

  // Paints a frame through the view, then checks what the window surface shows.
  void Show(const Frame& paint) {
    SDL_Surface* target = view_.Target(window_.get(), 2 * kW, 2 * kH);
    ASSERT_NE(target, nullptr) << SDL_GetError();
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        std::uint32_t& p = frame_[(static_cast<std::size_t>(y) * kW) + x];
        p = paint(x, y, p) & 0xffffff;
        At(target, x, y) = p;
      }
    }
    ASSERT_EQ(view_.Present(window_.get()), 0) << SDL_GetError();
    SDL_Surface* shown = SDL_GetWindowSurface(window_.get());
    ASSERT_NE(shown, nullptr);
    for (int y = 0; y < 2 * kH; ++y) {
      for (int x = 0; x < 2 * kW; ++x) {
        ASSERT_EQ(At(shown, x, y), frame_[static_cast<std::size_t>(y / 2 * kW + x / 2)]) << "at " << x << "," << y;
      }
    }
  }

  WindowPtr window_;
  View view_{kW, kH};
  std::vector<std::uint32_t> frame_;
};

TEST_F(ScaledView, ShowsEachFrameWhateverChanged) {
  const struct {
    const char* what;
    Frame paint;
  } frames[] = {
      {"a first frame",
       [](int x, int y, std::uint32_t) { return 0x9e3779b9u * static_cast<std::uint32_t>(y * kW + x + 1); }},
      {"nothing changed", [](int, int, std::uint32_t p) { return p; }},
      {"one pixel, first of a row", [](int x, int y, std::uint32_t p) { return x == 0 && y == 3 ? p ^ 1 : p; }},
      {"one pixel, last of a row", [](int x, int y, std::uint32_t p) { return x == kW - 1 && y == 5 ? p ^ 2 : p; }},
      {"two pixels far apart in a row",
       [](int x, int y, std::uint32_t p) { return (x == 2 || x == kW - 6) && y == kH - 1 ? p + 7 : p; }},
      {"a column through every row", [](int x, int, std::uint32_t p) { return x == 17 ? p + 1 : p; }},
      {"every pixel", [](int, int, std::uint32_t p) { return ~p; }},
      {"a sprite moved",
       [](int x, int y, std::uint32_t p) { return x >= 9 && x < 20 && y >= 4 && y < 12 ? 0x00ff00 : p; }},
  };
  for (const auto& f : frames) {
    SCOPED_TRACE(f.what);
    Show(f.paint);
  }
}

TEST_F(ScaledView, ShowsTheWholeFrameOnANewSurface) {
  Show([](int x, int y, std::uint32_t) { return static_cast<std::uint32_t>(x * 0x010203 + y * 0x300000); });
  // Resized away and back between two frames: SDL makes the surface anew (it may
  // well reuse the old one's memory), blank, though the frame hardly changed.
  SDL_SetWindowSize(window_.get(), 3 * kW, 3 * kH);
  ASSERT_NE(SDL_GetWindowSurface(window_.get()), nullptr);
  SDL_SetWindowSize(window_.get(), 2 * kW, 2 * kH);
  SDL_Surface* fresh = SDL_GetWindowSurface(window_.get());
  ASSERT_NE(fresh, nullptr);
  SDL_FillRect(fresh, nullptr, 0);
  Show([](int x, int y, std::uint32_t p) { return x == 1 && y == 1 ? p ^ 0x10 : p; });
}

}  // namespace
}  // namespace corvane
