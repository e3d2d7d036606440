// On Linux and Windows a paused music's mix is a silent chunk every 46 ms on
// SDL's audio thread, next to nothing; the output runs on, and its mixes keep
// the muted track's time to the sample.
#include "platform/sound/audio_output.h"

namespace corvane {

bool HoldAudioOutput(bool /*on*/) { return false; }

}  // namespace corvane
