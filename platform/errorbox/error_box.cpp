#include "platform/errorbox/error_box.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "platform/errorbox/box_text.h"
#include "platform/errorbox/held_keys.h"
#include "platform/os/notes.h"
#include "platform/os/signals.h"
#include "platform/resources/fonts.h"
#include "platform/sdl_error.h"
#include "platform/sdl_ptrs.h"
#include "platform/window/window_system.h"

namespace corvane {

namespace {

// The layout, in pixels, after the desktop's classic message box.
constexpr int kMargin = 20;      // around the mark and the text
constexpr int kMark = 32;        // the error mark's diameter
constexpr int kMarkGap = 14;     // between the mark and the text
constexpr int kWrapWidth = 400;  // the message wraps at this width
constexpr int kMinWidth = 280;
constexpr int kStrip = 48;  // the grey strip holding the button
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 26;
// The message in the labels' regular face, on a 16-pixel line.
constexpr std::string_view kMessageFace = "MS Sans Serif";
constexpr int kMessageCell = 16;

struct Color {
  Uint8 r, g, b;
};
constexpr Color kPage{255, 255, 255};
constexpr Color kStripColor{240, 240, 240};
constexpr Color kButtonFace{225, 225, 225};
constexpr Color kButtonEdge{0, 120, 215};  // the default button's blue edge
constexpr Color kMarkRed{232, 17, 35};
constexpr Color kText{0, 0, 0};

void Fill(SDL_Surface* s, const SDL_Rect& r, Color c) { SDL_FillRect(s, &r, SDL_MapRGB(s->format, c.r, c.g, c.b)); }

Uint8 Mix(Uint8 under, Uint8 over, double cover) {
  return static_cast<Uint8>(std::lround(under + (over - under) * cover));
}

// A red disc with a white cross, edges smoothed by each pixel's coverage.
void DrawMark(SDL_Surface* s, int left, int top) {
  if (SDL_LockSurface(s) != 0) return;
  const double r = kMark / 2.0;
  const double arm = r * 0.42, half = 1.6;  // the cross's reach and half thickness
  for (int y = 0; y < kMark; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + (top + y) * s->pitch) + left;
    for (int x = 0; x < kMark; ++x) {
      const double dx = x + 0.5 - r, dy = y + 0.5 - r;
      const double disc = std::clamp(r - std::hypot(dx, dy), 0.0, 1.0);
      // Distance to the nearer diagonal, inside the cross's reach.
      const double along = std::max(std::abs(dx + dy), std::abs(dx - dy)) / std::sqrt(2.0);
      const double across = std::min(std::abs(dx - dy), std::abs(dx + dy)) / std::sqrt(2.0);
      const double cross = along <= arm + half ? std::clamp(half + 0.5 - across, 0.0, 1.0) : 0.0;
      Uint8 pr, pg, pb;
      SDL_GetRGB(row[x], s->format, &pr, &pg, &pb);
      pr = Mix(Mix(pr, kMarkRed.r, disc), 255, cross * disc);
      pg = Mix(Mix(pg, kMarkRed.g, disc), 255, cross * disc);
      pb = Mix(Mix(pb, kMarkRed.b, disc), 255, cross * disc);
      row[x] = SDL_MapRGB(s->format, pr, pg, pb);
    }
  }
  SDL_UnlockSurface(s);
}

SurfacePtr Text(TTF_Font* font, const std::string& text, int wrap) {
  const SDL_Color c{kText.r, kText.g, kText.b, 255};
  // An empty message still gets a box; SDL_ttf draws no empty line.
  SurfacePtr s(TTF_RenderUTF8_Blended_Wrapped(font, text.empty() ? " " : text.c_str(), c, static_cast<Uint32>(wrap)));
  if (!s) ThrowSdlError("error box: cannot draw the text");
  return s;
}

// The box's face and where its button is.
struct Face {
  SurfacePtr pixels;
  SDL_Rect button;
};

// The face for `message`, its text cut after the last whole line that keeps
// the box within `maxHeight`.
Face Compose(const std::string& message, int maxHeight) {
  LabelFonts fonts;
  TTF_Font* font = fonts.Get(kMessageFace, false, kMessageCell);
  // A word wider than a line (a long folder name) cannot wrap: it is shortened
  // in the middle instead, the full text being on standard error.
  const std::string fitted = FitWords(message, kWrapWidth, [font](std::string_view piece) {
    int w = 0;
    return TTF_SizeUTF8(font, std::string(piece).c_str(), &w, nullptr) == 0 ? w : 0;
  });
  // The lines are broken already; SDL_ttf breaks only at our line breaks.
  SurfacePtr text = Text(font, fitted, 0);
  SurfacePtr ok = Text(font, "OK", kButtonWidth);
  const int line = std::max(1, TTF_FontLineSkip(font));
  const int room = std::max(line, maxHeight - 2 * kMargin - kStrip);
  const int textHeight = std::min(text->h, room / line * line);
  const int width = std::max(kMinWidth, kMargin + kMark + kMarkGap + text->w + kMargin);
  const int page = kMargin + std::max(kMark, textHeight) + kMargin;
  Face face;
  face.pixels.reset(SDL_CreateRGBSurfaceWithFormat(0, width, page + kStrip, 32, SDL_PIXELFORMAT_XRGB8888));
  SDL_Surface* s = face.pixels.get();
  if (!s) ThrowSdlError("error box: cannot create its face");
  Fill(s, {0, 0, width, page}, kPage);
  Fill(s, {0, page, width, kStrip}, kStripColor);
  DrawMark(s, kMargin, kMargin);
  // One line sits level with the mark; more start at its top.
  SDL_Rect at{kMargin + kMark + kMarkGap, kMargin + std::max(0, (kMark - textHeight) / 2), text->w, textHeight};
  SDL_Rect part{0, 0, text->w, textHeight};
  if (SDL_BlitSurface(text.get(), &part, s, &at) != 0) ThrowSdlError("error box: cannot draw its text");
  face.button = {width - kMargin / 2 - kButtonWidth, page + (kStrip - kButtonHeight) / 2, kButtonWidth, kButtonHeight};
  Fill(s, face.button, kButtonEdge);
  const SDL_Rect inner{face.button.x + 2, face.button.y + 2, kButtonWidth - 4, kButtonHeight - 4};
  Fill(s, inner, kButtonFace);
  SDL_Rect label{face.button.x + (kButtonWidth - ok->w) / 2, face.button.y + (kButtonHeight - ok->h) / 2, ok->w, ok->h};
  if (SDL_BlitSurface(ok.get(), nullptr, s, &label) != 0) ThrowSdlError("error box: cannot draw its button");
  return face;
}

void Present(SDL_Window* window, SDL_Surface* face) {
  SDL_Surface* target = SDL_GetWindowSurface(window);
  if (!target) return;
  // A box that cannot be seen must not be waited on as if it were.
  if (SDL_BlitSurface(face, nullptr, target, nullptr) != 0) ThrowSdlError("error box: cannot draw it");
  if (SDL_UpdateWindowSurface(window) != 0) ThrowSdlError("error box: cannot show it");
}

bool Inside(const SDL_Rect& r, int x, int y) { return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h; }

// Keys, mouse, touch: the box takes all input while it is open.
bool IsInput(Uint32 type) { return type >= SDL_KEYDOWN && type < SDL_CLIPBOARDUPDATE; }

// Where the box goes: centred over the owner, then moved as little as needed
// to lie wholly within the usable part of the owner's screen, frame included
// (the owner's frame stands for the box's, which is not known until shown).
SDL_Point Place(int w, int h, SDL_Window* owner, const SDL_Rect& usable) {
  int top = 0, left = 0, bottom = 0, right = 0;
  SDL_Point at{usable.x + (usable.w - w) / 2, usable.y + (usable.h - h) / 2};
  if (owner) {
    int ox = 0, oy = 0, ow = 0, oh = 0;
    SDL_GetWindowPosition(owner, &ox, &oy);
    SDL_GetWindowSize(owner, &ow, &oh);
    at = {ox + (ow - w) / 2, oy + (oh - h) / 2};
    if (SDL_GetWindowBordersSize(owner, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
  }
  at.x = std::max(usable.x + left, std::min(at.x, usable.x + usable.w - right - w));
  at.y = std::max(usable.y + top, std::min(at.y, usable.y + usable.h - bottom - h));
  return at;
}

SDL_Rect UsableBounds(SDL_Window* owner) {
  const int display = owner ? std::max(0, SDL_GetWindowDisplayIndex(owner)) : 0;
  SDL_Rect r{0, 0, 0, 0};
  if (SDL_GetDisplayUsableBounds(display, &r) != 0 || r.w <= 0 || r.h <= 0) {
    if (SDL_GetDisplayBounds(display, &r) != 0) r = {0, 0, 1024, 600};  // the smallest screen we promise
  }
  return r;
}

// The keys that close the box.
constexpr SDL_Keycode kDismissKeys[] = {SDLK_RETURN, SDLK_KP_ENTER, SDLK_SPACE, SDLK_ESCAPE};

bool IsDismissKey(SDL_Keycode key) { return std::ranges::find(kDismissKeys, key) != std::end(kDismissKeys); }

}  // namespace

void ShowErrorBox(const std::string& title, const std::string& message, SDL_Window* owner) {
  const SDL_Rect usable = UsableBounds(owner);
  int frameTop = 0;
  if (owner) SDL_GetWindowBordersSize(owner, &frameTop, nullptr, nullptr, nullptr);
  const Face face = Compose(message, usable.h - frameTop);
  const int w = face.pixels->w, h = face.pixels->h;
  const SDL_Point at = Place(w, h, owner, usable);
  WindowPtr box(SDL_CreateWindow(title.c_str(), at.x, at.y, w, h, SDL_WINDOW_HIDDEN | SDL_WINDOW_SKIP_TASKBAR));
  if (!box) ThrowSdlError("error box: cannot create its window");
  SetStandardTitle(box.get(), title);
  // A dialog of the game window, where the desktop knows that: above it,
  // moved and closed but never minimised, maximised or resized.
  if (owner) SDL_SetWindowModalFor(box.get(), owner);
  MakeDialog(box.get());
  SDL_ShowCursor(SDL_ENABLE);  // hidden over the game, perhaps, but the box wants a click
  SDL_ShowWindow(box.get());
  SDL_RaiseWindow(box.get());
  Present(box.get(), face.pixels.get());
  // Keys already down now (the Return that started the game, a space held in
  // play) reach the box as fresh presses once it has the focus: they close it
  // only after they have gone up.
  HeldKeys held(box.get(), kDismissKeys);

  // Its own little loop. What belongs to the program's loop (quit, the game
  // window's events, our messages) waits and is put back afterwards.
  const Uint32 id = SDL_GetWindowID(box.get());
  std::vector<SDL_Event> later;
  bool pressed = false;  // the mouse went down on OK
  std::vector<std::unique_ptr<SDL_GameController, SdlFree<SDL_GameController, SDL_GameControllerClose>>> pads;
  for (bool open = true; open && !CloseRequested();) {
    SDL_Event e;
    // While a key is held from before, look again now and then: its release
    // may come with no event.
    const int wait = held.Any() ? 50 : -1;
    if (!SDL_WaitEventTimeout(&e, wait)) {
      if (wait < 0) ThrowSdlError("error box: cannot wait for events");
      held.Refresh();
      continue;
    }
    switch (e.type) {
      case SDL_QUIT:
        later.push_back(e);
        open = false;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.windowID != id) {
          later.push_back(e);
        } else if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
          open = false;
        } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
          Present(box.get(), face.pixels.get());
        }
        break;
      case SDL_KEYDOWN:
        // Only a press that began after the box showed: not an auto-repeat,
        // not a key held since before.
        if (e.key.windowID != id || e.key.repeat || !IsDismissKey(e.key.keysym.sym)) break;
        if (!held.Held(e.key.keysym.sym)) open = false;
        break;
      case SDL_KEYUP:
        // Asked of the display rather than taken from the event: losing the
        // focus also sends key-ups, for keys still down.
        held.Refresh();
        break;
      case SDL_CONTROLLERDEVICEADDED:
        // Opened here too, so a pad plugged in while the box shows can answer
        // it; the game's loop gets the event afterwards and opens it for play.
        if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) pads.emplace_back(c);
        later.push_back(e);
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        later.push_back(e);
        break;
      case SDL_CONTROLLERBUTTONDOWN:
        // A pad's A and B are OK, as on a console.
        if (e.cbutton.button == SDL_CONTROLLER_BUTTON_A || e.cbutton.button == SDL_CONTROLLER_BUTTON_B) open = false;
        break;
      case SDL_MOUSEBUTTONDOWN:
        pressed = e.button.windowID == id && e.button.button == SDL_BUTTON_LEFT &&
                  Inside(face.button, e.button.x, e.button.y);
        break;
      case SDL_MOUSEBUTTONUP:
        if (pressed && e.button.windowID == id && Inside(face.button, e.button.x, e.button.y)) open = false;
        pressed = false;
        break;
      default:
        // The window system's own events are for now only.
        if (!IsInput(e.type) && e.type != SDL_SYSWMEVENT) later.push_back(e);
        break;
    }
  }
  // Hidden, not destroyed: SDL 2.26 may still send its wake-up message to the
  // window it last waited in, from another thread, and a message to a
  // destroyed X window ends the program (BadWindow). SDL_Quit destroys it.
  SDL_HideWindow(box.get());
  static_cast<void>(box.release());
  for (SDL_Event& e : later) {
    if (SDL_PushEvent(&e) != 1) {
      NoteOnce(std::string("an event that came while the error box showed was lost: ") + SDL_GetError());
    }
  }
}

}  // namespace corvane
