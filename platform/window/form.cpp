// The window: creation with its icon, showing, closing, drawing and the dispatch of its events.
#include "platform/window/form.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <iostream>
#include <string>
#include <string_view>
#include <utility>

#include "platform/os/notes.h"
#include "platform/resources/resources.h"
#include "platform/sdl_error.h"
#include "platform/window/application.h"
#include "platform/window/keys.h"
#include "platform/window/messages.h"
#include "platform/window/placement.h"
#include "platform/window/timing_log.h"
#include "platform/window/window_system.h"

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
  const int fits = known ? AutoScale(settings_.ClientWidth, 0, 0, area) : 1;
  scale_ = settings_.Scale > 0 ? settings_.Scale : fits;
  if (known && scale_ > fits) {
    // Asked for, so said: a window larger than the screen would be cut off.
    ErrorLine() << "--scale " << scale_ << " does not fit the screen's usable " << usable.w << " x " << usable.h
                << " pixels: the window opens at scale " << fits << std::endl;
    scale_ = fits;
  }
  const int w = OwnWidth(), h = OwnHeight();
  if (known) {
    const Box kept = KeepInside({settings_.Left, settings_.Top, w, h}, area);
    settings_.Left = kept.x;
    settings_.Top = kept.y;
  }
  // A high-DPI drawable, where the desktop has one, gets the frame scaled to its pixels.
  const Uint32 flags = SDL_WINDOW_HIDDEN | View::WindowFlags();
  window_.reset(SDL_CreateWindow(settings_.Caption.c_str(), settings_.Left, settings_.Top, w, h, flags));
  if (!window_) ThrowSdlError("cannot create the window");
  // How the frames reach the window, chosen before anything else is asked of
  // it (SDL may make it anew for a renderer); the unusual path is told once.
  if (const std::string why = view_.ChoosePath(window_.get()); !why.empty()) {
    const auto hz = std::chrono::seconds(1) / RefreshPeriod();
    NoteOnce("note: frames go through the window's surface at " + std::to_string(hz) +
             " Hz, paced by the game's own timer: " + why);
  }
  SetStandardTitle(window_.get(), settings_.Caption);
  WatchScreen(window_.get());
  // Asked for before the window shows, so that it shows fullscreen.
  if (settings_.Fullscreen) GoFullscreen(true);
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
  if (std::exchange(shown_, true)) {
    // Shown already, for an error box: drawn afresh, as the box may have
    // covered it where the desktop keeps no copy.
    Invalidate();
    Update();
    return;
  }
  // Weston's kiosk shell never brings a shown window back after a box that
  // came up over it: on Wayland what may raise one (fonts, music) runs before
  // the window shows, so a box stands alone and the window follows it.
  const bool beforeShowing = std::string_view(SDL_GetCurrentVideoDriver()) == "wayland";
  if (beforeShowing && OnShown) OnShown();
  SDL_ShowWindow(window_.get());
  // The position names the outer frame; SDL places the client area. With the
  // borders known, the whole frame is kept inside the usable area.
  int top = 0, left = 0, bottom = 0, right = 0;
  if (!fullscreen_ && SDL_GetWindowBordersSize(window_.get(), &top, &left, &bottom, &right) == 0 && (top || left)) {
    Box frame{settings_.Left, settings_.Top, OwnWidth() + left + right, OwnHeight() + top + bottom};
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(std::max(0, SDL_GetWindowDisplayIndex(window_.get())), &usable) == 0) {
      frame = KeepInside(frame, {usable.x, usable.y, usable.w, usable.h});
    }
    SDL_SetWindowPosition(window_.get(), frame.x + left, frame.y + top);
  }
  SDL_RaiseWindow(window_.get());
  Settled();
  dirty_ = true;
  Update();
  if (!beforeShowing && OnShown) OnShown();
}

void TForm::SetCaption(const std::string& caption) {
  settings_.Caption = caption;
  if (!window_) return;
  SDL_SetWindowTitle(window_.get(), caption.c_str());
  SetStandardTitle(window_.get(), caption);
}

