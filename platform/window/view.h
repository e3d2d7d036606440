// How the frame reaches the window. Where a GPU draws, through a renderer that
// presents in step with the display (vsync): the frame is composed into a frame
// of its own, copied to a streaming texture, and the GPU scales it for --scale
// and fullscreen. Elsewhere (Xvfb, software GL, Wine) through the window's
// surface, paced by the form's own timer. There, at 1:1 the frame is composed straight into
// the window's surface, as always. Larger (--scale, fullscreen, a high-DPI
// drawable) it is composed into a frame of its own and scaled into the window:
// whole multiples nearest-neighbour, each pixel an exact block; where no whole
// multiple fills the screen well, up to the next one and smoothed down. A whole
// multiple rewrites only what changed since the frame before.
#pragma once

#include <string>

#include "platform/sdl_ptrs.h"

namespace corvane {

class View {
 public:
  View(int frameW, int frameH) : frameW_(frameW), frameH_(frameH) {}

  // The surface to compose the next frame into, or null with SDL's error set.
  // `w` x `h` is the client area the window really has, which is what the
  // picture fills: SDL's surface can be larger where a fullscreen request was
  // not answered, and only its top-left part is then seen.
  SDL_Surface* Target(SDL_Window* window, int w, int h);
  // Scales the composed frame into the window surface when it was not composed
  // there, then shows the window surface in one piece. 0, or -1 with SDL's error.
  int Present(SDL_Window* window);
  // What the window asks of its drawable: a high-DPI one where the desktop has it.
  static Uint32 WindowFlags();
  // Chooses how frames reach the window, once, before it shows: the vsync'd
  // renderer where a GPU draws, else the window's surface. Returns why not the
  // renderer, or "" when the renderer it is.
  std::string ChoosePath(SDL_Window* window);

 private:
  int frameW_, frameH_;
  SDL_Surface* surface_ = nullptr;  // the window's surface the frame went to
  int shownW_ = 0, shownH_ = 0;     // the part of it the window shows
  SurfacePtr frame_;                // our own frame when the window's is larger
  SurfacePtr shown_;                // the frame last scaled into the window's, at shownAt_
  SDL_Rect shownAt_{};
  SurfacePtr crisp_;      // the whole multiple before smoothing down
  RendererPtr renderer_;  // the vsync'd path; null on the surface path
  TexturePtr texture_;
  int PresentRendered();
};

}  // namespace corvane
