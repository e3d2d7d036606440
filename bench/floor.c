/* The floor the game's live figures are held against: the least an SDL program
 * does to show what the game shows. A 600 x 600 window presented through its
 * surface every 33 ms (filled, so the floor holds no picture of its own),
 * SDL_mixer playing an MP3 in a loop from a file loaded with Mix_LoadMUS.
 * Nothing of the game: no pictures, no fonts, no rules. What the game's
 * start-up leaves out, the floor leaves out too, so the two are held to the
 * same work: the X input method's compose table is skipped during SDL_Init,
 * and the music starts after the first frame is shown.
 *
 *   usage: corvane-floor MP3 [CHUNK [PERIOD_NS [SIDE]]]
 *
 * CHUNK is the audio device's sample chunk (default 2048); PERIOD_NS the time
 * between frames (default 33 ms; 16666667 presents at 60 Hz, as the game's smooth
 * motion does); SIDE the window's side (default 600; 1200 for the game's
 * --scale 2). With CORVANE_TICK_LOG naming a file it writes "shown STEADY_NS
 * WALL_NS CPU_NS" there once the first frame is shown, and "frame 0 1.000 NS"
 * for every frame, as the game does, so both are timed the same way. It runs
 * until SDL's quit event (the close button, SIGINT or SIGTERM). */
#include <SDL.h>
#include <SDL_mixer.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static long long Ns(clockid_t clock) {
  struct timespec t;
  clock_gettime(clock, &t);
  return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

static int Fail(const char* what, const char* why) {
  fprintf(stderr, "corvane-floor: %s: %s\n", what, why);
  return 1;
}

int main(int argc, char** argv) {
  if (argc < 2 || argc > 5) {
    fprintf(stderr, "usage: corvane-floor MP3 [CHUNK [PERIOD_NS [SIDE]]]\n");
    return 2;
  }
  const int chunk = argc >= 3 ? atoi(argv[2]) : 2048;
  const long long period = argc >= 4 ? atoll(argv[3]) : 33000000LL;
  const int side = argc >= 5 ? atoi(argv[4]) : 600;
  if (chunk <= 0 || period <= 0 || side <= 0) return Fail("bad arguments", "CHUNK, PERIOD_NS and SIDE are positive");
  const char* logPath = getenv("CORVANE_TICK_LOG");
  FILE* log = NULL;

  /* The same window path as the game: the window surface, no OpenGL. */
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  /* As the game: no compose table for the input method SDL opens, the
   * caller's setting back afterwards. */
  const char* compose = getenv("XCOMPOSEFILE");
  char* composeWas = compose ? strdup(compose) : NULL;
  setenv("XCOMPOSEFILE", "/dev/null", 1);
  const int started = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  if (composeWas) {
    setenv("XCOMPOSEFILE", composeWas, 1);
    free(composeWas);
  } else {
    unsetenv("XCOMPOSEFILE");
  }
  if (started != 0) return Fail("cannot start SDL video", SDL_GetError());
  SDL_Window* window = SDL_CreateWindow("Corvane floor", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, side, side,
                                        SDL_WINDOW_HIDDEN);
  if (!window) return Fail("cannot open a window", SDL_GetError());
  Mix_Music* music = NULL;

  SDL_ShowWindow(window);
  long long due = Ns(CLOCK_MONOTONIC);
  Uint32 shade = 0;
  int shown = 0;
  for (;;) {
    /* A frame: the whole surface filled, then shown in one piece. */
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface) return Fail("no window surface", SDL_GetError());
    SDL_FillRect(surface, NULL, SDL_MapRGB(surface->format, 0, 0, (Uint8)(shade++ & 63)));
    if (SDL_UpdateWindowSurface(window) != 0) return Fail("cannot show the frame", SDL_GetError());
    if (!shown && logPath) log = fopen(logPath, "w");
    if (log) {
      fprintf(log, "frame 0 1.000 %lld\n", Ns(CLOCK_MONOTONIC));
      if (!shown) {
        fprintf(log, "shown %lld %lld %lld\n", Ns(CLOCK_MONOTONIC), Ns(CLOCK_REALTIME), Ns(CLOCK_PROCESS_CPUTIME_ID));
      }
      fflush(log);
    }
    if (!shown) {
      /* The music once the first frame is shown, as the game starts it. */
      if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return Fail("cannot start audio", SDL_GetError());
      if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, chunk) != 0)
        return Fail("cannot open the audio device", Mix_GetError());
      music = Mix_LoadMUS(argv[1]);
      if (!music) return Fail(argv[1], Mix_GetError());
      if (Mix_PlayMusic(music, -1) != 0) return Fail("cannot play", Mix_GetError());
    }
    shown = 1;

    /* Sleep in the event wait until the next 33 ms deadline, as the game does. */
    due += period;
    for (;;) {
      const long long left = due - Ns(CLOCK_MONOTONIC);
      if (left <= 0) break;
      SDL_Event e;
      if (SDL_WaitEventTimeout(&e, (int)((left + 999999) / 1000000)) && e.type == SDL_QUIT) {
        if (log) fclose(log);
        Mix_HaltMusic();
        Mix_FreeMusic(music);
        Mix_CloseAudio();
        SDL_DestroyWindow(window);
        SDL_Quit();
        return 0;
      }
    }
    const long long now = Ns(CLOCK_MONOTONIC);
    if (now - due > period) due = now; /* after a stall, no burst of frames */
  }
}
