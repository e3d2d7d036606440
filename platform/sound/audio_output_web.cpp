// In the browser the output is SDL's Web Audio graph: while its context runs,
// the page's thread fills a buffer about twenty times a second and the audio
// service renders it, silence or not. Muted, the context is suspended. The
// page's own gesture handlers and Emscripten's first-gesture resume would run
// it again, so while held a resume is suspended at once.
#include <emscripten.h>

#include "platform/sound/audio_output.h"

namespace corvane {

namespace {

// clang-format off
EM_JS(int, HoldContext, (int on), {
  const context = Module.SDL2 && Module.SDL2.audioContext;
  // Without a context nothing is held, and the page's handlers must not wait on one.
  Module.audioHeld = !!on && !!context;
  if (!context) return 0;
  if (!context.heldWatch) {
    context.heldWatch = true;
    context.addEventListener("statechange", function() {
      if (Module.audioHeld && context.state === "running") context.suspend();
    });
  }
  const done = on ? context.suspend() : context.resume();
  if (done) done.catch(function() {});
  return 1;
});
// clang-format on

}  // namespace

bool HoldAudioOutput(bool on) { return HoldContext(on ? 1 : 0) != 0; }

}  // namespace corvane
