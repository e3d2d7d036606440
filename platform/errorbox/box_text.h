// The error box's text, before it is drawn: a word too wide for a line (a long
// folder name, as a rule) is shortened in the middle, where a path says least,
// so that its start and its file name both stay readable. Plain C++: the width
// of a piece of text is asked of the caller's font.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace corvane {

using TextWidth = std::function<int(std::string_view)>;

// `word` if it fits `maxWidth`; otherwise its head and tail around "…", as
// long as fits, never cutting a UTF-8 character in two.
std::string ShortenMiddle(std::string_view word, int maxWidth, const TextWidth& width);

// `text` broken into lines no wider than `maxWidth`: every space-separated
// word fitted by ShortenMiddle, and the space before a word that would overflow
// its line turned into a line break. Other spaces and line breaks stay as they
// are.
std::string FitWords(std::string_view text, int maxWidth, const TextWidth& width);

}  // namespace corvane
