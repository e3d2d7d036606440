// How the frame reaches the page's canvas. SDL's surface for the canvas is
// XBGR, the byte order of the canvas' own pixels, while the game, its
// pictures and the simulator compose in XRGB; composing into XBGR would change
// how the labels blend. So the frame is always composed in XRGB and converted
// as it is copied to the canvas. The canvas keeps the frame's size and the
// page scales it (whole multiples, square pixels); should SDL ever hand a
// surface of another size, the frame is fitted into it.
#include "platform/window/view.h"

#include "platform/window/placement.h"

namespace corvane {

// The canvas is the client area: `w` x `h` are SDL's surface's own here.
SDL_Surface* View::Target(SDL_Window* window, int /*w*/, int /*h*/) {
  surface_ = SDL_GetWindowSurface(window);
  if (!surface_) return nullptr;
  if (!frame_ || frame_->w != frameW_ || frame_->h != frameH_) {
    frame_.reset(SDL_CreateRGBSurfaceWithFormat(0, frameW_, frameH_, 32, SDL_PIXELFORMAT_RGB888));
  }
  return frame_.get();
}

int View::Present(SDL_Window* window) {
  if (!frame_ || !surface_) return SDL_SetError("no frame was composed");
  if (surface_->w == frameW_ && surface_->h == frameH_) {
    if (SDL_BlitSurface(frame_.get(), nullptr, surface_, nullptr) != 0) return -1;
  } else {
    const Fit fit = FitFullscreen(frameW_, surface_->w, surface_->h);
    SDL_Rect to{fit.picture.x, fit.picture.y, fit.picture.w, fit.picture.h};
    if (SDL_FillRect(surface_, nullptr, SDL_MapRGB(surface_->format, 0, 0, 0)) != 0) return -1;
    if (SDL_BlitScaled(frame_.get(), nullptr, surface_, &to) != 0) return -1;
  }
  return SDL_UpdateWindowSurface(window);
}

Uint32 View::WindowFlags() { return 0; }

// The browser paces and presents the canvas itself.
std::string View::ChoosePath(SDL_Window* /*window*/) { return ""; }

}  // namespace corvane
