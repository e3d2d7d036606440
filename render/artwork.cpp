#include "render/artwork.h"

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <span>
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

namespace {

// The picture's non-key pixels by row, or nothing when more than one in 64
// is such a pixel: the run-length blit copies those in runs for less.
std::optional<SparsePicture> FindSparse(const SDL_Surface* s, std::uint32_t key) {
  auto row = [s](int y) {
    return reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(s->pixels) +
                                                  static_cast<std::ptrdiff_t>(y) * s->pitch);
  };
  const std::size_t limit = static_cast<std::size_t>(s->w) * static_cast<std::size_t>(s->h) / 64;
  std::size_t count = 0;
  for (int y = 0; y < s->h && count <= limit; ++y) {
    for (int x = 0; x < s->w; ++x) count += row(y)[x] != key;
  }
  if (count > limit) return std::nullopt;
  SparsePicture sparse;
  sparse.dots.reserve(count);
  sparse.rowStart.reserve(static_cast<std::size_t>(s->h) + 1);
  for (int y = 0; y < s->h; ++y) {
    sparse.rowStart.push_back(static_cast<std::uint32_t>(sparse.dots.size()));
    for (int x = 0; x < s->w; ++x) {
      if (row(y)[x] != key) sparse.dots.push_back({x, y, row(y)[x]});
    }
  }
  sparse.rowStart.push_back(static_cast<std::uint32_t>(sparse.dots.size()));
  return sparse;
}

std::uint32_t Le(std::span<const std::uint8_t> b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b[at + static_cast<std::size_t>(i)];
  return v;
}

}  // namespace

// Our pictures are plain 24-bit BI_RGB files, bottom-up (tools/artgen writes
// them so). Those go straight into a surface of the frame's format, one pass
// over the file's rows; SDL's loader would decode the whole picture into a
// 24-bit surface first and convert that, a second picture's worth of memory
// and time on the way to the first frame. Any other form goes through SDL.
SurfacePtr DecodeEmbeddedBmp(const char* name) {
  const std::span<const std::uint8_t> b = Resource(name);
  constexpr std::size_t kHeaders = 14 + 40;
  const bool plain = b.size() >= kHeaders && b[0] == 'B' && b[1] == 'M' && Le(b, 14, 4) >= 40 &&
                     Le(b, 26, 2) == 1 && Le(b, 28, 2) == 24 && Le(b, 30, 4) == 0;
  const auto w = plain ? static_cast<std::int32_t>(Le(b, 18, 4)) : 0;
  const auto h = plain ? static_cast<std::int32_t>(Le(b, 22, 4)) : 0;  // negative: top-down, left to SDL
  const std::size_t offset = plain ? Le(b, 10, 4) : 0;
  const std::size_t stride = (static_cast<std::size_t>(w) * 3 + 3) & ~std::size_t{3};
  if (!plain || w <= 0 || h <= 0 || w > 16384 || h > 16384 || offset < kHeaders ||
      offset > b.size() || (b.size() - offset) / stride < static_cast<std::size_t>(h)) {
    SurfacePtr loaded = LoadEmbeddedBmp(name);
    SurfacePtr converted(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_XRGB8888, 0));
    if (!converted) ThrowSdlError(std::string("cannot convert picture \"") + name + "\"");
    return converted;
  }
  SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_XRGB8888));
  if (!s) ThrowSdlError(std::string("cannot make room for picture \"") + name + "\"");
  for (std::int32_t y = 0; y < h; ++y) {
    const std::uint8_t* from = b.data() + offset + stride * static_cast<std::size_t>(h - 1 - y);
    auto* to = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) +
                                                static_cast<std::ptrdiff_t>(y) * s->pitch);
    // Blue, green, red in the file; the unused top byte zero, as SDL's conversion leaves it.
    for (std::int32_t x = 0; x < w; ++x, from += 3) {
      to[x] = std::uint32_t{from[2]} << 16 | std::uint32_t{from[1]} << 8 | from[0];
    }
  }
  return s;
}

Artwork::Artwork() = default;

SDL_Surface* Artwork::Loaded(Picture p) {
  const auto i = static_cast<std::size_t>(p);
  if (surfaces_[i]) return surfaces_[i].get();
  // Converted on first use: the start screen needs one picture of ten, and
  // the first frame comes sooner without the other nine. The frame's own
  // format: opaque pictures are copied row by row, keyed ones blit with no
  // per-pixel conversion.
  const std::string name(PictureName(p));
  surfaces_[i] = DecodeEmbeddedBmp(name.c_str());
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
    // Before the encoding below lets go of the plain pixels.
    if (!sparseChecked_[i]) sparse_[i] = FindSparse(s, key);
    sparseChecked_[i] = true;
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

const SparsePicture* Artwork::Sparse(Picture p) {
  if (p == Picture::None) return nullptr;
  Get(p, true);
  const auto& sparse = sparse_[static_cast<std::size_t>(p)];
  return sparse ? &*sparse : nullptr;
}

}  // namespace corvane
