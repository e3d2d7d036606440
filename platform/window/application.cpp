#include "platform/window/application.h"

#include <SDL.h>

#include <clocale>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdlib>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drivers.h"
#include "platform/errorbox/error_box.h"
#include "platform/os/close_deadline.h"
#include "platform/os/notes.h"
#include "platform/os/quoted.h"
#include "platform/os/signals.h"
#include "platform/sdl_error.h"
#include "platform/window/form.h"

namespace corvane {

TApplication Application;

namespace {
// Drivers that draw nowhere: a window there cannot be seen, nor a box dismissed.
bool Headless(std::string_view driver) { return driver == "offscreen" || driver == "dummy" || driver == "evdev"; }

// Which displays were tried, for the error when none answered: the player
// needs to hear "not set" only when nothing is set.
std::string DisplaysTried() {
  std::string tried;
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') continue;
    tried += (tried.empty() ? " at " : " nor at ") + std::string(name) + "=" + Quoted(value);
  }
  return tried.empty() ? " (neither DISPLAY nor WAYLAND_DISPLAY is set)" : tried;
}
#ifndef _WIN32
// An environment variable set for a scope, then as it was (unset, or its value).
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* was = std::getenv(name)) was_ = was;
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (was_) {
      setenv(name_, was_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> was_;
};
#endif
}  // namespace

void TApplication::Initialize() {
  // Captions are UTF-8 ("Corvane – replay"); Xlib converts a window's title
  // through the C library's locale, which stays plain ASCII until the program
  // picks one, and then drops the title's UTF-8 form.
  std::setlocale(LC_CTYPE, "C.UTF-8");
#if defined(__GLIBC__)
  // Pictures and decoding buffers of a frame's size come and go at start-up
  // and at the first round. Mapped each on their own, they go back to the
  // system when freed; glibc would otherwise raise this threshold after the
  // first such free and keep the later ones in its heap for good.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
  // The windows' class (WM_CLASS on X11, the app id on Wayland) ties them to
  // the desktop entry of that name: its icon and name in the task bar. SDL
  // reads these when its video starts; a player's own setting stands.
#ifndef _WIN32
  if (!AppId.empty()) {
    setenv("SDL_VIDEO_X11_WMCLASS", AppId.c_str(), 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", AppId.c_str(), 0);
  }
#endif
  {
#ifndef _WIN32
    // The game reads keys, never text, so the input method SDL opens on X11
    // has nothing to compose; yet it parses the locale's compose table first,
    // thousands of lines for a UTF-8 locale: 60 % of the work before the first
    // frame. An empty table for that moment; the player's own setting is back
    // right after.
    const ScopedEnv noCompose("XCOMPOSEFILE", "/dev/null");
#endif
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) ThrowSdlError("cannot start SDL video");
  }
  initialized_ = true;
  RouteCloseSignals();
  // With no reachable display SDL falls back to a driver that draws nowhere;
  // the game would then run, and play its music, with no window to be seen.
  const std::string_view driver = SDL_GetCurrentVideoDriver();
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (Headless(driver) && (asked == nullptr || SDL_strcasecmp(asked, driver.data()) != 0)) {
    Finalize();
    throw std::runtime_error("cannot open a window: no display could be reached" + DisplaysTried());
  }
  NoteDriver("video", driver.data());
  // Frames are composed in software and shown through the window surface. On
  // X11 SDL's native framebuffer (shared memory) does that at a tenth of the
  // cost of its GL path; Windows, offscreen and dummy have one too. Wayland has
  // no native framebuffer, and with the hint set there SDL gives no window
  // surface at all.
  if (driver == "x11" || driver == "windows" || driver == "offscreen" || driver == "dummy") {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
}

void TApplication::Finalize() {
  if (initialized_) {
    StopRoutingToSdl();
    SDL_Quit();
  }
  initialized_ = false;
}

void TApplication::Guard(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    ShowException(e);
  }
}

