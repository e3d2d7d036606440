// The page's faces are cut to the characters the labels can show (web/web.cmake):
// every label's text, and every character the hidden message's steps can
// show, drawn with a cut face equals the same drawn with the whole face, in
// each face at the sizes the labels use, hinted as the game hints them.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace corvane {
namespace {

#ifdef CORVANE_CUT_FACES
std::vector<std::uint8_t> Drawn(const std::string& file, int size, const std::string& text, bool utf8) {
  TTF_Font* font = TTF_OpenFont(file.c_str(), size);
  EXPECT_NE(font, nullptr) << file << ": " << TTF_GetError();
  if (!font) return {};
  TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
  const SDL_Color white{255, 255, 255, 255};
  SDL_Surface* s =
      utf8 ? TTF_RenderUTF8_Blended(font, text.c_str(), white) : TTF_RenderText_Blended(font, text.c_str(), white);
  std::vector<std::uint8_t> pixels;
  if (s) {
    pixels.push_back(static_cast<std::uint8_t>(s->w));
    pixels.push_back(static_cast<std::uint8_t>(s->h));
    for (int y = 0; y < s->h; ++y) {
      const auto* row = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch;
      pixels.insert(pixels.end(), row, row + s->w * 4);
    }
    SDL_FreeSurface(s);
  }
  TTF_CloseFont(font);
  return pixels;
}

TEST(PageFaces, CutFacesDrawEveryLabelAsTheWholeFaces) {
  ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
  std::vector<std::string> texts{
      "Paused", "P or Space resumes \u00b7 M mutes \u00b7 F11 fullscreen", "Muted", "Replay", "Record:", "0123456789"};
  std::string every;
  for (int c = 1; c < 127; ++c) every += static_cast<char>(c);
  for (const char* face : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf"}) {
    for (int size : {10, 13, 16, 19, 21, 24, 32}) {
      SCOPED_TRACE(testing::Message() << face << " at " << size);
      const std::string whole = std::string("/usr/share/fonts/truetype/dejavu/") + face;
      const std::string cut = std::string(CORVANE_CUT_FACES "/") + face;
      for (const std::string& text : texts) {
        EXPECT_EQ(Drawn(cut, size, text, true), Drawn(whole, size, text, true)) << text;
      }
      // The message label draws its bytes as Latin-1, one by one and together.
      EXPECT_EQ(Drawn(cut, size, every, false), Drawn(whole, size, every, false));
      for (char c : every) {
        EXPECT_EQ(Drawn(cut, size, std::string(1, c), false), Drawn(whole, size, std::string(1, c), false))
            << "character " << int(c);
      }
    }
  }
  TTF_Quit();
}
#endif

}  // namespace
}  // namespace corvane