void TForm::SetFullscreen(bool on) {
  if (!window_ || on == fullscreen_) return;
  GoFullscreen(on);
  if (!Settled()) {
    // In a burst of switches SDL's idea of the state can lag behind the
    // window manager's, and SDL then sends nothing: asked again, from the
    // other side.
    GoFullscreen(!on);
    GoFullscreen(on);
    Settled();
  }
  Invalidate();
}

bool TForm::Settled() {
  int w = OwnWidth(), h = OwnHeight();
  if (fullscreen_) {
    SDL_Rect screen{};
    SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_.get())), &screen);
    w = screen.w;
    h = screen.h;
  }
  Settle(w, h);
  return actualW_ == w && actualH_ == h;
}

void TForm::GoFullscreen(bool on) {
  SDL_Window* w = window_.get();
  if (on && !WindowManagerRuns(w)) {
    // Nobody to ask for fullscreen: the window covers its screen itself, with no frame.
    SDL_Rect screen{};
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(w)), &screen) != 0) {
      ThrowSdlError("cannot go fullscreen");
    }
    SDL_GetWindowPosition(w, &windowedAt_.x, &windowedAt_.y);
    SDL_SetWindowBordered(w, SDL_FALSE);
    SDL_SetWindowSize(w, screen.w, screen.h);
    SDL_SetWindowPosition(w, screen.x, screen.y);
    ownFullscreen_ = true;
  } else if (on) {
    if (SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) ThrowSdlError("cannot go fullscreen");
  } else if (std::exchange(ownFullscreen_, false)) {
    SDL_SetWindowSize(w, OwnWidth(), OwnHeight());
    SDL_SetWindowBordered(w, SDL_TRUE);
    SDL_SetWindowPosition(w, windowedAt_.x, windowedAt_.y);
  } else {
    if (SDL_SetWindowFullscreen(w, 0) != 0) ThrowSdlError("cannot leave fullscreen");
    // The window's own size and fixed-size hints, asked for again: SDL restores
    // the size it last saw the window at, which fast switches can leave at
    // the screen's.
    SDL_SetWindowSize(w, OwnWidth(), OwnHeight());
  }
  fullscreen_ = on;
}

void TForm::Settle(int w, int h) {
  // The window manager answers in its own time, usually within milliseconds;
  // one that does not answer must not hold the game long.
  const Uint64 until = SDL_GetTicks64() + 500;
  for (;;) {
    SDL_PumpEvents();  // SDL's own view follows the window system's events
    ActualSize(window_.get(), actualW_, actualH_);
    if ((actualW_ == w && actualH_ == h) || SDL_GetTicks64() >= until) break;
    SDL_Delay(5);
  }
}

void TForm::KeepOnScreen(int w, int h) {
  SDL_Window* win = window_.get();
  if (ownFullscreen_) {
    SDL_SetWindowSize(win, w, h);
    Settle(w, h);
  } else if (!fullscreen_) {
    // A window left wholly off a screen that shrank could never be reached:
    // its frame is moved inside again.
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(win, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
    int x = 0, y = 0;
    SDL_GetWindowPosition(win, &x, &y);
    const Box frame{x - left, y - top, OwnWidth() + left + right, OwnHeight() + top + bottom};
    const Box kept = KeepInside(frame, {0, 0, w, h});
    if (kept != frame) SDL_SetWindowPosition(win, kept.x + left, kept.y + top);
  }
  Invalidate();
}

void TForm::ShowPointer(bool shown) {
  // Asked of SDL, not remembered: the error box shows the pointer too.
  if ((SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE) == shown) return;
  SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
  if (!shown) SDL_GetGlobalMouseState(&hiddenAt_.x, &hiddenAt_.y);
}

namespace {
constexpr Uint32 kPointerRest = 1000;  // ms without a move before the pointer hides
}  // namespace

bool TForm::PointerInWay() const {
  // In fullscreen, or over the window while play is under way.
  return shown_ && InPlay && InPlay(fullscreen_) && SDL_GetMouseFocus() == window_.get();
}

void TForm::UpdatePointer() {
  if (!PointerInWay()) {
    ShowPointer(true);
  } else if (SDL_GetTicks() - movedAt_ >= kPointerRest) {
    ShowPointer(false);
  }
}

int TForm::PointerWait() const {
  if (!window_ || closed_ || SDL_ShowCursor(SDL_QUERY) != SDL_ENABLE || !PointerInWay()) return -1;
  const Uint32 rested = SDL_GetTicks() - movedAt_;
  return rested >= kPointerRest ? 0 : static_cast<int>(kPointerRest - rested);
}

void TForm::Close() {
  if (closed_) return;
  closed_ = true;
  if (OnClose) Application.Guard(OnClose);
  window_.reset();
}

void TForm::Update() {
  if (!window_ || closed_) return;
  if (shown_) UpdatePointer();
  if (dirty_) Draw(Timer::Clock::now());
}

void TForm::Frame(Timer::Clock::time_point now) {
  if (!window_ || closed_) return;
  Draw(now);
}

Timer::Clock::duration TForm::RefreshPeriod() const {
  SDL_DisplayMode mode{};
  const int display = window_ ? std::max(0, SDL_GetWindowDisplayIndex(window_.get())) : 0;
  const int hz = SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
  return std::chrono::duration_cast<Timer::Clock::duration>(std::chrono::seconds(1)) / hz;
}

int TForm::FrameWait(Timer::Clock::time_point now) const {
  if (!MotionWanted()) return -1;
  if (!pacing_ || frameDue_ <= now) return 0;
  return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(frameDue_ - now).count());
}

