#include "render/frame_view.h"

#include <SDL.h>

#include "platform/sdl_error.h"

namespace corvane {

SDL_Surface* FrameView::Of(SDL_Surface* target) {
  // A surface that must be locked has no fixed pixels to look through; SDL
  // converts into it as into any other layout.
  if (target->format->format != SDL_PIXELFORMAT_XBGR8888 || SDL_MUSTLOCK(target)) {
    channels_ = Channels::Rgb;
    return target;
  }
  channels_ = Channels::Bgr;
  if (!view_ || view_->pixels != target->pixels || view_->w != target->w || view_->h != target->h ||
      view_->pitch != target->pitch) {
    view_.reset(SDL_CreateRGBSurfaceWithFormatFrom(target->pixels, target->w, target->h, 32, target->pitch,
                                                   SDL_PIXELFORMAT_XRGB8888));
    if (!view_) ThrowSdlError("cannot view the frame");
  }
  return view_.get();
}

}  // namespace corvane
