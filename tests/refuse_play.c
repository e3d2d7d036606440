// Loaded before SDL_mixer into the real game (LD_PRELOAD): Mix_PlayMusic
// fails, as it does when the mixer cannot start a decoder, so the test can see
// what the game says then.
#include <SDL_mixer.h>

int Mix_PlayMusic(Mix_Music* music, int loops) {
  (void)music;
  (void)loops;
  Mix_SetError("no decoder could start (refused by the test)");
  return -1;
}