void TForm::PaceFrames(Timer::Clock::time_point now) {
  if (!MotionWanted()) {
    pacing_ = false;
    return;
  }
  if (!std::exchange(pacing_, true)) {
    refresh_ = RefreshPeriod();  // read afresh each time motion starts: the window may have moved
    frameDue_ = now;
  }
  if (now < frameDue_) return;
  Invalidate();
  // On the grid the motion started on. Refreshes a stall missed are skipped, not
  // caught up, and a late frame is not followed by one at once: the next is the
  // first refresh of the grid at least half a refresh away.
  frameDue_ += refresh_;
  if (const auto soonest = now + refresh_ / 2; frameDue_ < soonest) {
    frameDue_ += ((soonest - frameDue_) / refresh_ + 1) * refresh_;
  }
}

void TForm::Draw(Timer::Clock::time_point at) {
  if (!OnPaint) return;
  dirty_ = false;
  frameTime_ = at;
  try {
    // The window surface is SDL's off-screen buffer for the window: at 1:1 the
    // frame is composed straight into it, and the update shows it in one piece.
    if (actualW_ <= 0) ActualSize(window_.get(), actualW_, actualH_);
    SDL_Surface* target = view_.Target(window_.get(), actualW_, actualH_);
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
      } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
        Invalidate();
      } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        // Read back, not taken from the event: SDL reports what it asked for.
        ActualSize(window_.get(), actualW_, actualH_);
        Invalidate();
      } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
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
    case SDL_KEYUP:
      if (OnKeyUp) {
        const std::uint16_t key = VirtualKeyCode(e.key.keysym.sym, e.key.keysym.scancode);
        Application.Guard([&] { OnKeyUp(key); });
      }
      break;
    case SDL_MOUSEMOTION: {
      // Only a real move: a window that changes size under a resting
      // pointer sends motion too.
      SDL_Point now{};
      SDL_GetGlobalMouseState(&now.x, &now.y);
      if (now.x != hiddenAt_.x || now.y != hiddenAt_.y || SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE) {
        movedAt_ = SDL_GetTicks();
        ShowPointer(true);
      }
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
      if (OnMouseDown) Application.Guard([&] { OnMouseDown(e.button.button); });
      Invalidate();
      break;
    case SDL_MOUSEBUTTONUP:
      if (OnMouseUp) Application.Guard([&] { OnMouseUp(e.button.button); });
      break;
    default:
      if (int w = 0, h = 0; ScreenResized(e, w, h)) {
        KeepOnScreen(w, h);
        break;
      }
      // Our own messages (the music's notifications) go to their handlers; the
      // rest to whoever asked for them (the gamepads). What nobody asked for
      // (text input, say) means nothing to this game.
      if (IsOwnMessage(e)) {
        Application.Guard([&] { DeliverMessage(e); });
      } else if (OnOtherEvent) {
        Application.Guard([&] { OnOtherEvent(e); });  // a key it makes asks for its own redraw
      }
      break;
  }
}

}  // namespace corvane
