#include "render/artwork.h"

#include <SDL.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/resources/resources.h"
#include "platform/sdl_error.h"

namespace corvane {

SurfacePtr LoadEmbeddedBmp(const char* name) {
  const auto bytes = Resource(name);
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  SurfacePtr s(rw ? SDL_LoadBMP_RW(rw, 1) : nullptr);
  if (!s) ThrowSdlError(std::string("cannot load picture \"") + name + "\"");
  return s;
}

Artwork::Artwork() = default;

SDL_Surface* Artwork::Loaded(Picture p) {
  const auto i = static_cast<std::size_t>(p);
  if (surfaces_[i]) return surfaces_[i].get();
  // Converted on first use: the start screen needs one picture of ten, and
  // the first frame comes sooner without the other nine.
  const std::string name(PictureName(p));
  SurfacePtr loaded = LoadEmbeddedBmp(name.c_str());
  // The frame's own format: opaque pictures are copied row by row, keyed ones
  // blit with no per-pixel conversion.
  surfaces_[i].reset(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_XRGB8888, 0));
  if (!surfaces_[i]) ThrowSdlError("cannot convert picture \"" + name + "\"");
  loaded.reset();
  ReleaseResource(Resource(name));  // the converted picture is what is drawn from now on
  return surfaces_[i].get();
}

void Artwork::Keep(const std::array<bool, kPictureCount>& shown) {
  // Keyed pictures stay: run-length encoded, they take little room.
  for (std::size_t i = 0; i < surfaces_.size(); ++i) {
    if (!shown[i] && !keyed_[i]) surfaces_[i].reset();
  }
}

int Artwork::Width(Picture p) { return Loaded(p)->w; }
int Artwork::Height(Picture p) { return Loaded(p)->h; }

SDL_Surface* Artwork::Get(Picture p, bool transparent) {
  if (p == Picture::None) return nullptr;
  const auto i = static_cast<std::size_t>(p);
  SDL_Surface* s = Loaded(p);
  if (keyed_[i] == transparent) return s;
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
