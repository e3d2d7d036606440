// The hidden message's arithmetic: an exclusive-or with a repeated key.
#pragma once

#include <string>
#include <string_view>

namespace corvane {

// Each character of `text` xor the key repeated from its start; same length as
// the text. Applying it twice with one key gives the text back. Key non-empty.
std::string Scramble(std::string_view text, std::string_view key);

}  // namespace corvane
