#include "render/artwork.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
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

std::uint32_t Le(std::span<const std::uint8_t> b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b[at + static_cast<std::size_t>(i)];
  return v;
}

// Where a plain 24-bit BI_RGB file, bottom-up, keeps its rows (tools/artgen
// writes ours so); nothing for any other form, which SDL reads instead.
struct PlainBmp {
  std::int32_t w = 0, h = 0;
  std::size_t offset = 0, stride = 0;
};

// A file's pixel (blue, green, red) in the frame's format, the unused top byte
// zero, as SDL's conversion leaves it; red and blue swapped for Channels::Bgr.
template <Channels C>
std::uint32_t Pixel(const std::uint8_t* bgr) {
  if constexpr (C == Channels::Rgb) {
    return std::uint32_t{bgr[2]} << 16 | std::uint32_t{bgr[1]} << 8 | bgr[0];
  } else {
    return std::uint32_t{bgr[0]} << 16 | std::uint32_t{bgr[1]} << 8 | bgr[2];
  }
}
std::uint32_t Pixel(const std::uint8_t* bgr, Channels c) {
  return c == Channels::Rgb ? Pixel<Channels::Rgb>(bgr) : Pixel<Channels::Bgr>(bgr);
}

// Red and blue of every pixel of an XRGB8888 surface traded, in place.
void SwapRedBlue(SDL_Surface* s, const char* name) {
  if (SDL_LockSurface(s) != 0) ThrowSdlError(std::string("cannot reorder picture \"") + name + "\"");
  for (int y = 0; y < s->h; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) +
                                                 static_cast<std::ptrdiff_t>(y) * s->pitch);
    for (int x = 0; x < s->w; ++x) {
      const std::uint32_t v = row[x];
      row[x] = (v & 0xff00ff00u) | (v >> 16 & 0xffu) | (v & 0xffu) << 16;
    }
  }
  SDL_UnlockSurface(s);
}

std::optional<PlainBmp> ReadPlainBmp(std::span<const std::uint8_t> b) {
  constexpr std::size_t kHeaders = 14 + 40;
  const bool plain = b.size() >= kHeaders && b[0] == 'B' && b[1] == 'M' && Le(b, 14, 4) >= 40 && Le(b, 26, 2) == 1 &&
                     Le(b, 28, 2) == 24 && Le(b, 30, 4) == 0;
  if (!plain) return std::nullopt;
  PlainBmp p;
  p.w = static_cast<std::int32_t>(Le(b, 18, 4));
  p.h = static_cast<std::int32_t>(Le(b, 22, 4));  // negative: top-down, left to SDL
  p.offset = Le(b, 10, 4);
  p.stride = (static_cast<std::size_t>(p.w) * 3 + 3) & ~std::size_t{3};
  if (p.w <= 0 || p.h <= 0 || p.w > 16384 || p.h > 16384 || p.offset < kHeaders || p.offset > b.size() ||
      (b.size() - p.offset) / p.stride < static_cast<std::size_t>(p.h)) {
    return std::nullopt;
  }
  return p;
}

// A surface of the frame's format holding rows [top, top + rows) of a plain
// picture.
template <Channels C>
SurfacePtr DecodeRows(std::span<const std::uint8_t> b, const PlainBmp& p, std::int32_t top, std::int32_t rows,
                      const char* name) {
  SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, p.w, rows, 32, SDL_PIXELFORMAT_XRGB8888));
  if (!s) ThrowSdlError(std::string("cannot make room for picture \"") + name + "\"");
  // The file's rows in their own order, bottom row first. Every 64 KB of them
  // the file's pages go back (the kernel maps a few pages around each one
  // read, so all of them, not only those just read): the file and the
  // picture it becomes are never both held whole.
  const std::size_t rowsAtATime = std::max<std::size_t>(1, (std::size_t{1} << 16) / p.stride);
  const std::int32_t first = p.h - top - rows;  // the file's row of the band's bottom
  for (std::int32_t row = first; row < first + rows; ++row) {
    const std::uint8_t* from = b.data() + p.offset + p.stride * static_cast<std::size_t>(row);
    auto* to = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) +
                                                static_cast<std::ptrdiff_t>(p.h - 1 - row - top) * s->pitch);
    for (std::int32_t x = 0; x < p.w; ++x, from += 3) to[x] = Pixel<C>(from);
    const auto done = static_cast<std::size_t>(row - first) + 1;
    if (done % rowsAtATime == 0 || row + 1 == first + rows) ReleaseResource(b);
  }
  return s;
}
SurfacePtr DecodeRows(std::span<const std::uint8_t> b, const PlainBmp& p, std::int32_t top, std::int32_t rows,
                      const char* name, Channels c) {
  return c == Channels::Rgb ? DecodeRows<Channels::Rgb>(b, p, top, rows, name)
                            : DecodeRows<Channels::Bgr>(b, p, top, rows, name);
}

