#include "scene/painter.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstring>
#include <stdexcept>

#include "scene/artwork.h"
#include "scene/fonts.h"

namespace corvane {

// Rendered captions, kept until the caption changes: the score changes a few
// times a minute, the frame thirty times a second.
struct Painter::TextCache {
  struct Entry {
    std::string caption;
    SDL_Surface* text = nullptr;
  };
  std::array<Entry, kSceneTable.size()> rows{};
  ~TextCache() {
    for (Entry& e : rows) SDL_FreeSurface(e.text);
  }
};

Painter::Painter()
    : art_(std::make_unique<Artwork>()),
      fonts_(std::make_unique<LabelFonts>()),
      text_(std::make_unique<TextCache>()) {
  frame_ = SDL_CreateRGBSurfaceWithFormat(0, kClientWidth, kClientHeight, 32, SDL_PIXELFORMAT_XRGB8888);
  if (!frame_) throw std::runtime_error(std::string("cannot create the frame: ") + SDL_GetError());
  // Open every label's font now, so a missing face is reported at start-up.
  for (const SceneRow& row : kSceneTable) {
    if (row.label) fonts_->Get(row.font, row.height);
  }
}

Painter::~Painter() { SDL_FreeSurface(frame_); }

// Whether a sprite paints every pixel of the frame: opaque, and both its box and
// its picture reach past all four edges.
bool Painter::CoversFrame(const Sprite& s) {
  if (!s.Visible || s.Transparent || s.picture == Picture::None) return false;
  const std::int64_t w = std::min(art_->Width(s.picture), s.Width);
  const std::int64_t h = std::min(art_->Height(s.picture), s.Height);
  return s.Left <= 0 && s.Top <= 0 && s.Left + w >= kClientWidth && s.Top + h >= kClientHeight;
}

SDL_Surface* Painter::Paint(const Scene& scene) {
  // Nothing under the topmost full-window opaque picture can show: start there.
  std::size_t first = kSceneTable.size();
  while (first > 0 && !(kSceneTable[first - 1].sprite && CoversFrame(scene.*kSceneTable[first - 1].sprite))) {
    --first;
  }
  if (first > 0) {
    --first;  // the covering picture itself
  } else {
    SDL_FillRect(frame_, nullptr, SDL_MapRGB(frame_->format, scene.Color.r, scene.Color.g, scene.Color.b));
  }
  for (std::size_t row = first; row < kSceneTable.size(); ++row) {
    const SceneRow& r = kSceneTable[row];
    if (r.sprite) {
      const Sprite& s = scene.*r.sprite;
      if (s.Visible) DrawSprite(s, frame_);
    } else {
      const TextLabel& l = scene.*r.label;
      if (l.Visible) DrawLabel(l, row, frame_, scene.Color);
    }
  }
  return frame_;
}

void Painter::DrawSprite(const Sprite& s, SDL_Surface* frame) {
  if (s.picture == Picture::None || s.Width <= 0 || s.Height <= 0) return;
  SDL_Surface* pic = art_->Get(s.picture, s.Transparent);
  // Unscaled at the top-left corner, clipped to the sprite's box; SDL clips to the frame.
  SDL_Rect src{0, 0, std::min(pic->w, s.Width), std::min(pic->h, s.Height)};
  SDL_Rect dst{s.Left, s.Top, 0, 0};
  SDL_BlitSurface(pic, &src, frame, &dst);
}

void Painter::DrawLabel(const TextLabel& l, std::size_t row, SDL_Surface* frame, Rgb windowColor) {
  if (l.Caption().empty()) return;  // sized to nothing: no box, no text
  TextCache::Entry& cached = text_->rows[row];
  if (!cached.text || cached.caption != l.Caption()) {
    SDL_FreeSurface(cached.text);
    TTF_Font* font = fonts_->Get(l.font, kSceneTable[row].height);
    const SDL_Color c{l.font.Color.r, l.font.Color.g, l.font.Color.b, 255};
    // Captions are 8-bit text; SDL_ttf reads these bytes as Latin-1.
    cached.text = TTF_RenderText_Blended(font, l.Caption().c_str(), c);
    cached.caption = l.Caption();
    if (!cached.text) throw std::runtime_error(std::string("cannot draw text: ") + TTF_GetError());
  }
  SDL_Rect box{l.Left, l.Top, cached.text->w, cached.text->h};
  if (!l.Transparent) {
    SDL_FillRect(frame, &box, SDL_MapRGB(frame->format, windowColor.r, windowColor.g, windowColor.b));
  }
  SDL_BlitSurface(cached.text, nullptr, frame, &box);
}

namespace {

// A growable in-memory file for SDL's BMP writer, which seeks back to fill in
// the header once the pixels are out.
struct MemoryFile {
  std::string bytes;
  std::size_t pos = 0;
};

MemoryFile& FileOf(SDL_RWops* rw) { return *static_cast<MemoryFile*>(rw->hidden.unknown.data1); }

Sint64 MemSize(SDL_RWops* rw) { return static_cast<Sint64>(FileOf(rw).bytes.size()); }

Sint64 MemSeek(SDL_RWops* rw, Sint64 offset, int whence) {
  MemoryFile& f = FileOf(rw);
  const Sint64 base = whence == RW_SEEK_SET ? 0
                      : whence == RW_SEEK_CUR ? static_cast<Sint64>(f.pos)
                                              : static_cast<Sint64>(f.bytes.size());
  if (base + offset < 0) return SDL_SetError("seek before the start of the frame");
  f.pos = static_cast<std::size_t>(base + offset);
  return static_cast<Sint64>(f.pos);
}

std::size_t MemRead(SDL_RWops*, void*, std::size_t, std::size_t) { return 0; }

std::size_t MemWrite(SDL_RWops* rw, const void* data, std::size_t size, std::size_t count) {
  MemoryFile& f = FileOf(rw);
  const std::size_t n = size * count;
  if (f.bytes.size() < f.pos + n) f.bytes.resize(f.pos + n);
  std::memcpy(f.bytes.data() + f.pos, data, n);
  f.pos += n;
  return count;
}

int MemClose(SDL_RWops* rw) {
  SDL_FreeRW(rw);
  return 0;
}

}  // namespace

std::string Painter::FrameBmp(const Scene& scene) {
  SDL_Surface* frame = Paint(scene);
  MemoryFile file;
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) throw std::runtime_error(std::string("cannot encode the frame: ") + SDL_GetError());
  rw->size = MemSize;
  rw->seek = MemSeek;
  rw->read = MemRead;
  rw->write = MemWrite;
  rw->close = MemClose;
  rw->hidden.unknown.data1 = &file;
  // SDL writes surfaces without alpha as 24-bit BMP; freedst=1 closes rw.
  if (SDL_SaveBMP_RW(frame, rw, 1) != 0) {
    throw std::runtime_error(std::string("cannot encode the frame: ") + SDL_GetError());
  }
  return std::move(file.bytes);
}

}  // namespace corvane
