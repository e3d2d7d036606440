#include "platform/window/view.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/window/placement.h"
#include "platform/window/widen.h"

namespace corvane {

namespace {

// Each pixel of `from` as an n x n block of `to` at `at`, for 32-bit pixels of
// one format. SDL's own nearest-neighbour stretch steps through every target
// pixel with a fraction, 22 times one frame copy at x2 here; a whole multiple
// needs only each row widened once and then copied n - 1 times. `was`, when
// given, is the frame `to` already shows there: only the stretches of each row
// that differ from it are written (mid-round, a sixth of the frame or less),
// and `was` takes them too.
bool ScaleWhole(const SDL_Surface* from, SDL_Surface* was, SDL_Surface* to, const SDL_Rect& at, int n, Stores stores) {
  if (from->format->format != to->format->format || from->format->BytesPerPixel != 4 || SDL_MUSTLOCK(from) ||
      SDL_MUSTLOCK(to) || at.w != from->w * n || at.h != from->h * n || at.x < 0 || at.y < 0 || at.x + at.w > to->w ||
      at.y + at.h > to->h) {
    return false;
  }
  const auto row = [](const SDL_Surface* s, int y) {
    return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) +
                                            static_cast<std::ptrdiff_t>(y) * s->pitch);
  };
  for (int y = 0; y < from->h; ++y) {
    const std::uint32_t* src = row(from, y);
    std::uint32_t* before = was ? row(was, y) : nullptr;
    for (Span span = was ? NextChange(src, before, 0, from->w) : Span{0, from->w}; span.first < span.last;
         span = was ? NextChange(src, before, span.last, from->w) : Span{}) {
      const int w = span.last - span.first;
      if (was) std::memcpy(before + span.first, src + span.first, static_cast<std::size_t>(w) * 4);
      auto* first = static_cast<std::uint8_t*>(to->pixels) + static_cast<std::ptrdiff_t>(at.y + y * n) * to->pitch +
                    static_cast<std::ptrdiff_t>(at.x + span.first * n) * 4;
      auto* dst = reinterpret_cast<std::uint32_t*>(first);
      if (n == 2) {
        // Both rows at once from the widened pixels (SSE2 where there is one).
        WidenRowTwice(src + span.first, dst, reinterpret_cast<std::uint32_t*>(first + to->pitch), w, stores);
        continue;
      }
      for (int x = 0; x < w; ++x) {
        for (int k = 0; k < n; ++k) dst[x * n + k] = src[span.first + x];
      }
      const std::size_t rowBytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(n) * 4;
      for (int k = 1; k < n; ++k) std::memcpy(first + static_cast<std::ptrdiff_t>(k) * to->pitch, first, rowBytes);
    }
  }
  FenceStreamedStores();
  return true;
}

// Nearest-neighbour into `at`: our whole-multiple copy where it applies, else
// SDL's (all of it, and `was` then takes the whole frame).
int Nearest(SDL_Surface* from, SDL_Surface* was, SDL_Surface* to, SDL_Rect at, Stores stores) {
  if (at.w % from->w == 0 && at.w / from->w == at.h / from->h && at.h % from->h == 0 &&
      ScaleWhole(from, was, to, at, at.w / from->w, stores)) {
    return 0;
  }
  if (was && SDL_BlitSurface(from, nullptr, was, nullptr) != 0) return -1;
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

SDL_Surface* View::Target(SDL_Window* window, int w, int h) {
  surface_ = SDL_GetWindowSurface(window);
  if (!surface_) return nullptr;
  shownW_ = std::clamp(w, 1, surface_->w);
  shownH_ = std::clamp(h, 1, surface_->h);
  if (surface_->w == frameW_ && surface_->h == frameH_ && shownW_ == frameW_ && shownH_ == frameH_) {
    frame_.reset();
    shown_.reset();
    crisp_.reset();
    return surface_;
  }
  return Ensure(frame_, frameW_, frameH_, surface_) ? frame_.get() : nullptr;
}

int View::Present(SDL_Window* window) {
  if (frame_ && surface_) {
    const Fit fit = FitFullscreen(frameW_, shownW_, shownH_);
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
      // The surface is known to show shown_ at `to` when it carries our mark: a
      // surface SDL makes anew (a resize, say) comes without it. The frame is
      // always composed into frame_: SDL keeps each picture's blit set up for
      // the one surface it was last drawn on, and sets it up again (run-length
      // coding included) on any other.
      const bool known = shown_ && surface_->userdata == this && SDL_RectEquals(&shownAt_, &to);
      surface_->userdata = nullptr;  // until the frame below is all in
      if (Nearest(frame_.get(), known ? shown_.get() : nullptr, surface_, to, Stores::Streamed) != 0) return -1;
      if (!known) {
        if (!Ensure(shown_, frameW_, frameH_, frame_.get())) return -1;
        if (SDL_BlitSurface(frame_.get(), nullptr, shown_.get(), nullptr) != 0) return -1;
      }
      surface_->userdata = this;
      shownAt_ = to;
    } else {
      surface_->userdata = nullptr;
      const int w = frameW_ * fit.smoothFrom, h = frameH_ * fit.smoothFrom;
      if (!Ensure(crisp_, w, h, surface_)) return -1;
      // Cached: the smoothing reads it back at once.
      if (Nearest(frame_.get(), nullptr, crisp_.get(), {0, 0, w, h}, Stores::Cached) != 0) return -1;
      if (SDL_SoftStretchLinear(crisp_.get(), nullptr, surface_, &to) != 0) return -1;
    }
  }
  return SDL_UpdateWindowSurface(window);
}

// A high-DPI drawable gets the frame scaled to its pixels.
Uint32 View::WindowFlags() { return SDL_WINDOW_ALLOW_HIGHDPI; }

}  // namespace corvane
