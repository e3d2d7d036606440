#include "platform/errorbox/box_text.h"

#include <vector>

namespace corvane {

namespace {

constexpr std::string_view kEllipsis = "\u2026";

// Where each character starts, so a cut never splits one.
std::vector<std::size_t> CharacterStarts(std::string_view s) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) starts.push_back(i);
  }
  starts.push_back(s.size());
  return starts;
}

}  // namespace

std::string ShortenMiddle(std::string_view word, int maxWidth, const TextWidth& width) {
  if (width(word) <= maxWidth) return std::string(word);
  const std::vector<std::size_t> at = CharacterStarts(word);
  const std::size_t chars = at.size() - 1;
  auto keep = [&](std::size_t n) {  // n characters kept, the tail taking the extra one
    const std::size_t head = n / 2, tail = n - head;
    return std::string(word.substr(0, at[head])) + std::string(kEllipsis) + std::string(word.substr(at[chars - tail]));
  };
  // The most characters that still fit; widths grow with n, so search.
  std::size_t lo = 0, hi = chars - 1;
  while (lo < hi) {
    const std::size_t mid = (lo + hi + 1) / 2;
    if (width(keep(mid)) <= maxWidth) lo = mid;
    else hi = mid - 1;
  }
  return keep(lo);
}

std::string FitWords(std::string_view text, int maxWidth, const TextWidth& width) {
  std::string out;
  std::size_t lineStart = 0;  // where the current line begins in `out`
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = text.find_first_of(" \n", start);
    const std::string_view word =
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    const std::string fitted = word.empty() ? std::string() : ShortenMiddle(word, maxWidth, width);
    // The space before a word that would overflow its line becomes the break,
    // so the next line starts with the word, not with that space.
    if (!fitted.empty() && out.size() > lineStart && out.back() == ' ' &&
        width(out.substr(lineStart) + fitted) > maxWidth) {
      out.back() = '\n';
      lineStart = out.size();
    }
    out += fitted;
    if (end == std::string_view::npos) break;
    out += text[end];
    if (text[end] == '\n') lineStart = out.size();
    start = end + 1;
  }
  return out;
}

}  // namespace corvane
