// The labels' fonts: the nearest installed faces to the ones the scene names,
// found through fontconfig and opened with SDL2_ttf. The painter's labels and
// the error box both draw with them.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>


typedef struct _TTF_Font TTF_Font;

namespace corvane {

// The nearest face's file for a font name (with a generic family behind it),
// e.g. "Fixedsys" -> a monospace face. Throws std::runtime_error naming the
// font when nothing usable is installed.
std::string FindFontFile(std::string_view name, bool bold);

class LabelFonts {
 public:
  LabelFonts();  // TTF_Init; throws on failure
  ~LabelFonts();
  LabelFonts(const LabelFonts&) = delete;
  LabelFonts& operator=(const LabelFonts&) = delete;

  // The font for a label whose box was laid out `cellHeight` pixels tall: the
  // largest size whose line still fits that box.
  TTF_Font* Get(std::string_view name, bool bold, int cellHeight);

 private:
  struct CloseFont {
    void operator()(TTF_Font* f) const;
  };
  struct Entry {
    std::string name;
    bool bold;
    int cellHeight;
    std::unique_ptr<TTF_Font, CloseFont> font;
  };
  std::vector<Entry> open_;
};

}  // namespace corvane