void TApplication::ShowException(const std::exception& e) { ShowError(e.what()); }

void TApplication::ShowError(const std::string& message) {
  ErrorLine() << message << std::endl;
  SDL_Window* owner = MainForm ? MainForm->Handle() : nullptr;
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || Headless(SDL_GetCurrentVideoDriver())) return;
  // The box belongs to the game window: on X11 that shows first, with its
  // frame painted, so the box never stands over a blank window or none at
  // all. (Weston's kiosk shell, showing one window at a time, then never
  // brought the game window back after the box.)
  if (MainForm && !MainForm->Closed() && std::string_view(SDL_GetCurrentVideoDriver()) == "x11") MainForm->Show();
#ifdef _WIN32
  // The system's own box, which looks like every other on the desktop.
  WaitForBox([&] { SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, Title.c_str(), message.c_str(), owner); });
#else
  // Ours on X11 and Wayland: SDL's forks a child there, needs the server's core
  // fonts (X11) or zenity (Wayland), does not wrap, and can open off-screen.
  try {
    WaitForBox([&] { ShowErrorBox(Title, message, owner); });
  } catch (const std::exception& e) {
    ErrorLine() << "no error box could be shown: " << e.what() << std::endl;
  }
#endif
}

void TApplication::Fire(TForm& form, Timer& t, Timer::Clock::time_point at) {
  t.Expired(at);
  const bool redraws = t.Redraws;  // read now: the timer may go while its handler runs
  if (t.OnTimer) {
    const std::function<void()> handler = t.OnTimer;  // the timer may go while it runs
    Guard(handler);
  }
  if (redraws) form.Invalidate();
}

// The browser's loop runs on its animation frames instead (message_loop_web.cpp).
#ifndef __EMSCRIPTEN__
int TApplication::RunInSlices(const std::function<bool()>& slice, const std::function<double()>& /*done*/,
                              const std::function<int()>& then,
                              const std::function<int(const std::exception&)>& failed) {
  // Nothing shows yet that could wait for it.
  try {
    while (slice()) {
    }
  } catch (const std::exception& e) {
    return failed(e);
  }
  return then();
}

void TApplication::Run(TForm& form) {
  MainForm = &form;
  form.Show();
#if defined(__GLIBC__)
  // The window's start-up (fontconfig, the fonts, the music) freed much of
  // what it read with in the middle of the heap, where glibc keeps it.
  malloc_trim(0);
#endif
  while (!form.Closed()) {
    // Sleep until the next message or the earliest due timer.
    const auto now = Timer::Clock::now();
    int timeout = -1;
    for (const Timer* t : form.Timers()) {
      if (!t->Enabled()) continue;
      const auto wait = std::chrono::ceil<std::chrono::milliseconds>(t->Due() - now).count();
      const int ms = static_cast<int>(std::max<long long>(0, wait));
      timeout = timeout < 0 ? ms : std::min(timeout, ms);
    }
    for (const int wait : {form.PointerWait(), form.FrameWait(now)}) {
      if (wait >= 0) timeout = timeout < 0 ? wait : std::min(timeout, wait);
    }
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, timeout)) {
      form.Dispatch(e);
      while (!form.Closed() && SDL_PollEvent(&e)) form.Dispatch(e);
    }
    // By index, read afresh each time: a handler may make or destroy timers. One
    // that shifts down past the index is only seen on the next pass, at once.
    const std::vector<Timer*>& timers = form.Timers();
    for (std::size_t i = 0; i < timers.size(); ++i) {  // NOLINT(modernize-loop-convert): see above
      Timer* t = timers[i];
      const auto at = Timer::Clock::now();
      if (form.Closed() || !t->Enabled() || at < t->Due()) continue;
      Fire(form, *t, at);
    }
    form.PaceFrames(Timer::Clock::now());
    form.Update();
  }
  EndCloseDeadline();
  MainForm = nullptr;
}
#endif

}  // namespace corvane
