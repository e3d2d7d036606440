// The floor the web page is measured against: the least a page built the same
// way (Emscripten, ASYNCIFY, our SDL) can do to show a picture. One 600 x 600
// picture, the game's backdrop, drawn once; then the same kind of blocking
// loop as the game's, waking every 33 ms.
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
  SDL_BlitSurface(picture, nullptr, surface, nullptr);
  SDL_UpdateWindowSurface(window);
  for (;;) {
    SDL_Event e;
    while (SDL_WaitEventTimeout(&e, 33)) {
    }
  }
}
