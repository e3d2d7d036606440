#include "render/artwork.h"

#include <SDL.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/resources.h"
#include "platform/sdl_error.h"

namespace corvane {

SurfacePtr LoadEmbeddedBmp(const char* name) {
  const auto bytes = Resource(name);
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  SurfacePtr s(rw ? SDL_LoadBMP_RW(rw, 1) : nullptr);
  if (!s) ThrowSdlError(std::string("cannot load picture \"") + name + "\"");
  return s;
}

Artwork::Artwork() {
  for (int i = 1; i < kPictureCount; ++i) {
    const auto p = static_cast<Picture>(i);
    const std::string name(PictureName(p));
    const SurfacePtr loaded = LoadEmbeddedBmp(name.c_str());
    // The frame's own format: opaque pictures are copied row by row, keyed ones
    // blit with no per-pixel conversion.
    surfaces_[i].reset(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_XRGB8888, 0));
    if (!surfaces_[i]) ThrowSdlError("cannot convert picture \"" + name + "\"");
  }
}

int Artwork::Width(Picture p) const { return surfaces_[static_cast<std::size_t>(p)]->w; }
int Artwork::Height(Picture p) const { return surfaces_[static_cast<std::size_t>(p)]->h; }

SDL_Surface* Artwork::Get(Picture p, bool transparent) {
  const auto i = static_cast<std::size_t>(p);
  SDL_Surface* s = surfaces_[i].get();
  if (!s || keyed_[i] == transparent) return s;
  if (transparent) {
    // The key is whatever the bottom-left pixel holds; 4 bytes in XRGB8888.
    if (SDL_LockSurface(s) != 0) ThrowSdlError("cannot read a picture's key colour");
    Uint32 key = 0;
    std::memcpy(&key, static_cast<const Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(s->h - 1) * s->pitch,
                sizeof key);
    SDL_UnlockSurface(s);
    if (SDL_SetColorKey(s, SDL_TRUE, key) != 0) ThrowSdlError("cannot set a picture's key colour");
    if (SDL_SetSurfaceRLE(s, 1) != 0) ThrowSdlError("cannot encode a keyed picture");  // skips key runs whole
  } else {
    if (SDL_SetColorKey(s, SDL_FALSE, 0) != 0 || SDL_SetSurfaceRLE(s, 0) != 0) {
      ThrowSdlError("cannot clear a picture's key colour");
    }
    // An encoded picture gets its pixels back only when locked; do it now, so
    // the painter can copy them.
    if (SDL_LockSurface(s) != 0) ThrowSdlError("cannot decode a picture");
    SDL_UnlockSurface(s);
  }
  keyed_[i] = transparent;
  return s;
}

}  // namespace corvane
