// Stopping the audio output outright while the music is muted, where that
// saves what a paused music's mixing still costs.
#pragma once

namespace corvane {

// Holds the output (no mix runs) or lets it go again. Returns whether this
// system holds it: where it does not, the mixes go on, each one silence.
bool HoldAudioOutput(bool on);

}  // namespace corvane
