#include "platform/os/quoted.h"

namespace corvane {

void AppendHexByte(std::string& out, unsigned char byte) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += kHex[byte >> 4];
  out += kHex[byte & 15];
}

namespace {

// Quoted's escapes; past `maxChars` the rest is cut.
std::string QuotedUpTo(std::string_view text, std::size_t maxChars) {
  std::string out = "'";
  std::size_t shown = 0;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    const bool plain = c >= 0x20 && c < 0x7f && c != '\\';
    const std::size_t width = plain ? 1 : 4;
    if (shown + width > maxChars) {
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

// The length of the UTF-8 character at the start of `text` when it is one a
// terminal shows as a letter; 0 for a control character (C1 included), a line
// or paragraph separator, a direction override, or bytes that are no UTF-8.
std::size_t ShownCharacter(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  const std::size_t length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc2 ? 2 : 0;
  if (length == 0 || lead > 0xf4 || text.size() < length) return 0;
  char32_t code = lead & (0x7f >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xc0) != 0x80) return 0;
    code = (code << 6) | (byte(i) & 0x3f);
  }
  const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  const bool hidden = code < 0xa0 || (code >= 0x2028 && code <= 0x202e) || (code >= 0x2066 && code <= 0x2069) ||
                      (code >= 0xd800 && code <= 0xdfff) || code > 0x10ffff;
  return code < least[length] || hidden ? 0 : length;
}

}  // namespace

std::string Quoted(std::string_view text) { return QuotedUpTo(text, 40); }

std::string PrintableName(std::string_view name) {
  for (std::size_t i = 0; i < name.size();) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (c >= 0x20 && c < 0x7f) {
      ++i;
    } else if (const std::size_t n = ShownCharacter(name.substr(i))) {
      i += n;
    } else {
      return QuotedUpTo(name, name.size() * 4);
    }
  }
  return std::string(name);
}

}  // namespace corvane
