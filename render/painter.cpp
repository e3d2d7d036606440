#include "render/painter.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "platform/resources/fonts.h"
#include "platform/sdl_error.h"
#include "platform/sdl_ptrs.h"
#include "render/artwork.h"

namespace corvane {

namespace {

// Draws into the client area only, whatever the target's size, and leaves the
// target's own clipping as it was.
class ClientClip {
 public:
  explicit ClientClip(SDL_Surface* target) : target_(target) {
    SDL_GetClipRect(target, &saved_);
    const SDL_Rect client{0, 0, kFrameSize, kFrameSize};
    SDL_SetClipRect(target, &client);
  }
  ~ClientClip() { SDL_SetClipRect(target_, &saved_); }
  ClientClip(const ClientClip&) = delete;
  ClientClip& operator=(const ClientClip&) = delete;

 private:
  SDL_Surface* target_;
  SDL_Rect saved_{};
};

// Copies an opaque picture's rows with memcpy. SDL's own copy blit streams its
// stores past the cache, which costs more than memcpy here and leaves the frame
// uncached for the keyed blits that follow.
void CopyRows(const SDL_Surface* pic, int srcX, int srcY, SDL_Surface* target, const SDL_Rect& dst) {
  const std::size_t rowBytes = static_cast<std::size_t>(dst.w) * 4;
  const auto* from = static_cast<const Uint8*>(pic->pixels) + static_cast<std::ptrdiff_t>(srcY) * pic->pitch + srcX * 4;
  auto* to = static_cast<Uint8*>(target->pixels) + static_cast<std::ptrdiff_t>(dst.y) * target->pitch + dst.x * 4;
  if (rowBytes == static_cast<std::size_t>(pic->pitch) && pic->pitch == target->pitch) {
    std::memcpy(to, from, rowBytes * static_cast<std::size_t>(dst.h));  // whole rows: one block
    return;
  }
  for (int y = 0; y < dst.h; ++y, from += pic->pitch, to += target->pitch) std::memcpy(to, from, rowBytes);
}

// Lays the picture's dots that fall in its part shown at `dst` (from srcX,
// srcY) over the frame, rows top to bottom.
void DrawDots(const SparsePicture& pic, int srcX, int srcY, SDL_Surface* target, const SDL_Rect& dst) {
  auto* frame = static_cast<Uint8*>(target->pixels);
  const int dx = dst.x - srcX, dy = dst.y - srcY;  // frame position = picture position + (dx, dy)
  for (const SparsePicture::Dot& d : pic.Rows(srcY, srcY + dst.h)) {
    if (d.x < srcX || d.x >= srcX + dst.w) continue;
    auto* row = reinterpret_cast<std::uint32_t*>(frame + static_cast<std::ptrdiff_t>(d.y + dy) * target->pitch);
    row[d.x + dx] = d.pixel;
  }
}

}  // namespace

// Rendered captions, kept until the caption changes: the score changes a few
// times a minute, the frame thirty times a second.
struct Painter::TextCache {
  struct Entry {
    std::string caption;
    SurfacePtr text;
  };
  std::array<Entry, kSceneTable.size()> rows{};
};

Painter::Painter(Sparse sparse)
    : art_(std::make_unique<Artwork>()),
      fonts_(std::make_unique<LabelFonts>()),
      text_(std::make_unique<TextCache>()),
      sparse_(sparse) {}

void Painter::OpenFonts() {
  for (const SceneRow& row : kSceneTable) {
    if (row.label) fonts_->Get(row.font.Name, row.font.Bold, row.height);
  }
}

Painter::~Painter() = default;

// Whether a sprite paints every pixel of the frame: opaque, and both its box and
// its picture reach past all four edges.
bool Painter::CoversFrame(const Sprite& s) const {
  if (!s.Visible || s.Transparent || s.picture == Picture::None) return false;
  const std::int64_t w = std::min(art_->Width(s.picture), s.Width);
  const std::int64_t h = std::min(art_->Height(s.picture), s.Height);
  return s.Left <= 0 && s.Top <= 0 && s.Left + w >= kFrameSize && s.Top + h >= kFrameSize;
}

std::uint32_t Painter::Mapped(const SDL_Surface* target, Rgb c) const {
  if (channels_ == Channels::Bgr) std::swap(c.r, c.b);
  return SDL_MapRGB(target->format, c.r, c.g, c.b);
}

void Painter::Paint(const Scene& scene, SDL_Surface* frame) {
  SDL_Surface* target = view_.Of(frame);
  if (view_.channels() != channels_) {
    channels_ = view_.channels();
    art_->SetChannels(channels_);
    text_->rows = {};  // rendered in the other order's colours
  }
  const ClientClip clip(target);
  // Nothing under the topmost full-window opaque picture can show: start there.
  std::size_t first = kSceneTable.size();
  while (first > 0 && !(kSceneTable[first - 1].sprite && CoversFrame(scene.*kSceneTable[first - 1].sprite))) {
    --first;
  }
  if (first > 0) {
    --first;  // the covering picture itself
  } else if (SDL_FillRect(target, nullptr, Mapped(target, scene.Color)) != 0) {
    ThrowSdlError("cannot fill the frame with the window colour");
  }
  // Before drawing, so a picture that goes is never held beside those that come.
  std::array<bool, kPictureCount> shown{};
  for (std::size_t row = first; row < kSceneTable.size(); ++row) {
    const Sprite* s = kSceneTable[row].sprite ? &(scene.*kSceneTable[row].sprite) : nullptr;
    if (s && s->Visible) shown[static_cast<std::size_t>(s->picture)] = true;
  }
  art_->Keep(shown);
  drawnAsDots_ = 0;
  for (std::size_t row = first; row < kSceneTable.size(); ++row) {
    const SceneRow& r = kSceneTable[row];
    if (r.sprite) {
      const Sprite& s = scene.*r.sprite;
      if (s.Visible) DrawSprite(s, target);
    } else {
      const TextLabel& l = scene.*r.label;
      if (l.Visible) DrawLabel(l, row, target, scene.Color);
    }
  }
}

void Painter::DrawSprite(const Sprite& s, SDL_Surface* target) {
  if (s.picture == Picture::None || s.Width <= 0 || s.Height <= 0) return;
  // Unscaled at the top-left corner, clipped to the sprite's box and the frame.
  const SDL_Rect& clip = target->clip_rect;
  const std::int64_t x0 = std::max<std::int64_t>(s.Left, clip.x);
  const std::int64_t y0 = std::max<std::int64_t>(s.Top, clip.y);
  const std::int64_t x1 =
      std::min<std::int64_t>(std::int64_t{s.Left} + std::min(art_->Width(s.picture), s.Width), clip.x + clip.w);
  const std::int64_t y1 =
      std::min<std::int64_t>(std::int64_t{s.Top} + std::min(art_->Height(s.picture), s.Height), clip.y + clip.h);
  if (x0 >= x1 || y0 >= y1) return;
  const int srcX = static_cast<int>(x0 - s.Left), srcY = static_cast<int>(y0 - s.Top);
  SDL_Rect dst{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
  SDL_Rect src{srcX, srcY, dst.w, dst.h};
  if (s.Transparent) {
    // Into a frame of the pictures' own format (XRGB8888) SDL's keyed blit
    // copies every non-key pixel unchanged, so the dots give its pixels;
    // another layout gets SDL's converting blit.
    const SparsePicture* dots = sparse_ == Sparse::Dots && target->format->format == SDL_PIXELFORMAT_XRGB8888
                                    ? art_->Sparse(s.picture)
                                    : nullptr;
    if (dots) {
      if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) ThrowSdlError("cannot lock the frame");
      DrawDots(*dots, srcX, srcY, target, dst);
      if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
      ++drawnAsDots_;
      return;
    }
    // Other keyed pictures go through SDL's run-length blit, which skips key runs whole.
    art_->BlitKeyed(s.picture, src, target, dst);
    return;
  }
  SDL_Surface* pic = art_->Opaque(s.picture);
  const bool plainCopy = pic->format->format == target->format->format && pic->pixels && !SDL_MUSTLOCK(pic);
  if (plainCopy) {
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) ThrowSdlError("cannot lock the frame");
    CopyRows(pic, srcX, srcY, target, dst);
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    return;
  }
  if (SDL_BlitSurface(pic, &src, target, &dst) != 0) ThrowSdlError("cannot draw a picture");
}

