// Which of SDL's drivers the game runs on, said when it is not a real screen or
// sound card, so that an invisible or silent game explains itself.
#pragma once

namespace corvane {

// Says once on stderr, the first time each is seen, that SDL's `kind` ("video"
// or "audio") driver is `name`, if that is one that shows or plays nothing to a
// person: dummy, disk, offscreen.
void NoteDriver(const char* kind, const char* name);

}  // namespace corvane
