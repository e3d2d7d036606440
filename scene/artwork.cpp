/*
 * Loads the embedded pictures once, converts them to 32-bit pixels and lends the surfaces out for
 * drawing. The constructor fills the slots by Picture value, and the destructor frees them. Get
 * switches a shared surface between keyed and opaque in place, so a surface it returned earlier
 * changes too.
 */
#include "scene/artwork.h"

#include <SDL.h>

#include <stdexcept>
#include <string>

#include "platform/resources.h"

namespace corvane {

SDL_Surface* LoadEmbeddedBmp(const char* name) {
  const auto bytes = Resource(name);
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  // The 1 makes SDL close rw even when loading fails; the caller owns the returned surface.
  SDL_Surface* s = rw ? SDL_LoadBMP_RW(rw, 1) : nullptr;
  if (!s) throw std::runtime_error(std::string("cannot load picture \"") + name + "\": " + SDL_GetError());
  return s;
}

Artwork::Artwork() {
  // Slot 0 is Picture::None and is never loaded, so Width and Height must not be asked about it.
  for (int i = 1; i < kPictureCount; ++i) {
    const auto p = static_cast<Picture>(i);
    SDL_Surface* loaded = LoadEmbeddedBmp(std::string(PictureName(p)).c_str());
    // The frame's own format: blits become plain copies, with no per-pixel conversion.
    surfaces_[i] = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_XRGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!surfaces_[i]) throw std::runtime_error(std::string("cannot convert picture: ") + SDL_GetError());
  }
}

Artwork::~Artwork() {
  for (SDL_Surface* s : surfaces_) SDL_FreeSurface(s);
}

int Artwork::Width(Picture p) const { return surfaces_[static_cast<std::size_t>(p)]->w; }
int Artwork::Height(Picture p) const { return surfaces_[static_cast<std::size_t>(p)]->h; }

SDL_Surface* Artwork::Get(Picture p, bool transparent) {
  const auto i = static_cast<std::size_t>(p);
  SDL_Surface* s = surfaces_[i];
  if (!s || keyed_[i] == transparent) return s;
  if (transparent) {
    // The key is whatever the bottom-left pixel holds.
    SDL_LockSurface(s);
    // Last row: with height 49 and pitch 196 it starts at byte 48 * 196 = 9408.
    const auto* row = static_cast<const Uint8*>(s->pixels) + static_cast<std::size_t>(s->h - 1) * s->pitch;
    const Uint32 key = *reinterpret_cast<const Uint32*>(row);
    SDL_UnlockSurface(s);
    SDL_SetColorKey(s, SDL_TRUE, key);
    SDL_SetSurfaceRLE(s, 1);  // run-length keyed blits are several times faster
  } else {
    SDL_SetColorKey(s, SDL_FALSE, 0);
    SDL_SetSurfaceRLE(s, 0);
  }
  keyed_[i] = transparent;
  return s;
}

}  // namespace corvane
