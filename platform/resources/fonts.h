// The labels' fonts: the nearest installed faces to the ones the scene names,
// found through fontconfig and opened with SDL2_ttf. The painter's labels and
// the error box both draw with them.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// SDL's own declaration, repeated so this header needs no SDL one.
typedef struct _TTF_Font TTF_Font;  // NOLINT(bugprone-reserved-identifier, modernize-use-using)

namespace corvane {

// The nearest face's file for a font name (with a generic family behind it),
// e.g. "Fixedsys" -> a monospace face. Throws std::runtime_error naming the
// font when nothing usable is installed.
std::string FindFontFile(std::string_view name, bool bold);

// Lets fontconfig's configuration and caches go once the faces at hand are
// found; a later lookup (an error box's) starts fontconfig again.
void ReleaseFontLookup();

class LabelFonts {
 public:
  LabelFonts();  // TTF_Init; throws on failure
  ~LabelFonts();
  LabelFonts(const LabelFonts&) = delete;
  LabelFonts& operator=(const LabelFonts&) = delete;

  // The font for a label whose box was laid out `cellHeight` pixels tall: the
  // largest size whose line still fits that box. Each face's file is found and
  // read once, however many sizes of it are opened.
  TTF_Font* Get(std::string_view name, bool bold, int cellHeight);
  // Finds and maps the face's file without opening a size of it; throws as
  // Get does when there is no usable face.
  void Find(std::string_view name, bool bold);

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
  struct FaceFile;  // a face's file, mapped once and shared by all its sizes
  const FaceFile& File(std::string_view name, bool bold);

  std::vector<std::unique_ptr<FaceFile>> files_;  // outlive the fonts read from them
  std::vector<Entry> open_;
};

}  // namespace corvane
