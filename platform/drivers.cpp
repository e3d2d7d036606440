#include "platform/drivers.h"
#include "platform/os/notes.h"

#include <iostream>
#include <set>
#include <string>
#include <string_view>

namespace corvane {

void NoteDriver(const char* kind, const char* name) {
  struct Unusual {
    std::string_view kind, name, why;
  };
  static constexpr Unusual kUnusual[] = {
      {"audio", "dummy", "nothing is heard"},
      {"audio", "disk", "what would be heard is written to a file"},
      {"video", "dummy", "nothing is shown"},
      {"video", "offscreen", "nothing is shown"},
  };
  static std::set<std::string> said;  // start-up runs on the loop's thread only
  if (!name) return;
  for (const Unusual& u : kUnusual) {
    if (u.kind != kind || u.name != name || !said.insert(std::string(kind) + "/" + name).second) continue;
    // Marked as a note, not an error: the game goes on.
    ErrorLine() << "note: running on SDL's " << name << " " << kind << " driver: " << u.why << std::endl;
  }
}

}  // namespace corvane
