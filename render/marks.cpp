#include "render/marks.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <stdexcept>
#include <string>

#include "platform/resources/fonts.h"
#include "platform/sdl_error.h"
#include "platform/sdl_ptrs.h"
#include "render/painter.h"

namespace corvane {

namespace {

SurfacePtr Text(TTF_Font* font, const char* text) {
  SurfacePtr s(TTF_RenderUTF8_Blended(font, text, SDL_Color{255, 255, 255, 255}));
  if (!s) ThrowSdlError("cannot draw text");
  return s;
}

// A black box at half strength, so the frame stays visible beneath the text.
SurfacePtr Shade(int w, int h) {
  SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!s) ThrowSdlError("cannot create a mark");
  SDL_FillRect(s.get(), nullptr, SDL_MapRGBA(s->format, 0, 0, 0, 160));
  SDL_SetSurfaceBlendMode(s.get(), SDL_BLENDMODE_BLEND);
  return s;
}

void Blit(SDL_Surface* from, SDL_Surface* to, int x, int y) {
  SDL_Rect at{x, y, from->w, from->h};
  if (SDL_BlitSurface(from, nullptr, to, &at) != 0) ThrowSdlError("cannot draw a mark");
}

}  // namespace

// Rendered once, on first use: the marks never change.
struct Marks::Drawn {
  SurfacePtr band, paused, hint, mutedBox, muted;
};

Marks::Marks() : fonts_(std::make_unique<LabelFonts>()), drawn_(std::make_unique<Drawn>()) {
  Drawn& d = *drawn_;
  d.paused = Text(fonts_->Get("MS Sans Serif", true, 48), "Paused");
  d.hint = Text(fonts_->Get("MS Sans Serif", false, 20), "P or Space resumes");
  d.band = Shade(kFrameSize, d.paused->h + d.hint->h + 24);
  d.muted = Text(fonts_->Get("MS Sans Serif", true, 16), "Muted");
  d.mutedBox = Shade(d.muted->w + 12, d.muted->h + 6);
}

Marks::~Marks() = default;

void Marks::Paint(SDL_Surface* target, bool paused, bool muted) {
  const Drawn& d = *drawn_;
  if (paused) {
    const int top = (kFrameSize - d.band->h) / 2;
    Blit(d.band.get(), target, 0, top);
    Blit(d.paused.get(), target, (kFrameSize - d.paused->w) / 2, top + 8);
    Blit(d.hint.get(), target, (kFrameSize - d.hint->w) / 2, top + 8 + d.paused->h + 4);
  }
  if (muted) {
    // Bottom left: the score, the record and the message stay clear of it.
    const int top = kFrameSize - d.mutedBox->h - 8;
    Blit(d.mutedBox.get(), target, 8, top);
    Blit(d.muted.get(), target, 14, top + 3);
  }
}

}  // namespace corvane
