// The window: creation with its icon, showing, closing, drawing and the dispatch of its events.
#include "platform/form.h"

#include <SDL.h>

#include "platform/application.h"
#include "platform/keys.h"
#include "platform/messages.h"
#include "platform/notes.h"
#include "platform/resources.h"
#include "platform/sdl_error.h"
#include "platform/timing_log.h"

namespace corvane {

TForm::TForm(Settings settings) : settings_(std::move(settings)) {}

TForm::~TForm() {
  if (Application.MainForm == this) Application.MainForm = nullptr;
  for (Timer* t : timers_) t->owner_ = nullptr;  // a timer that outlives its form forgets it
}

void TForm::Create(const char* iconResource) {
  // Presenting through the window surface without the GL path costs a tenth as much.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  window_.reset(SDL_CreateWindow(settings_.Caption.c_str(), settings_.Left, settings_.Top,
                                 settings_.ClientWidth, settings_.ClientHeight, SDL_WINDOW_HIDDEN));
  if (!window_) ThrowSdlError("cannot create the window");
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
      // Only this window's: another window's close button (the error box's,
      // say) must not end the game.
      if (!window_ || e.window.windowID != SDL_GetWindowID(window_.get())) break;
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
