/*
 * Gives the painter a surface of the frame's size, then brings the result to the window. Target
 * comes before Present: it fetches the window surface and settles whether a separate frame_ is
 * needed. Without one, painting has gone straight to the window and Present only updates it;
 * otherwise Present blackens the margins and scales the frame into place first.
 */
#include "platform/view.h"

#include "platform/placement.h"

namespace corvane {

namespace {
// A surface of the given size in `like`'s format, kept while those match.
bool Ensure(SurfacePtr& s, int w, int h, const SDL_Surface* like) {
  if (!s || s->w != w || s->h != h || s->format->format != like->format->format) {
    s.reset(SDL_CreateRGBSurfaceWithFormat(0, w, h, like->format->BitsPerPixel, like->format->format));
  }
  return s != nullptr;
}
}  // namespace

SDL_Surface* View::Target(SDL_Window* window) {
  // Fetched anew for each frame, since SDL invalidates the old surface when the window is resized.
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
      // For a picture 800 x 500 at y 50 in an 800 x 600 window, the strips above and below are 50
      // high, and the side ones have no width and are skipped.
      if (m.w > 0 && m.h > 0 && SDL_FillRect(surface_, &m, SDL_MapRGB(surface_->format, 0, 0, 0)) != 0) return -1;
    }
    if (fit.smoothFrom == 0) {
      if (SDL_BlitScaled(frame_.get(), nullptr, surface_, &to) != 0) return -1;  // nearest-neighbour
    } else {
      // Enlarged by a whole factor first, then stretched smoothly: 320 x 200 with smoothFrom 3
      // passes through 960 x 600. SDL_SoftStretchLinear needs both surfaces in one format, hence
      // crisp_ follows surface_.
      const int w = frameW_ * fit.smoothFrom, h = frameH_ * fit.smoothFrom;
      if (!Ensure(crisp_, w, h, surface_)) return -1;
      if (SDL_BlitScaled(frame_.get(), nullptr, crisp_.get(), nullptr) != 0) return -1;
      if (SDL_SoftStretchLinear(crisp_.get(), nullptr, surface_, &to) != 0) return -1;
    }
  }
  return SDL_UpdateWindowSurface(window);
}

}  // namespace corvane
