// Our stand-in for the desktop toolkit's window: a fixed-size top-level window
// with a caption, an icon, key-down events with virtual key codes, periodic
// timers, a frame presented in one piece, and closing by the user or from code.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/sdl_ptrs.h"
#include "platform/window/timer.h"
#include "platform/window/view.h"

namespace corvane {

// What comes with a key-down besides its code.
struct KeyShift {
  bool Alt = false;     // an Alt key is held
  bool Repeat = false;  // an auto-repeat of a held key
};

class TForm {
 public:
  struct Settings {
    std::string Caption;
    int ClientWidth = 0;
    int ClientHeight = 0;
    int Left = 0;  // outer frame's position on the screen, kept inside the display
    int Top = 0;
    int Scale = 1;  // the client area this many times as large; 0: the largest that fits
    bool Fullscreen = false;
  };

  explicit TForm(Settings settings);
  virtual ~TForm();
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;

  std::function<void()> OnCreate;
  std::function<void()> OnClose;
  std::function<void(std::uint16_t key, KeyShift shift)> OnKeyDown;
  // A key let go; SDL also lets go of every key it holds when the window loses the focus.
  std::function<void(std::uint16_t key)> OnKeyUp;
  std::function<void(int button)> OnMouseDown;  // SDL_BUTTON_LEFT, ...
  std::function<void(int button)> OnMouseUp;
  // The window lost the keyboard focus or was minimised.
  std::function<void()> OnDeactivate;
  // SDL events the form has no use for itself, such as the gamepads'.
  std::function<void(const SDL_Event& e)> OnOtherEvent;
  // Composes the frame, ClientWidth x ClientHeight, into the target: at 1:1
  // the window's own surface; larger, a frame the form then scales. The form
  // shows it in one piece.
  std::function<void(SDL_Surface* target)> OnPaint;
  // Whether a pointer resting over the picture is in the way, given whether
  // the window is fullscreen: it is hidden then until it moves.
  std::function<bool(bool fullscreen)> InPlay;
  // Whether frames between the ticks are wanted now (a round in motion): the
  // form then shows one every refresh of the display, on a drift-free schedule
  // of its own, besides those Invalidate asks for.
  std::function<bool()> InMotion;
  // Runs once Show has put the first frame on the screen (on Wayland just
  // before it shows the window): start-up work the first frame does not need
  // goes here. What it throws leaves Show.
  std::function<void()> OnShown;

  // Creates the window (hidden until Show) with the icon from the named embedded
  // picture, then runs OnCreate.
  void Create(const char* iconResource);
  void Show();
  // The window's title, UTF-8.
  void SetCaption(const std::string& caption);
  // Runs OnClose, then destroys the window; the message loop ends with it.
  void Close();
  bool Closed() const { return closed_; }

  // Switches between the window and fullscreen on the window's display, then
  // reads back the size the window really has.
  void SetFullscreen(bool on);
  bool Fullscreen() const { return fullscreen_; }
  int Scale() const { return scale_; }

  // Asks for a redraw once the current message has been handled.
  void Invalidate() { dirty_ = true; }
  // Draws now if a redraw was asked for.
  void Update();
  // The moment the frame being drawn stands for: OnPaint draws the picture a
  // display shows then.
  Timer::Clock::time_point FrameTime() const { return frameTime_; }
  // Draws and shows the frame for `now` at once, whatever was asked: the one
  // call a loop of another kind (the page's animation frames) makes a frame.
  void Frame(Timer::Clock::time_point now);
  // For the loop: milliseconds until the next frame of the motion is due (0:
  // now), or -1 while none is wanted; and, once one is due, asks for it and
  // moves the schedule on.
  int FrameWait(Timer::Clock::time_point now) const;
  void PaceFrames(Timer::Clock::time_point now);
  // The time between two refreshes of the window's display; 60 Hz where its
  // mode does not say (Xvfb says 0).
  Timer::Clock::duration RefreshPeriod() const;

  // Milliseconds until a pointer resting in the way is due to hide (the loop
  // wakes for it even when no frame comes), or -1.
  int PointerWait() const;

  // One message from the loop; returns after its handler ran.
  void Dispatch(const SDL_Event& e);

  const std::vector<Timer*>& Timers() const { return timers_; }
  SDL_Window* Handle() const { return window_.get(); }

 private:
  friend class Timer;
  void GoFullscreen(bool on);
  // Waits a little for the window manager to give the window the size it was
  // asked for, then reads back the size it really has.
  void Settle(int w, int h);
  // Settle for the size the current mode asks for; whether the window has it.
  bool Settled();
  // The client area's size when not fullscreen.
  int OwnWidth() const { return settings_.ClientWidth * scale_; }
  int OwnHeight() const { return settings_.ClientHeight * scale_; }
  // Keeps the window on a screen that has become smaller.
  void KeepOnScreen(int w, int h);
  bool MotionWanted() const { return window_ && !closed_ && InMotion && InMotion(); }
  void Draw(Timer::Clock::time_point at);
  void ShowPointer(bool shown);
  void UpdatePointer();
  bool PointerInWay() const;
  Settings settings_;
  WindowPtr window_;
  std::vector<Timer*> timers_;  // those alive, in the order they were made
  int timersMade_ = 0;
  View view_;
  int scale_ = 1;
  bool fullscreen_ = false;
  bool ownFullscreen_ = false;     // no window manager: the window covers the screen itself
  SDL_Point windowedAt_{};         // where it was before that
  int actualW_ = 0, actualH_ = 0;  // the client area the window really has
  bool shown_ = false;
  Uint32 movedAt_ = 0;          // when the pointer last moved
  SDL_Point hiddenAt_{-1, -1};  // where it was when it was hidden
  bool closed_ = false;
  bool dirty_ = true;
  bool drawFailed_ = false;  // the last frame could not be drawn, and the player was told
  bool pacing_ = false;      // frames of the motion are being shown
  Timer::Clock::duration refresh_{};
  Timer::Clock::time_point frameDue_{};   // the next frame of the motion
  Timer::Clock::time_point frameTime_{};  // the moment the frame being drawn stands for
};

}  // namespace corvane
