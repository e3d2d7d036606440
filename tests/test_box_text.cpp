// The error box's text: broken into lines, over-long words shortened in the middle.
#include <gtest/gtest.h>

#include <string>

#include "platform/errorbox/box_text.h"

namespace {

// Ten pixels a character, whatever its bytes.
int Width(std::string_view s) {
  int chars = 0;
  for (unsigned char c : s) chars += (c & 0xC0) != 0x80;
  return chars * 10;
}

TEST(ErrorBoxText, AWordTooWideIsShortenedInTheMiddle) {
  struct Case {
    std::string word;
    int maxWidth;
    std::string fitted;
  };
  const Case cases[] = {
      {"short", 50, "short"},  // fits exactly
      {"/home/ann/music/Intro.mp3", 250, "/home/ann/music/Intro.mp3"},
      {"/home/ann/music/Intro.mp3", 110, "/home…o.mp3"},
      {"/home/ann/music/Intro.mp3", 100, "/hom…o.mp3"},  // an odd count: the tail keeps the extra one
      {"abcdef", 10, "…"},                               // nothing else fits
      {"abcdef", 0, "…"},                                // never empty, even when nothing fits
      // Characters of several bytes are kept whole.
      {"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", 50, "\u00e9\u00e9\u2026\u00e9\u00e9"},
      {"ab\U0001F680cd\U0001F680ef", 60, "ab\u2026\U0001F680ef"},
  };
  for (const Case& c : cases) {
    const std::string got = corvane::ShortenMiddle(c.word, c.maxWidth, Width);
    EXPECT_EQ(got, c.fitted) << c.word << " in " << c.maxWidth;
    if (c.maxWidth >= 10) {
      EXPECT_LE(Width(got), c.maxWidth) << c.word;
    }
  }
}

TEST(ErrorBoxText, LinesBreakAtTheSpaceBeforeAWordThatWouldOverflow) {
  struct Case {
    std::string text;
    int maxWidth;
    std::string lines;
  };
  const Case cases[] = {
      {"", 200, ""},
      {"one two three", 130, "one two three"},   // fits exactly: no break
      {"one two three", 120, "one two\nthree"},  // the broken line starts with its word
      {"one two three", 50, "one\ntwo\nthree"},
      {" lead and trail ", 200, " lead and trail "},
      {"keep  two\nbreaks", 200, "keep  two\nbreaks"},  // the sender's spaces and breaks stay
      {"aaaa bbbb\ncc dd", 90, "aaaa bbbb\ncc dd"},     // a line break starts the measure afresh
      // Only the words too wide are shortened, and a shortened word still wraps.
      {"cannot create /srv/a-very-long-folder-name-indeed/Intro.mp3: Permission denied", 200,
       "cannot create\n/srv/a-ve…Intro.mp3:\nPermission denied"},
  };
  for (const Case& c : cases) {
    const std::string got = corvane::FitWords(c.text, c.maxWidth, Width);
    EXPECT_EQ(got, c.lines) << c.text << " in " << c.maxWidth;
    std::size_t from = 0;
    while (from <= got.size()) {  // no line wider than the box, none starting with a made-up space
      const std::size_t nl = std::min(got.find('\n', from), got.size());
      EXPECT_LE(Width(got.substr(from, nl - from)), std::max(c.maxWidth, 10)) << got;
      from = nl + 1;
    }
  }
}

}  // namespace
