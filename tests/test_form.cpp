// The window's dispatch through the real loop: a close event closes the game only
// when it names the game's own window.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/window/application.h"
#include "platform/window/form.h"

namespace corvane {
namespace {

void PushWindowEvent(Uint32 windowId, Uint8 event) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = windowId;
  e.window.event = event;
  ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

TEST(Form, ClosesOnlyOnItsOwnWindowsCloseEvent) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  Application.Initialize();
  TForm form({.Caption = "t", .ClientWidth = 8, .ClientHeight = 8});
  form.Create("icon");
  const Uint32 own = SDL_GetWindowID(form.Handle());
  ASSERT_NE(own, 0u) << SDL_GetError();
  // Another window's close, then (a tick later, once the loop has taken it) ours.
  PushWindowEvent(own + 1, SDL_WINDOWEVENT_CLOSE);
  Timer later(form);
  later.Interval = 50;
  bool openAtTick = false;
  later.OnTimer = [&] {
    openAtTick = !form.Closed();
    later.SetEnabled(false);
    PushWindowEvent(own, SDL_WINDOWEVENT_CLOSE);
  };
  later.SetEnabled(true);
  Application.Run(form);
  Application.Finalize();
  EXPECT_TRUE(openAtTick) << "another window's close event closed the game";
  EXPECT_TRUE(form.Closed());
}

}  // namespace
}  // namespace corvane
