/*
 * Puts text between single quotes for messages, writing backslashes and bytes outside printable
 * ASCII as \x and two hex digits.
 */
#include "sim/quoted.h"

namespace corvane {

void AppendHexByte(std::string& out, unsigned char byte) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += kHex[byte >> 4];
  out += kHex[byte & 15];
}

std::string Quoted(std::string_view text) {
  static constexpr std::size_t kMaxChars = 40;
  std::string out = "'";
  std::size_t shown = 0;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    const bool plain = c >= 0x20 && c < 0x7f && c != '\\';
    const std::size_t width = plain ? 1 : 4;
    // Tested before adding, so an escape is never cut in half: after 37 characters a plain one
    // still fits, an escape of 4 does not.
    if (shown + width > kMaxChars) {
      out += "'...";
      return out;
    }
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += "\\x";
      AppendHexByte(out, c);
    }
    shown += width;
  }
  out += '\'';
  return out;
}

}  // namespace corvane
