/*
 * Starts error lines with the program's name and keeps one set of the texts already told.
 */
#include "platform/os/notes.h"

#include <iostream>
#include <mutex>
#include <set>
#include <string>

#include "platform/os/program_name.h"

namespace corvane {

std::ostream& ErrorLine() { return std::cerr << CORVANE_PROGRAM_NAME ": "; }

void NoteOnce(std::string_view text) {
  static std::mutex lock;
  static std::set<std::string, std::less<>> said;
  // Held through the write as well, so two notes never mix.
  std::lock_guard hold(lock);
  if (said.contains(text)) return;
  said.emplace(text);
  ErrorLine() << text << std::endl;
}

}  // namespace corvane
