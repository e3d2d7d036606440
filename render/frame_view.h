// A frame's pixels as the painter composes them: XRGB8888. A target that is
// XBGR8888 (the page's canvas) is seen through an XRGB8888 surface over its
// own pixels, and what is drawn there has red and blue swapped beforehand
// (see Channels), so the frame is composed in place and never converted.
// Composing in XBGR8888 itself would not do: SDL rounds alpha blending
// differently from one layout to another, and the labels would differ.
#pragma once

#include "platform/sdl_ptrs.h"
#include "render/artwork.h"

struct SDL_Surface;

namespace corvane {

class FrameView {
 public:
  // What to draw into for `target`: the target itself, or the XRGB8888 view of
  // its pixels (kept while they stay where they are). Throws
  // std::runtime_error with SDL's reason.
  SDL_Surface* Of(SDL_Surface* target);
  // The byte order of what the last Of returned really holds.
  Channels channels() const { return channels_; }

 private:
  SurfacePtr view_;
  Channels channels_ = Channels::Rgb;
};

}  // namespace corvane
