// Owned SDL objects: each SDL type in a std::unique_ptr with its free function,
// so nothing leaks when a constructor throws half-way.
#pragma once

#include <SDL.h>

#include <memory>

namespace corvane {

template <typename T, void (*Free)(T*)>
struct SdlFree {
  void operator()(T* p) const { Free(p); }
};

using SurfacePtr = std::unique_ptr<SDL_Surface, SdlFree<SDL_Surface, SDL_FreeSurface>>;
using WindowPtr = std::unique_ptr<SDL_Window, SdlFree<SDL_Window, SDL_DestroyWindow>>;
using RendererPtr = std::unique_ptr<SDL_Renderer, SdlFree<SDL_Renderer, SDL_DestroyRenderer>>;
using TexturePtr = std::unique_ptr<SDL_Texture, SdlFree<SDL_Texture, SDL_DestroyTexture>>;

}  // namespace corvane
