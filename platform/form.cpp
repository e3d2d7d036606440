#include "platform/form.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/application.h"
#include "platform/keys.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/sdl_error.h"

namespace corvane {

void ThrowSdlError(const std::string& what) { throw std::runtime_error(what + ": " + SDL_GetError()); }

namespace {

// An opt-in record of the window's timing, for `make bench`: with CORVANE_TICK_LOG
// naming a file, every timer start and expiry and the moment the first frame was
// shown go there, one line each. Steady-clock times in ns; the first frame also
// in wall-clock ns, to compare with the moment the process was started.
class TimingLog {
 public:
  static TimingLog& Get() {
    static TimingLog log;
    return log;
  }
  ~TimingLog() {
    if (file_) std::fclose(file_);
  }
  void Started(int timer, Timer::Clock::time_point due) {
    if (file_) std::fprintf(file_, "start %d %lld\n", timer, Ns(due));
  }
  void Expired(int timer, Timer::Clock::time_point due, Timer::Clock::time_point now) {
    if (file_) std::fprintf(file_, "tick %d %lld %lld\n", timer, Ns(due), Ns(now));
  }
  void Presented() {
    if (!file_ || shown_) return;
    shown_ = true;
    const auto wall = std::chrono::system_clock::now().time_since_epoch();
    std::fprintf(file_, "frame %lld %lld\n", Ns(Timer::Clock::now()),
                 static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(wall).count()));
    std::fflush(file_);
  }

 private:
  TimingLog() {
    if (const char* path = std::getenv("CORVANE_TICK_LOG")) file_ = std::fopen(path, "w");
  }
  static long long Ns(Timer::Clock::time_point t) {
    return static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count());
  }
  std::FILE* file_ = nullptr;
  bool shown_ = false;
};

}  // namespace

Timer::Timer(TForm& owner) : index_(static_cast<int>(owner.timers_.size())) { owner.timers_.push_back(this); }

void Timer::SetEnabled(bool on) {
  if (on && !enabled_) {
    due_ = Clock::now() + std::chrono::milliseconds(Interval);
    TimingLog::Get().Started(index_, due_);
  }
  enabled_ = on;
}

void Timer::Expired(Clock::time_point now) {
  TimingLog::Get().Expired(index_, due_, now);
  const auto period = std::chrono::milliseconds(Interval);
  due_ += period;
  // After a stall (a dragged window, a stopped process, a busy machine) the
  // periods that went by are skipped, not fired as a burst of catch-up ticks,
  // and the next tick stays on the grid that began when the timer was enabled.
  if (due_ <= now) {
    const auto missed = (now - due_) / period + 1;
    due_ += missed * period;
    skipped_ += missed;
  }
}

TForm::TForm(Settings settings) : settings_(std::move(settings)) {}

TForm::~TForm() {
  if (Application.MainForm == this) Application.MainForm = nullptr;
}

void TForm::Create(const char* iconResource) {
  window_.reset(SDL_CreateWindow(settings_.Caption.c_str(), settings_.Left, settings_.Top,
                                 settings_.ClientWidth, settings_.ClientHeight, SDL_WINDOW_HIDDEN));
  if (!window_) ThrowSdlError("cannot create the window");
  // The first window is the main one: error boxes from its creation belong to it.
  if (!Application.MainForm) Application.MainForm = this;
  const auto bytes = Resource(iconResource);
  if (const SurfacePtr icon{SDL_LoadBMP_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1)}) {
    SDL_SetWindowIcon(window_.get(), icon.get());
  }
  if (OnCreate) Application.Guard(OnCreate);
}

void TForm::Show() {
  if (!window_) return;
  SDL_ShowWindow(window_.get());
  // The position names the outer frame; SDL places the client area.
  int top = 0, left = 0;
  if (SDL_GetWindowBordersSize(window_.get(), &top, &left, nullptr, nullptr) == 0 && (top || left)) {
    SDL_SetWindowPosition(window_.get(), settings_.Left + left, settings_.Top + top);
  }
  SDL_RaiseWindow(window_.get());
  dirty_ = true;
  Update();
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
  Application.Guard([&] {
    // The window surface is SDL's off-screen buffer for the window: the frame is
    // composed straight into it, and the update shows it in one piece.
    SDL_Surface* target = SDL_GetWindowSurface(window_.get());
    if (!target) ThrowSdlError("cannot get the window's surface to draw on");
    OnPaint(target);
    if (SDL_UpdateWindowSurface(window_.get()) != 0) ThrowSdlError("cannot show the frame");
    TimingLog::Get().Presented();
  });
}

void TForm::Dispatch(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      Close();
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
        Close();
      } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                 e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        Invalidate();
      }
      break;
    case SDL_KEYDOWN:  // auto-repeats included
      if (OnKeyDown) {
        const std::uint16_t key = VirtualKeyCode(e.key.keysym.sym, e.key.keysym.scancode);
        Application.Guard([&] { OnKeyDown(key); });
      }
      Invalidate();
      break;
    default:
      // Our own messages (the music's notifications) go to their handlers;
      // SDL's other events (mouse, focus, text input) mean nothing to this game.
      if (IsOwnMessage(e)) Application.Guard([&] { DeliverMessage(e); });
      break;
  }
}

}  // namespace corvane
