// Our stand-in for the desktop toolkit's window: a fixed-size top-level window
// with a caption, an icon, key-down events with virtual key codes, periodic
// timers, a frame presented in one piece, and closing by the user or from code.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/sdl_ptrs.h"
#include "platform/timer.h"

namespace corvane {

class TForm {
 public:
  struct Settings {
    std::string Caption;
    int ClientWidth = 0;
    int ClientHeight = 0;
    int Left = 0;  // outer frame's position on the screen
    int Top = 0;
  };

  explicit TForm(Settings settings);
  virtual ~TForm();
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;

  std::function<void()> OnCreate;
  std::function<void()> OnClose;
  std::function<void(std::uint16_t key)> OnKeyDown;
  // Composes the frame straight into the window's surface, ClientWidth x
  // ClientHeight; the form then shows it in one piece.
  std::function<void(SDL_Surface* target)> OnPaint;

  // Creates the window (hidden until Show) with the icon from the named embedded
  // picture, then runs OnCreate.
  void Create(const char* iconResource);
  void Show();
  // Runs OnClose, then destroys the window; the message loop ends with it.
  void Close();
  bool Closed() const { return closed_; }

  // Asks for a redraw once the current message has been handled.
  void Invalidate() { dirty_ = true; }
  // Draws now if a redraw was asked for.
  void Update();

  // One message from the loop; returns after its handler ran.
  void Dispatch(const SDL_Event& e);

  const std::vector<Timer*>& Timers() const { return timers_; }
  SDL_Window* Handle() const { return window_.get(); }

 private:
  friend class Timer;
  Settings settings_;
  WindowPtr window_;
  std::vector<Timer*> timers_;  // those alive, in the order they were made
  int timersMade_ = 0;
  bool closed_ = false;
  bool dirty_ = true;
};

}  // namespace corvane
