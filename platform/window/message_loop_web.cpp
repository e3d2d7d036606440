// The browser's message loop: a pass on each of the page's animation frames.
// A page cannot block (the blocking loop needed ASYNCIFY, which waited in
// 1 ms sleeps and made the program a third larger), so the browser calls us
// when it is about to show a frame; the ticks that came due since the last
// one run, and the frame is presented.
#include <SDL.h>
#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <exception>
#include <functional>
#include <utility>
#include <vector>

#include "platform/window/application.h"
#include "platform/window/form.h"

namespace corvane {

namespace {

// clang-format off
// The page's part: the first frame marked for the page's measurements, and the
// files it fetches after that frame (the track, the faces, the pictures).
EM_JS(void, FirstFrameShown, (), {
  if (typeof performance === 'object' && performance.mark) performance.mark('corvane-first-frame');
  if (typeof Module.onFirstFrame === 'function') Module.onFirstFrame();
});
EM_JS(int, FilesArrived, (), { return Module.filesArrived ? 1 : 0; });
EM_JS(void, SlicesProgress, (double done), {
  if (typeof Module.onSlicesProgress === 'function') Module.onSlicesProgress(done);
});
// clang-format on

// An animation frame comes every 7 to 33 ms where the page is shown; a tick
// due in between is no stall, and runs on its own deadline, as many as came
// due. A longer gap (a frozen page, a tab brought back) is a stall: its
// periods are skipped as the desktop's timer skips them.
constexpr auto kStall = std::chrono::milliseconds(250);
// However many ticks a pass runs, it ends: a handler may keep a timer due.
constexpr int kMostExpiries = 64;

struct Loop {
  TForm* form = nullptr;
  std::function<void()> shown;  // the form's start-up work after the first frame
  bool started = false;
};
Loop loop;

// The enabled timer that came due first (the first made among equals), or null.
Timer* FirstDue(const TForm& form, Timer::Clock::time_point now) {
  Timer* first = nullptr;
  for (Timer* t : form.Timers()) {
    if (t->Enabled() && t->Due() <= now && (first == nullptr || t->Due() < first->Due())) first = t;
  }
  return first;
}

void Pass(void*) {
  TForm& form = *loop.form;
  if (!loop.started) {
    // Until the page has the files the game needs after the start picture,
    // keys and clicks wait in SDL's queue, and the timers hold.
    if (!FilesArrived()) return;
    loop.started = true;
    try {
      if (loop.shown) loop.shown();
    } catch (const std::exception& e) {
      // As the desktop ends its start-up: the game cannot go on without them.
      Application.ShowException(e);
      emscripten_cancel_main_loop();
      return;
    }
  }
  SDL_Event e;
  while (!form.Closed() && SDL_PollEvent(&e)) form.Dispatch(e);
  const auto now = Timer::Clock::now();
  for (int i = 0; i < kMostExpiries && !form.Closed(); ++i) {
    Timer* t = FirstDue(form, now);
    if (t == nullptr) break;
    Application.Fire(form, *t, now - t->Due() < kStall ? t->Due() : now);
  }
  if (form.Closed()) {
    emscripten_cancel_main_loop();
    return;
  }
  // In motion, each of the display's frames shows the picture for its moment,
  // part-way between the last two ticks; at rest (or with --no-smooth) only
  // what was asked for is drawn.
  if (form.InMotion && form.InMotion()) form.Frame(Timer::Clock::now());
  form.Update();
}

// The start-up work done a share at a time before the window opens.
struct Slices {
  std::function<bool()> slice;
  std::function<double()> done;
  std::function<int()> then;
  std::function<int(const std::exception&)> failed;
};
Slices slices;
// A pass's share: a frame at 60 Hz keeps time for the page's own drawing.
constexpr auto kSliceTime = std::chrono::milliseconds(10);

// A pass's worth of slices; whether more is to come. What a slice throws leaves.
bool Share() {
  const auto end = std::chrono::steady_clock::now() + kSliceTime;
  bool more = true;
  while (more && std::chrono::steady_clock::now() < end) more = slices.slice();
  return more;
}

// The window's loop takes over in `then` (Run does not return); a start that
// fails before it ends the program with its status, as main would.
void SlicePass(void*) {
  bool more = false;
  try {
    more = Share();
  } catch (const std::exception& e) {
    emscripten_cancel_main_loop();
    emscripten_force_exit(slices.failed(e));
    return;
  }
  SlicesProgress(more ? slices.done() : 1.0);
  if (more) return;
  emscripten_cancel_main_loop();
  emscripten_force_exit(slices.then());
}

}  // namespace

int TApplication::RunInSlices(const std::function<bool()>& slice, const std::function<double()>& done,
                              const std::function<int()>& then,
                              const std::function<int(const std::exception&)>& failed) {
  slices = Slices{slice, done, then, failed};
  // Work that fits in one share (no replay, a short one) holds nothing up.
  bool more = false;
  try {
    more = Share();
  } catch (const std::exception& e) {
    return failed(e);
  }
  if (!more) {
    SlicesProgress(1.0);
    return then();
  }
  SlicesProgress(done());
  // Never returns: main is left with its stack unwound, so what the slices use
  // lives outside it (LoopKept), as in Run.
  emscripten_set_main_loop_arg(SlicePass, nullptr, 0, true);
  return 0;
}

void TApplication::Run(TForm& form) {
  MainForm = &form;
  loop.form = &form;
  // The first frame, the start picture, is all the program carries; the rest
  // of the start-up waits for the page's files.
  loop.shown = std::exchange(form.OnShown, nullptr);
  form.Show();
  FirstFrameShown();
  // Never returns: the browser runs the passes. Leaving main unwinds its stack
  // (its destructors run), so what the passes use lives outside it (LoopKept).
  emscripten_set_main_loop_arg(Pass, nullptr, 0, true);
}

}  // namespace corvane
