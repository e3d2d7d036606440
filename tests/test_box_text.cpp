// The error box's text: over-long words shortened in the middle.
#include <gtest/gtest.h>

#include <string>

#include "platform/box_text.h"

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
      {"short", 50, "short"},                      // fits exactly
      {"/home/ann/music/Intro.mp3", 250, "/home/ann/music/Intro.mp3"},
      {"/home/ann/music/Intro.mp3", 110, "/home…o.mp3"},
      {"/home/ann/music/Intro.mp3", 100, "/hom…o.mp3"},  // an odd count: the tail keeps the extra one
      {"abcdef", 10, "…"},                         // nothing else fits
      {"abcdef", 0, "…"},                          // never empty, even when nothing fits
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

TEST(ErrorBoxText, OnlyTheWordsTooWideChangeAndTheSpacesStay) {
  const std::string message = "cannot create /srv/a-very-long-folder-name-indeed/Intro.mp3: Permission  denied\nagain";
  EXPECT_EQ(corvane::FitWords(message, 200, Width),
            "cannot create /srv/a-ve…Intro.mp3: Permission  denied\nagain");
  EXPECT_EQ(corvane::FitWords("", 200, Width), "");
  EXPECT_EQ(corvane::FitWords(" lead and trail ", 200, Width), " lead and trail ");
}

}  // namespace
