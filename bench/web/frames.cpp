// The least page built the same way (Emscripten, our SDL) that presents
// frames as the game's page does: no ASYNCIFY, one 600 x 600 picture drawn and
// presented on each of the browser's animation frames, or with ?tick only
// when a 33 ms tick has come due (the game's ?nosmooth). What the browser
// spends on it is the floor of the page's CPU while playing.
#include <SDL.h>
#include <emscripten.h>

extern "C" const unsigned char floor_picture_begin[], floor_picture_end[];

namespace {

SDL_Window* window = nullptr;
SDL_Surface* picture = nullptr;
bool perTick = false;
Uint64 due = 0;

void Present() {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (!surface) return;
  SDL_BlitSurface(picture, nullptr, surface, nullptr);
  SDL_UpdateWindowSurface(window);
}

void Frame() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
  }
  if (perTick) {
    const Uint64 now = SDL_GetTicks64();
    if (now < due) return;
    due += 33;
    if (due <= now) due = now + 33;
  }
  Present();
}

}  // namespace

int main() {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  window = SDL_CreateWindow("Frames", 0, 0, 600, 600, 0);
  if (!window) return 1;
  picture = SDL_LoadBMP_RW(
      SDL_RWFromConstMem(floor_picture_begin, static_cast<int>(floor_picture_end - floor_picture_begin)), 1);
  if (!picture) return 1;
  perTick = EM_ASM_INT({ return new URLSearchParams(location.search).has("tick") ? 1 : 0; }) != 0;
  // ?gamepad: takes gamepads as the game's page does (Chromium then polls for
  // them), so what that costs can be told apart from the game's frames.
  if (EM_ASM_INT({ return new URLSearchParams(location.search).has("gamepad") ? 1 : 0; }) != 0) {
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
  }
  due = SDL_GetTicks64() + 33;
  Present();
  emscripten_set_main_loop(Frame, 0, true);
}
