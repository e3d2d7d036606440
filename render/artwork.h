// The game's pictures, loaded once from the embedded BMP files and converted to
// the frame's pixel format when first used. Sprites share them; nothing copies
// their pixels.
//
// Pictures and frames are XRGB8888. A frame whose bytes are really XBGR8888
// (the page's canvas) is composed with the very same arithmetic from pictures
// and colours whose red and blue have traded places: SDL's XRGB blits treat
// red and blue alike, so the result is the XRGB frame's bytes with red and blue
// swapped, labels' blending included, and nothing converts the frame after.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/sdl_ptrs.h"
#include "scene/scene_object.h"

namespace corvane {

// Which byte order a frame's "XRGB8888" pixels really have.
enum class Channels { Rgb, Bgr };

// A keyed picture with few pixels that are not its key colour, held as those
// pixels row by row: drawing it costs the pixels drawn, where the run-length
// blit walks every row of the picture. The star layers are a few hundred
// pixels in 600 x 600.
struct SparsePicture {
  struct Dot {
    std::int32_t x, y;
    std::uint32_t pixel;  // in the frame's format (XRGB8888, or swapped), as a decoded picture holds it
  };
  std::vector<std::uint32_t> rowStart;  // row y's dots are [rowStart[y], rowStart[y + 1]), left to right
  std::vector<Dot> dots;

  // The dots of rows [y0, y1).
  std::span<const Dot> Rows(std::int32_t y0, std::int32_t y1) const {
    return {dots.data() + rowStart[static_cast<std::size_t>(y0)], dots.data() + rowStart[static_cast<std::size_t>(y1)]};
  }
};

class Artwork {
 public:
  // Pictures are converted when first asked for; each call below throws
  // std::runtime_error with SDL's reason when that fails.
  Artwork();
  Artwork(const Artwork&) = delete;
  Artwork& operator=(const Artwork&) = delete;

  // The order the pictures are converted to from now on; a change lets go of
  // every converted picture, which comes back in the new order when next used.
  void SetChannels(Channels c);

  // The picture drawn opaque, its pixels readable; nothing for Picture::None.
  SDL_Surface* Opaque(Picture p);
  // Draws `src` of the picture keyed with its bottom-left pixel's colour, at
  // `dst` (the same size) in `target`. A keyed picture is kept as bands of
  // rows, each run-length encoded (key runs are skipped whole) and decoded
  // only when first drawn.
  void BlitKeyed(Picture p, const SDL_Rect& src, SDL_Surface* target, const SDL_Rect& dst);
  // The picture's pixels that are not its key colour, when at most one in 64
  // is; nullptr for a fuller picture. Found from the file, once: such a
  // picture is never decoded or encoded for drawing keyed.
  const SparsePicture* Sparse(Picture p);
  // The picture's size, whatever way it is drawn.
  int Width(Picture p);
  int Height(Picture p);
  // Lets go of the opaque pictures that the frame about to be drawn does not
  // show; they are converted again if they show again. The start screen's
  // picture, a full frame of memory, shows until the first round and never after.
  void Keep(const std::array<bool, kPictureCount>& shown);

 private:
  struct Keyed {
    std::vector<SurfacePtr> bands;  // top to bottom, each `rows` tall but the last
    std::int32_t rows = 0, height = 0;
    std::uint32_t key = 0;
    std::optional<SparsePicture> sparse;
  };
  SDL_Surface* Loaded(Picture p);
  Keyed& Bands(Picture p);
  SDL_Point Size(Picture p);

  std::array<SurfacePtr, kPictureCount> surfaces_{};
  std::array<Keyed, kPictureCount> keyed_{};
  std::array<SDL_Point, kPictureCount> sizes_{};  // {0, 0} until first asked
  Channels channels_ = Channels::Rgb;
};

// The embedded picture decoded as SDL loads it (24-bit).
SurfacePtr LoadEmbeddedBmp(const char* name);
// The embedded picture in the frame's format (XRGB8888), the same pixels as
// SDL's load and conversion give, red and blue swapped for Channels::Bgr.
// Throws std::runtime_error with SDL's reason.
SurfacePtr DecodeEmbeddedBmp(const char* name, Channels channels = Channels::Rgb);

}  // namespace corvane