// A plain picture's pixels that are not `key`, by row, or nothing when more
// than one in 64 is such a pixel: the run-length blit copies those in runs for
// less. Read from the file, its pages given back as DecodeRows does.
std::optional<SparsePicture> FindSparse(std::span<const std::uint8_t> b, const PlainBmp& p, std::uint32_t key,
                                        Channels c) {
  const auto pixel = [&](std::int32_t x, std::int32_t y) {  // y from the top
    return Pixel(b.data() + p.offset + p.stride * static_cast<std::size_t>(p.h - 1 - y) + 3 * x, c);
  };
  const std::size_t limit = static_cast<std::size_t>(p.w) * static_cast<std::size_t>(p.h) / 64;
  const std::size_t rowsAtATime = std::max<std::size_t>(1, (std::size_t{1} << 16) / p.stride);
  SparsePicture sparse;
  sparse.rowStart.reserve(static_cast<std::size_t>(p.h) + 1);
  for (std::int32_t y = 0; y < p.h; ++y) {
    sparse.rowStart.push_back(static_cast<std::uint32_t>(sparse.dots.size()));
    for (std::int32_t x = 0; x < p.w; ++x) {
      if (const std::uint32_t v = pixel(x, y); v != key) sparse.dots.push_back({x, y, v});
    }
    if (sparse.dots.size() > limit) {
      ReleaseResource(b);
      return std::nullopt;
    }
    if ((static_cast<std::size_t>(y) + 1) % rowsAtATime == 0) ReleaseResource(b);
  }
  sparse.rowStart.push_back(static_cast<std::uint32_t>(sparse.dots.size()));
  ReleaseResource(b);
  return sparse;
}

// How many rows of a keyed picture one band holds: at least 256 KB of pixels,
// the size from which the C library maps a block on its own (the platform
// sets it so), so a band's pixels go back to the system once it is encoded
// instead of leaving a hole in the heap.
std::int32_t BandRows(std::int32_t width) { return (256 * 1024 + width * 4 - 1) / (width * 4); }

}  // namespace

// Our plain pictures go straight into a surface of the frame's format, one
// pass over the file's rows; SDL's loader would decode the whole picture into
// a 24-bit surface first and convert that, a second picture's worth of memory
// and time on the way to the first frame. Any other form goes through SDL.
SurfacePtr DecodeEmbeddedBmp(const char* name, Channels channels) {
  const std::span<const std::uint8_t> b = Resource(name);
  const std::optional<PlainBmp> plain = ReadPlainBmp(b);
  if (!plain) {
    SurfacePtr loaded = LoadEmbeddedBmp(name);
    SurfacePtr converted(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_XRGB8888, 0));
    if (!converted) ThrowSdlError(std::string("cannot convert picture \"") + name + "\"");
    if (channels == Channels::Bgr) SwapRedBlue(converted.get(), name);
    return converted;
  }
  return DecodeRows(b, *plain, 0, plain->h, name, channels);
}

Artwork::Artwork() = default;

void Artwork::SetChannels(Channels c) {
  if (c == channels_) return;
  channels_ = c;
  for (SurfacePtr& s : surfaces_) s.reset();
  for (Keyed& k : keyed_) k = Keyed{};
}

SDL_Surface* Artwork::Loaded(Picture p) {
  const auto i = static_cast<std::size_t>(p);
  if (surfaces_[i]) return surfaces_[i].get();
  // Converted on first use: the start screen needs one picture of ten, and
  // the first frame comes sooner without the other nine. The frame's own
  // format: opaque pictures are copied row by row.
  const std::string name(PictureName(p));
  surfaces_[i] = DecodeEmbeddedBmp(name.c_str(), channels_);
  ReleaseResources();  // the converted picture is what is drawn from now on
  return surfaces_[i].get();
}

void Artwork::Keep(const std::array<bool, kPictureCount>& shown) {
  // Keyed pictures stay: run-length encoded, they take little room.
  for (std::size_t i = 0; i < surfaces_.size(); ++i) {
    if (!shown[i]) surfaces_[i].reset();
  }
}

