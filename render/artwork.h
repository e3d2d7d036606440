// The game's pictures, loaded once from the embedded BMP files and converted to
// the frame's pixel format. Sprites share them; nothing copies their pixels.
#pragma once

#include <array>

#include "platform/sdl_ptrs.h"
#include "scene/scene_object.h"

namespace corvane {

class Artwork {
 public:
  Artwork();  // throws std::runtime_error with SDL's reason
  Artwork(const Artwork&) = delete;
  Artwork& operator=(const Artwork&) = delete;

  // The picture ready to blit, with its key colour on or off. Each picture is
  // drawn one way in practice, so switching (and re-encoding) is rare. Opaque,
  // its pixels can be read directly; keyed, it is run-length encoded. Throws
  // std::runtime_error with SDL's reason when the key cannot be set.
  SDL_Surface* Get(Picture p, bool transparent);
  // The picture's size, whatever way it is drawn.
  int Width(Picture p) const;
  int Height(Picture p) const;

 private:
  std::array<SurfacePtr, kPictureCount> surfaces_{};
  std::array<bool, kPictureCount> keyed_{};
};

// The embedded picture decoded as SDL loads it (24-bit).
SurfacePtr LoadEmbeddedBmp(const char* name);

}  // namespace corvane
