#include "platform/os/notes.h"

#include <iostream>
#include <mutex>
#include <set>
#include <string>

namespace corvane {

void NoteOnce(std::string_view text) {
  static std::mutex lock;
  static std::set<std::string, std::less<>> said;
  std::lock_guard hold(lock);
  if (said.contains(text)) return;
  said.emplace(text);
  std::cerr << "Corvane: " << text << std::endl;
}

}  // namespace corvane
