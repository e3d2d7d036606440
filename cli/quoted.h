// Offending input quoted for a one-line error message: safe to print to a
// terminal, and short whatever the input's length.
#pragma once

#include <string>
#include <string_view>

namespace corvane {

// 'text' in single quotes. Control bytes, bytes above 127 and the backslash
// appear as \xNN escapes; past 40 characters the rest is cut and "..." follows.
std::string Quoted(std::string_view text);

// Appends the byte as two lowercase hex digits.
void AppendHexByte(std::string& out, unsigned char byte);

}  // namespace corvane
