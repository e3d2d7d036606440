#include "platform/window/view.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/window/placement.h"
#include "platform/window/widen.h"
#include "platform/window/window_system.h"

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
// Null `like`: the pictures' own format, XRGB8888.
bool Ensure(SurfacePtr& s, int w, int h, const SDL_Surface* like) {
  const Uint32 format = like ? like->format->format : Uint32{SDL_PIXELFORMAT_XRGB8888};
  if (!s || s->w != w || s->h != h || s->format->format != format) {
    s.reset(SDL_CreateRGBSurfaceWithFormat(0, w, h, like ? like->format->BitsPerPixel : 32, format));
  }
  return s != nullptr;
}
}  // namespace

namespace {

// The GL renderer's name, where SDL's renderer draws through GL; "" elsewhere.
std::string GlRendererName() {
  if (!SDL_GL_GetCurrentContext()) return "";
  using GetString = const unsigned char*(SDLCALL*)(unsigned);
  const auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  constexpr unsigned kGlRenderer = 0x1F01;
  const unsigned char* name = get ? get(kGlRenderer) : nullptr;
  return name ? reinterpret_cast<const char*>(name) : "";
}

bool SoftwareGl(const std::string& name) {
  for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast", "SWR"}) {
    if (name.find(soft) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

std::string View::ChoosePath(SDL_Window* window) {
  if (std::string why = NoGpuReason(window); !why.empty()) return why;
  // Asked before the window shows: on X11 SDL makes the window anew for GL.
  renderer_.reset(SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC));
  if (!renderer_) return std::string("no renderer: ") + SDL_GetError();
  SDL_RendererInfo info{};
  std::string why;
  if (SDL_GetRendererInfo(renderer_.get(), &info) != 0) {
    why = std::string("the renderer says nothing of itself: ") + SDL_GetError();
  } else if ((info.flags & SDL_RENDERER_SOFTWARE) || std::string_view(info.name) == "software") {
    why = "SDL's renderer draws in software";
  } else if (!(info.flags & SDL_RENDERER_PRESENTVSYNC)) {
    why = std::string("the ") + info.name + " renderer cannot wait for the display";
  } else if (const std::string gl = GlRendererName(); SoftwareGl(gl)) {
    // Software GL costs several times the surface path a frame.
    why = "GL draws in software (" + gl + ")";
  } else {
    texture_.reset(
        SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING, frameW_, frameH_));
    if (texture_) return "";
    why = std::string("no streaming texture: ") + SDL_GetError();
  }
  renderer_.reset();
  return why;
}

int View::PresentRendered() {
  if (SDL_UpdateTexture(texture_.get(), nullptr, frame_->pixels, frame_->pitch) != 0) return -1;
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer_.get(), &w, &h) != 0) return -1;
  const Fit fit = FitFullscreen(frameW_, w, h);
  // Whole multiples pixel for pixel; a screen no whole multiple fills well, smoothed.
  SDL_SetTextureScaleMode(texture_.get(), fit.smoothFrom == 0 ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  const SDL_Rect to{fit.picture.x, fit.picture.y, fit.picture.w, fit.picture.h};
  if (SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255) != 0 || SDL_RenderClear(renderer_.get()) != 0 ||
      SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, &to) != 0) {
    return -1;
  }
  SDL_RenderPresent(renderer_.get());  // waits for the display's refresh
  return 0;
}

SDL_Surface* View::Target(SDL_Window* window, int w, int h) {
  if (renderer_) {
    return Ensure(frame_, frameW_, frameH_, nullptr) ? frame_.get() : nullptr;
  }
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
  if (renderer_) return PresentRendered();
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
