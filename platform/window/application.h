// Our stand-in for the toolkit's application object: its title, the message
// loop, and the error box for errors raised inside a handler.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/window/timer.h"

namespace corvane {

class TForm;

// An object the message loop uses, made on the heap. On the desktop it ends
// with its owner's scope, as a local would. In the browser main is left while
// the loop goes on: emscripten unwinds the stack to leave it, and under wasm's
// own exceptions that unwind runs the destructors on its way, so there the
// object is kept for the page's life.
template <class T>
class LoopKept {
 public:
  template <class... Args>
  explicit LoopKept(Args&&... args) : object_(std::make_unique<T>(std::forward<Args>(args)...)) {}
  LoopKept(const LoopKept&) = delete;
  LoopKept& operator=(const LoopKept&) = delete;
  ~LoopKept() {  // NOLINT(modernize-use-equals-default): not trivial in the browser
#ifdef __EMSCRIPTEN__
    static_cast<void>(object_.release());
#endif
  }
  T& operator*() const { return *object_; }
  T* operator->() const { return object_.get(); }

 private:
  std::unique_ptr<T> object_;
};

class TApplication {
 public:
  std::string Title;
  // The desktop's name for the program, its desktop entry's: the class of
  // every window it opens.
  std::string AppId;

  // Starts SDL's video and events; throws on failure.
  void Initialize();
  // Runs the message loop until the main form closes. Between messages the
  // thread sleeps in SDL's event wait until the next timer is due. In the
  // browser the loop runs on the page's animation frames and Run never returns.
  void Run(TForm& mainForm);
  // Start-up work too long for one go, before the window opens (a long
  // replay's check): `slice` does a share and says whether more is to come,
  // `done` says how far it is (0 to 1), then `then` goes on with the start and
  // its status is the program's. What a slice throws goes to `failed` instead,
  // whose status is. On the desktop all in one go; in the browser a few
  // milliseconds of it on each of the page's animation frames, the page told
  // how far it is (Module.onSlicesProgress), and this never returns.
  int RunInSlices(const std::function<bool()>& slice, const std::function<double()>& done,
                  const std::function<int()>& then, const std::function<int(const std::exception&)>& failed);
  // Runs a due timer's handler as at `at`, then asks for the redraw it wants.
  void Fire(TForm& form, Timer& t, Timer::Clock::time_point at);
  // Shuts SDL down. Called from main rather than from a destructor: when the X
  // server goes away Xlib exits the process, and SDL must not touch the dead
  // display from the exit handlers.
  void Finalize();

  // Runs one handler; an error raised inside it is shown in the error box and
  // the rest of that handler is skipped.
  void Guard(const std::function<void()>& handler);
  void ShowException(const std::exception& e);
  // Writes the message to standard error and shows it in the error box: SDL's
  // on Windows, ours elsewhere. Returns once the box is
  // dismissed, or at once when a close signal has come.
  void ShowError(const std::string& message);

  // The window the error box belongs to, if any: the first form, from its
  // creation on.
  TForm* MainForm = nullptr;

 private:
  bool initialized_ = false;
};

extern TApplication Application;

}  // namespace corvane
