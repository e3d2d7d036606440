// How the frame reaches the page's canvas. SDL's surface for the canvas is
// XBGR8888, the byte order of the canvas' own pixels; the painter composes
// straight into it, in that order (see render/frame_view.h), and SDL hands it
// to the canvas: no copy or conversion of the frame on the way. The canvas
// keeps the frame's size and the page scales it (whole multiples, square
// pixels); should SDL ever hand a surface of another size, the frame is
// composed into one of its own, of the same layout, and fitted into it.
#include "platform/window/view.h"

#include "platform/window/placement.h"

namespace corvane {

// The canvas is the client area: `w` x `h` are SDL's surface's own here.
SDL_Surface* View::Target(SDL_Window* window, int /*w*/, int /*h*/) {
  surface_ = SDL_GetWindowSurface(window);
  if (!surface_) return nullptr;
  if (surface_->w == frameW_ && surface_->h == frameH_) {
    frame_.reset();
    return surface_;
  }
  if (!frame_ || frame_->w != frameW_ || frame_->h != frameH_ || frame_->format->format != surface_->format->format) {
    frame_.reset(SDL_CreateRGBSurfaceWithFormat(0, frameW_, frameH_, 32, surface_->format->format));
  }
  return frame_.get();
}

int View::Present(SDL_Window* window) {
  if (!surface_) return SDL_SetError("no frame was composed");
  if (frame_) {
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
