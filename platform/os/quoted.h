// Outside text in a one-line message: safe to print to a terminal, and for
// offending input short whatever its length.
#pragma once

#include <string>
#include <string_view>

namespace corvane {

// 'text' in single quotes. Control bytes, bytes above 127 and the backslash
// appear as \xNN escapes; past 40 characters the rest is cut and "..." follows.
std::string Quoted(std::string_view text);

// A name a message must give whole (a folder, a file), as a compiler gives it:
// plainly when a terminal shows every byte of it as itself (printable ASCII,
// and UTF-8 letters, which folder names have), and otherwise in single quotes
// with Quoted's escapes, however long.
std::string PrintableName(std::string_view name);

// Appends the byte as two lowercase hex digits.
void AppendHexByte(std::string& out, unsigned char byte);

}  // namespace corvane
