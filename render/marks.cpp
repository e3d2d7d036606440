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

// Rendered on first use, and kept: the marks never change. Most sessions are
// never paused or muted, and the first frame needs neither.
struct Marks::Drawn {
  SurfacePtr band, paused, hint, mutedBox, muted, replayBox, replay;
};

namespace {
struct MarkFont {
  bool bold;
  int height;
};
constexpr MarkFont kPausedFont{true, 48}, kHintFont{false, 20}, kMutedFont{true, 16}, kReplayFont{true, 16};
constexpr const char* kMarkFace = "MS Sans Serif";
}  // namespace

Marks::Marks(LabelFonts& fonts) : fonts_(fonts), drawn_(std::make_unique<Drawn>()) {}

Marks::~Marks() = default;

void Marks::OpenFonts() {
  // Only the faces' files: a size opens when the first mark that needs it
  // shows (a pause may never come), and its tables take memory from then on.
  for (const MarkFont& f : {kPausedFont, kHintFont, kMutedFont, kReplayFont}) fonts_.Find(kMarkFace, f.bold);
}

void Marks::Paint(SDL_Surface* frame, bool paused, bool muted, bool replay) {
  SDL_Surface* target = view_.Of(frame);
  Drawn& d = *drawn_;
  if (paused && !d.band) {
    d.paused = Text(fonts_.Get(kMarkFace, kPausedFont.bold, kPausedFont.height), "Paused");
    // Nothing else in the game names these keys.
    d.hint = Text(fonts_.Get(kMarkFace, kHintFont.bold, kHintFont.height),
                  "P or Space resumes \u00b7 M mutes \u00b7 F11 fullscreen");
    d.band = Shade(kFrameSize, d.paused->h + d.hint->h + 24);
  }
  if (muted && !d.mutedBox) {
    d.muted = Text(fonts_.Get(kMarkFace, kMutedFont.bold, kMutedFont.height), "Muted");
    d.mutedBox = Shade(d.muted->w + 12, d.muted->h + 6);
  }
  if (replay && !d.replayBox) {
    d.replay = Text(fonts_.Get(kMarkFace, kReplayFont.bold, kReplayFont.height), "Replay");
    d.replayBox = Shade(d.replay->w + 12, d.replay->h + 6);
  }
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
  if (replay) {
    // Bottom right, the other corner the game leaves free.
    const int top = kFrameSize - d.replayBox->h - 8;
    const int left = kFrameSize - d.replayBox->w - 8;
    Blit(d.replayBox.get(), target, left, top);
    Blit(d.replay.get(), target, left + 6, top + 3);
  }
}

}  // namespace corvane
