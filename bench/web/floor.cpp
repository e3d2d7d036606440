// The floor the web page is measured against: the least a page built the same
// way (Emscripten, ASYNCIFY, our SDL) can do to show what the game shows. One
// 600 x 600 picture, the game's backdrop, presented afresh every 33 ms, thirty
// frames a second as the game presents them, from the same kind of blocking
// loop, asleep until the next deadline.
#include <SDL.h>

extern "C" const unsigned char floor_picture_begin[], floor_picture_end[];

int main() {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("Floor", 0, 0, 600, 600, 0);
  if (!window) return 1;
  SDL_Surface* picture = SDL_LoadBMP_RW(
      SDL_RWFromConstMem(floor_picture_begin, static_cast<int>(floor_picture_end - floor_picture_begin)), 1);
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (!picture || !surface) return 1;
  Uint32 due = SDL_GetTicks();
  for (;;) {
    SDL_BlitSurface(picture, nullptr, surface, nullptr);
    SDL_UpdateWindowSurface(window);
    due += 33;
    for (;;) {
      const auto left = static_cast<Sint32>(due - SDL_GetTicks());
      if (left <= 0) break;
      SDL_Event e;
      SDL_WaitEventTimeout(&e, left);
    }
    // After a stall (a hidden tab), no burst of frames.
    if (static_cast<Sint32>(SDL_GetTicks() - due) > 33) due = SDL_GetTicks();
  }
}
