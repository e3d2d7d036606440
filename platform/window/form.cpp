// The window: creation with its icon, showing, closing, drawing and the dispatch of its events.
#include "platform/window/form.h"

#include <SDL.h>

#include <exception>
#include <utility>

#include "platform/os/notes.h"
#include "platform/resources/resources.h"
#include "platform/sdl_error.h"
#include "platform/window/application.h"
#include "platform/window/keys.h"
#include "platform/window/messages.h"
#include "platform/window/placement.h"
#include "platform/window/timing_log.h"

namespace corvane {

TForm::TForm(Settings settings)
    : settings_(std::move(settings)), view_(settings_.ClientWidth, settings_.ClientHeight) {}

TForm::~TForm() {
  if (Application.MainForm == this) Application.MainForm = nullptr;
  for (Timer* t : timers_) t->owner_ = nullptr;  // a timer that outlives its form forgets it
}

void TForm::Create(const char* iconResource) {
  // The display the window was designed for, or the first: its usable area
  // (without panels) decides the scale and keeps the window on screen.
  const SDL_Point at{settings_.Left, settings_.Top};
  const int display = std::max(0, SDL_GetPointDisplayIndex(&at));
  SDL_Rect usable{};
  const bool known = SDL_GetDisplayUsableBounds(display, &usable) == 0;
  const Box area{usable.x, usable.y, usable.w, usable.h};
  scale_ = settings_.Scale > 0 ? settings_.Scale : known ? AutoScale(settings_.ClientWidth, 0, 0, area) : 1;
  const int w = settings_.ClientWidth * scale_, h = settings_.ClientHeight * scale_;
  if (known) {
    const Box kept = KeepInside({settings_.Left, settings_.Top, w, h}, area);
    settings_.Left = kept.x;
    settings_.Top = kept.y;
  }
  fullscreen_ = settings_.Fullscreen;
  // A high-DPI drawable, where the desktop has one, gets the frame scaled to its pixels.
  const Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI | (fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  window_.reset(SDL_CreateWindow(settings_.Caption.c_str(), settings_.Left, settings_.Top, w, h, flags));
  if (!window_) ThrowSdlError("cannot create the window");
  // The first window is the main one: error boxes from its creation belong to it.
  if (!Application.MainForm) Application.MainForm = this;
  const auto bytes = Resource(iconResource);
  if (const SurfacePtr icon{SDL_LoadBMP_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1)}) {
    SDL_SetWindowIcon(window_.get(), icon.get());
  } else {
    NoteOnce(std::string("the window has no icon: ") + SDL_GetError());
  }
  if (OnCreate) Application.Guard(OnCreate);
}

void TForm::Show() {
  if (!window_) return;
  SDL_ShowWindow(window_.get());
  // The position names the outer frame; SDL places the client area. With the
  // borders known, the whole frame is kept inside the usable area.
  int top = 0, left = 0, bottom = 0, right = 0;
  if (!fullscreen_ && SDL_GetWindowBordersSize(window_.get(), &top, &left, &bottom, &right) == 0 &&
      (top || left)) {
    Box frame{settings_.Left, settings_.Top, settings_.ClientWidth * scale_ + left + right,
              settings_.ClientHeight * scale_ + top + bottom};
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(std::max(0, SDL_GetWindowDisplayIndex(window_.get())), &usable) == 0) {
      frame = KeepInside(frame, {usable.x, usable.y, usable.w, usable.h});
    }
    SDL_SetWindowPosition(window_.get(), frame.x + left, frame.y + top);
  }
  SDL_RaiseWindow(window_.get());
  dirty_ = true;
  Update();
}

void TForm::SetCaption(const std::string& caption) {
  settings_.Caption = caption;
  if (window_) SDL_SetWindowTitle(window_.get(), caption.c_str());
}

void TForm::SetFullscreen(bool on) {
  if (!window_ || on == fullscreen_) return;
  if (SDL_SetWindowFullscreen(window_.get(), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    ThrowSdlError(on ? "cannot go fullscreen" : "cannot leave fullscreen");
  }
  fullscreen_ = on;
  Invalidate();
}

void TForm::Close() {
  if (closed_) return;
  closed_ = true;
  if (OnClose) Application.Guard(OnClose);
  window_.reset();
}

void TForm::Update() {
  if (!dirty_ || !window_ || closed_ || !OnPaint) return;
  dirty_ = false;
  try {
    // The window surface is SDL's off-screen buffer for the window: at 1:1 the
    // frame is composed straight into it, and the update shows it in one piece.
    SDL_Surface* target = view_.Target(window_.get());
    if (!target) ThrowSdlError("cannot get the window's surface to draw on");
    OnPaint(target);
    if (view_.Present(window_.get()) != 0) ThrowSdlError("cannot show the frame");
    TimingLog::Get().Presented();
    drawFailed_ = false;
  } catch (const std::exception& e) {
    // Shown once, not a box for every frame; the next frames still try, and a
    // failure after a frame that worked is shown again.
    if (!std::exchange(drawFailed_, true)) Application.ShowException(e);
  }
}

void TForm::Dispatch(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      Close();
      break;
    case SDL_WINDOWEVENT:
      // Only this window's: another window's close button (the error box's,
      // say) must not end the game.
      if (!window_ || e.window.windowID != SDL_GetWindowID(window_.get())) break;
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
        Close();
      } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                 e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        Invalidate();
      } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                 e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
        // The player looks elsewhere: the game may want to hold still.
        if (OnDeactivate) Application.Guard(OnDeactivate);
        Invalidate();
      }
      break;
    case SDL_KEYDOWN:  // auto-repeats included
      if (OnKeyDown) {
        const std::uint16_t key = VirtualKeyCode(e.key.keysym.sym, e.key.keysym.scancode);
        const KeyShift shift{.Alt = (e.key.keysym.mod & KMOD_ALT) != 0, .Repeat = e.key.repeat != 0};
        Application.Guard([&] { OnKeyDown(key, shift); });
      }
      Invalidate();
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (OnMouseDown) Application.Guard([&] { OnMouseDown(e.button.button); });
      Invalidate();
      break;
    default:
      // Our own messages (the music's notifications) go to their handlers; the
      // rest to whoever asked for them (the gamepads). Focus gained, motion and
      // text input mean nothing to this game.
      if (IsOwnMessage(e)) {
        Application.Guard([&] { DeliverMessage(e); });
      } else if (OnOtherEvent) {
        Application.Guard([&] { OnOtherEvent(e); });  // a key it makes asks for its own redraw
      }
      break;
  }
}

}  // namespace corvane