// From the file's header, read once: asking whether a picture covers the
// frame does not convert it before the pictures that go have gone, and the
// frames that follow do not touch the file's pages again.
SDL_Point Artwork::Size(Picture p) {
  SDL_Point& size = sizes_[static_cast<std::size_t>(p)];
  if (size.x == 0) {
    const std::optional<PlainBmp> plain = ReadPlainBmp(Resource(PictureName(p)));
    size = plain ? SDL_Point{plain->w, plain->h} : SDL_Point{Loaded(p)->w, Loaded(p)->h};
  }
  return size;
}
int Artwork::Width(Picture p) { return Size(p).x; }
int Artwork::Height(Picture p) { return Size(p).y; }

SDL_Surface* Artwork::Opaque(Picture p) { return p == Picture::None ? nullptr : Loaded(p); }

Artwork::Keyed& Artwork::Bands(Picture p) {
  Keyed& k = keyed_[static_cast<std::size_t>(p)];
  if (!k.bands.empty()) return k;
  const std::string name(PictureName(p));
  const std::span<const std::uint8_t> b = Resource(name);
  const std::optional<PlainBmp> plain = ReadPlainBmp(b);
  if (plain) {
    // The key is whatever the bottom-left pixel holds: the file's first pixel.
    k.key = Pixel(b.data() + plain->offset, channels_);
    k.sparse = FindSparse(b, *plain, k.key, channels_);
    k.rows = BandRows(plain->w);
    k.bands.resize(static_cast<std::size_t>((plain->h + k.rows - 1) / k.rows));
    k.height = plain->h;
    return k;
  }
  // Any other form as one band, read by SDL.
  SurfacePtr whole = DecodeEmbeddedBmp(name.c_str(), channels_);
  ReleaseResources();
  if (SDL_LockSurface(whole.get()) != 0) ThrowSdlError("cannot read a picture's key colour");
  std::memcpy(&k.key,
              static_cast<const Uint8*>(whole->pixels) + static_cast<std::ptrdiff_t>(whole->h - 1) * whole->pitch,
              sizeof k.key);
  SDL_UnlockSurface(whole.get());
  if (SDL_SetColorKey(whole.get(), SDL_TRUE, k.key) != 0) ThrowSdlError("cannot set a picture's key colour");
  if (SDL_SetSurfaceRLE(whole.get(), 1) != 0) ThrowSdlError("cannot encode a keyed picture");
  k.rows = k.height = whole->h;
  k.bands.push_back(std::move(whole));
  return k;
}

const SparsePicture* Artwork::Sparse(Picture p) {
  if (p == Picture::None) return nullptr;
  const Keyed& k = Bands(p);
  return k.sparse ? &*k.sparse : nullptr;
}

// A band is decoded just before its first blit, which run-length encodes it
// and frees its pixels: a full-window keyed picture (the star layers) is never
// held whole beside the pictures already drawn, only one band of it at a time.
void Artwork::BlitKeyed(Picture p, const SDL_Rect& src, SDL_Surface* target, const SDL_Rect& dst) {
  if (p == Picture::None) return;
  Keyed& k = Bands(p);
  for (std::int32_t band = src.y / k.rows; band * k.rows < std::min(src.y + src.h, k.height); ++band) {
    SurfacePtr& piece = k.bands[static_cast<std::size_t>(band)];
    const std::int32_t top = band * k.rows;
    if (!piece) {
      const std::string name(PictureName(p));
      const std::span<const std::uint8_t> b = Resource(name);
      const PlainBmp plain = *ReadPlainBmp(b);
      piece = DecodeRows(b, plain, top, std::min(k.rows, plain.h - top), name.c_str(), channels_);
      ReleaseResources();
      if (SDL_SetColorKey(piece.get(), SDL_TRUE, k.key) != 0) ThrowSdlError("cannot set a picture's key colour");
      if (SDL_SetSurfaceRLE(piece.get(), 1) != 0)
        ThrowSdlError("cannot encode a keyed picture");  // skips key runs whole
    }
    const std::int32_t from = std::max(src.y, top), to = std::min(src.y + src.h, top + piece->h);
    if (from >= to) continue;
    SDL_Rect part{src.x, from - top, src.w, to - from};
    SDL_Rect at{dst.x, dst.y + (from - src.y), src.w, to - from};
    if (SDL_BlitSurface(piece.get(), &part, target, &at) != 0) ThrowSdlError("cannot draw a picture");
  }
}

}  // namespace corvane
