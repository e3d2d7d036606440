#include "message/scramble.h"

namespace corvane {

std::string Scramble(std::string_view text, std::string_view key) {
  std::string out(text);
  if (key.empty()) return out;  // never asked for; a no-op rather than a division by zero
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = static_cast<char>(static_cast<unsigned char>(text[i]) ^ static_cast<unsigned char>(key[i % key.size()]));
  }
  return out;
}

}  // namespace corvane