void Painter::DrawLabel(const TextLabel& l, std::size_t row, SDL_Surface* target, Rgb windowColor) {
  if (l.Caption().empty()) return;  // sized to nothing: no box, no text
  TextCache::Entry& cached = text_->rows[row];
  if (!cached.text || cached.caption != l.Caption()) {
    TTF_Font* font = fonts_->Get(l.font.Name, l.font.Bold, kSceneTable[row].height);
    Rgb ink = l.font.Color;
    if (channels_ == Channels::Bgr) std::swap(ink.r, ink.b);
    const SDL_Color c{ink.r, ink.g, ink.b, 255};
    // Captions are 8-bit text; SDL_ttf reads these bytes as Latin-1.
    cached.text.reset(TTF_RenderText_Blended(font, l.Caption().c_str(), c));
    cached.caption = l.Caption();
    if (!cached.text) throw std::runtime_error(std::string("cannot draw text: ") + TTF_GetError());
  }
  SDL_Rect box{l.Left, l.Top, cached.text->w, cached.text->h};
  if (!l.Transparent && SDL_FillRect(target, &box, Mapped(target, windowColor)) != 0) {
    ThrowSdlError("cannot fill a label's box");
  }
  if (SDL_BlitSurface(cached.text.get(), nullptr, target, &box) != 0) ThrowSdlError("cannot draw a label");
}

std::string Painter::FrameBmp(const Scene& scene) {
  const SurfacePtr frame(SDL_CreateRGBSurfaceWithFormat(0, kFrameSize, kFrameSize, 32, SDL_PIXELFORMAT_XRGB8888));
  if (!frame) ThrowSdlError("cannot create the frame");
  Paint(scene, frame.get());
  // SDL writes a surface without alpha as a 24-bit BMP: its header (at most
  // 14 + 124 bytes), then rows padded to four bytes.
  const std::size_t rowBytes = (kFrameSize * 3 + 3) / 4 * 4;
  std::string bytes(14 + 124 + rowBytes * kFrameSize, '\0');
  SDL_RWops* rw = SDL_RWFromMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) ThrowSdlError("cannot encode the frame");
  const bool saved = SDL_SaveBMP_RW(frame.get(), rw, 0) == 0;
  const Sint64 size = SDL_RWtell(rw);
  SDL_RWclose(rw);
  if (!saved || size < 0) ThrowSdlError("cannot encode the frame");
  bytes.resize(static_cast<std::size_t>(size));
  return bytes;
}

}  // namespace corvane
