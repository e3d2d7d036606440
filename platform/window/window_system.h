// What SDL leaves to the window system, asked of it directly where SDL's own
// view can be wrong: the title in a form every tool reads, the size a window
// really has, a box that is a dialog of its owner, and the screen's size when
// it changes. Where the window system is not X11 these fall back to SDL.
#pragma once

#include <string>

#include "platform/sdl_ptrs.h"

namespace corvane {

// Writes the title, UTF-8, where tools that read the legacy title property
// find it: Latin-1 text as STRING, anything else as UTF8_STRING, whatever the
// C library's locale (SDL's own goes through that locale, and Xlib writes a
// type no tool knows for one it has no tables for).
void SetStandardTitle(SDL_Window* window, const std::string& title);

// The client area's size as the window system has it now, in pixels. SDL keeps
// its own idea, which a fullscreen request no window manager answered leaves
// wrong.
void ActualSize(SDL_Window* window, int& w, int& h);

// Whether a window manager runs, which a fullscreen request needs; true where
// that cannot be told.
bool WindowManagerRuns(SDL_Window* window);

// Makes the hidden `box` a dialog: its type, and no minimise or maximise
// button where the window manager reads the old frame hints.
void MakeDialog(SDL_Window* box);

// Why the window's display has no GPU to draw with, where that can be told
// without loading one's driver: a video driver other than a desktop's
// (offscreen, dummy), an X server offering none of the extensions through
// which a GPU's driver draws (Xvfb), or Wine, whose Direct3D runs on the
// host's GL. Empty where a GPU may be there.
std::string NoGpuReason(SDL_Window* window);

// Asks to hear of changes of the screen's size; ScreenResized then reads them
// from the system events SDL passes on.
void WatchScreen(SDL_Window* window);
bool ScreenResized(const SDL_Event& e, int& w, int& h);

}  // namespace corvane
