#include "platform/window/view.h"

#include <cstdint>
#include <cstring>

#include "platform/window/placement.h"

namespace corvane {

namespace {

void WidenTwice(const std::uint32_t* __restrict src, std::uint64_t* __restrict dst, int w) {
  for (int x = 0; x < w; ++x) dst[x] = src[x] | (std::uint64_t{src[x]} << 32);
}

// Each pixel of `from` as an n x n block of `to` at `at`, for 32-bit pixels of
// one format. SDL's own nearest-neighbour stretch steps through every target
// pixel with a fraction, 22 times one frame copy at x2 here; a whole multiple
// needs only each row widened once and then copied n - 1 times.
bool ScaleWhole(const SDL_Surface* from, SDL_Surface* to, const SDL_Rect& at, int n) {
  if (from->format->format != to->format->format || from->format->BytesPerPixel != 4 || SDL_MUSTLOCK(from) ||
      SDL_MUSTLOCK(to) || at.w != from->w * n || at.h != from->h * n || at.x < 0 || at.y < 0 ||
      at.x + at.w > to->w || at.y + at.h > to->h) {
    return false;
  }
  const std::size_t rowBytes = static_cast<std::size_t>(at.w) * 4;
  for (int y = 0; y < from->h; ++y) {
    const auto* src = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(from->pixels) +
                                                             static_cast<std::ptrdiff_t>(y) * from->pitch);
    auto* first = static_cast<std::uint8_t*>(to->pixels) + static_cast<std::ptrdiff_t>(at.y + y * n) * to->pitch +
                  static_cast<std::ptrdiff_t>(at.x) * 4;
    auto* dst = reinterpret_cast<std::uint32_t*>(first);
    if (n == 2) {
      // A pixel pair per 64-bit store. GCC 12 does not vectorise this loop
      // (-fopt-info-vec-all: "no vectype for stmt"): one scalar store a pair.
      WidenTwice(src, reinterpret_cast<std::uint64_t*>(first), from->w);
    } else {
      for (int x = 0; x < from->w; ++x) {
        for (int k = 0; k < n; ++k) dst[x * n + k] = src[x];
      }
    }
    for (int k = 1; k < n; ++k) std::memcpy(first + static_cast<std::ptrdiff_t>(k) * to->pitch, first, rowBytes);
  }
  return true;
}

// Nearest-neighbour into `at`: our whole-multiple copy where it applies, else SDL's.
int Nearest(SDL_Surface* from, SDL_Surface* to, SDL_Rect at) {
  if (at.w % from->w == 0 && at.w / from->w == at.h / from->h && at.h % from->h == 0 &&
      ScaleWhole(from, to, at, at.w / from->w)) {
    return 0;
  }
  return SDL_BlitScaled(from, nullptr, to, &at);
}

// A surface of the given size in `like`'s format, kept while those match.
bool Ensure(SurfacePtr& s, int w, int h, const SDL_Surface* like) {
  if (!s || s->w != w || s->h != h || s->format->format != like->format->format) {
    s.reset(SDL_CreateRGBSurfaceWithFormat(0, w, h, like->format->BitsPerPixel, like->format->format));
  }
  return s != nullptr;
}
}  // namespace

SDL_Surface* View::Target(SDL_Window* window) {
  surface_ = SDL_GetWindowSurface(window);
  if (!surface_) return nullptr;
  if (surface_->w == frameW_ && surface_->h == frameH_) {
    frame_.reset();
    crisp_.reset();
    return surface_;
  }
  return Ensure(frame_, frameW_, frameH_, surface_) ? frame_.get() : nullptr;
}

int View::Present(SDL_Window* window) {
  if (frame_ && surface_) {
    const Fit fit = FitFullscreen(frameW_, surface_->w, surface_->h);
    SDL_Rect to{fit.picture.x, fit.picture.y, fit.picture.w, fit.picture.h};
    // Black around the picture, where the screen is wider or taller than it.
    const SDL_Rect margins[] = {{0, 0, surface_->w, to.y},
                                {0, to.y + to.h, surface_->w, surface_->h - to.y - to.h},
                                {0, to.y, to.x, to.h},
                                {to.x + to.w, to.y, surface_->w - to.x - to.w, to.h}};
    for (const SDL_Rect& m : margins) {
      if (m.w > 0 && m.h > 0 && SDL_FillRect(surface_, &m, SDL_MapRGB(surface_->format, 0, 0, 0)) != 0) return -1;
    }
    if (fit.smoothFrom == 0) {
      if (Nearest(frame_.get(), surface_, to) != 0) return -1;
    } else {
      const int w = frameW_ * fit.smoothFrom, h = frameH_ * fit.smoothFrom;
      if (!Ensure(crisp_, w, h, surface_)) return -1;
      if (Nearest(frame_.get(), crisp_.get(), {0, 0, w, h}) != 0) return -1;
      if (SDL_SoftStretchLinear(crisp_.get(), nullptr, surface_, &to) != 0) return -1;
    }
  }
  return SDL_UpdateWindowSurface(window);
}

}  // namespace corvane
