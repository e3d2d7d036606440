// SDL failures as exceptions: the one place that adds SDL's reason to what failed.
#include "platform/sdl_error.h"

#include <SDL.h>

namespace corvane {

void ThrowSdlError(const std::string& what) { throw std::runtime_error(what + ": " + SDL_GetError()); }

}  // namespace corvane
