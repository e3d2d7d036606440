// Windows: Ctrl+C, Ctrl+Break and closing the console the game was started
// from become the window's close message, as the close signals do on Linux.
#include <SDL.h>

#include <atomic>
#include <mutex>
#include <string_view>

#include "platform/os/close_deadline.h"
#include "platform/os/console.h"
#include "platform/os/signals.h"
#include "platform/os/windows_text.h"

namespace corvane {

namespace {

std::atomic<bool> closeRequested{false};
// Cleared before SDL_Quit: the handler then only notes the request.
std::atomic<bool> routeToSdl{false};

// While an error box is open, the thread that shows it: a close request ends
// the box, whose own message loop would otherwise hold the game.
std::mutex boxMutex;
DWORD boxThread = 0;

BOOL CALLBACK CloseBox(HWND window, LPARAM) {
  wchar_t kind[16] = {};
  GetClassNameW(window, kind, 16);
  if (std::wstring_view(kind) == L"#32770") PostMessageW(window, WM_CLOSE, 0, 0);  // a dialog: the box
  return TRUE;
}

void EndBox() {
  std::lock_guard lock(boxMutex);
  if (boxThread != 0) EnumThreadWindows(boxThread, CloseBox, 0);
}

// Runs on a thread the system starts for each event.
BOOL WINAPI OnConsoleEvent(DWORD event) {
  closeRequested = true;
  if (routeToSdl) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);  // routed only once SDL_Init has made the queue
    StartCloseDeadline();
  }
  EndBox();
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
  // Closing the console, logging off or shutting down ends the process as soon
  // as this returns: wait here while the game closes its window and removes
  // its file; its own exit ends this thread.
  Sleep(INFINITE);
  return TRUE;
}

}  // namespace

// Started from a console, the game joins it before anything is printed, so
// that --help, --version and its messages reach it and its Ctrl+C reaches us.
// Until the handler is installed, Ctrl+C ends the program as usual: nothing
// needs removing before the window exists, and there are no signals to hold.
void BlockCloseSignals() { JoinParentConsole(); }

void RouteCloseSignals() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  routeToSdl = true;
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

void StopRoutingToSdl() { routeToSdl = false; }

bool CloseRequested() { return closeRequested; }

bool WaitForBox(const std::function<void()>& show) {
  {
    std::lock_guard lock(boxMutex);
    if (closeRequested) return false;
    boxThread = GetCurrentThreadId();
  }
  show();
  std::lock_guard lock(boxMutex);
  boxThread = 0;
  return !closeRequested;
}

}  // namespace corvane
