// Draws the scene into a frame-sized surface: the window colour, then every visible
// object in painting order. Sprites are clipped to their box and, when
// transparent, skip the pixels of their picture's key colour (its bottom-left
// pixel); labels size themselves to their caption. A keyed picture with few
// visible pixels (the star layers) is drawn from a list of those pixels, so a
// frame in play costs the backdrop's copy and the stars actually drawn.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "render/frame_view.h"
#include "scene/scene.h"

struct SDL_Surface;

namespace corvane {

class Artwork;
class LabelFonts;

class Painter {
 public:
  // How keyed sprites with sparse pictures are drawn: from the pictures' dots
  // (the game's way), or through SDL's run-length blit like every other keyed
  // sprite, the plain way the dots are tested and measured against. Both give
  // the same pixels.
  enum class Sparse { Dots, Blits };

  // Opens nothing yet: the fonts open when a label is first drawn or on
  // OpenFonts, the pictures are converted as the frames first need them.
  explicit Painter(Sparse sparse = Sparse::Dots);
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  // Composes the scene into the top-left kFrameSize square of `target`, any surface SDL
  // can blit to, unlocked. The window paints straight into its window surface,
  // so no copy follows. XRGB8888 and XBGR8888 targets get the very same bytes
  // in their own order; other layouts get SDL's conversion, whose blending of
  // the labels rounds a little differently. Throws std::runtime_error with SDL's reason when a
  // drawing step fails.
  void Paint(const Scene& scene, SDL_Surface* target);
  // Paints onto a surface of its own and returns it as the bytes of an
  // uncompressed 24-bit BMP file; writing them is the caller's, who can then
  // name the system's reason when that fails.
  std::string FrameBmp(const Scene& scene);

  // Opens every label's font now, so that a missing face is reported before
  // a label needs it; throws std::runtime_error naming the face. The window
  // calls it once its first frame is shown, which draws no text.
  void OpenFonts();
  // The fonts the labels draw with, for other text over the same frame.
  LabelFonts& Fonts() { return *fonts_; }
  // How many sprites the last frame drew from their pictures' dots.
  int DrawnAsDots() const { return drawnAsDots_; }

 private:
  struct TextCache;
  bool CoversFrame(const Sprite& s) const;
  void DrawSprite(const Sprite& s, SDL_Surface* target);
  void DrawLabel(const TextLabel& l, std::size_t row, SDL_Surface* target, Rgb windowColor);
  // A colour as `target` holds it, in the byte order being composed.
  std::uint32_t Mapped(const SDL_Surface* target, Rgb c) const;

  std::unique_ptr<Artwork> art_;
  std::unique_ptr<LabelFonts> fonts_;
  std::unique_ptr<TextCache> text_;
  Sparse sparse_;
  FrameView view_;
  Channels channels_ = Channels::Rgb;  // the order the pictures and captions are held in
  int drawnAsDots_ = 0;
};

}  // namespace corvane
