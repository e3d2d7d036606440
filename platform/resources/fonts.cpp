#include "platform/resources/fonts.h"

#include <SDL_ttf.h>
#ifdef CORVANE_EMBEDDED_FONTS
#include "platform/resources/resources.h"
#else
#include <fontconfig/fontconfig.h>
#endif

#include <array>
#include <stdexcept>

namespace corvane {

namespace {

// The generic family to fall back on for the faces the scene names.
constexpr std::array<std::pair<std::string_view, const char*>, 2> kGeneric{{
    {"Fixedsys", "monospace"},
    {"MS Sans Serif", "sans-serif"},
}};

const char* GenericFor(std::string_view name) {
  for (const auto& [face, generic] : kGeneric) {
    if (face == name) return generic;
  }
  return "sans-serif";
}

}  // namespace

#ifdef CORVANE_EMBEDDED_FONTS
// Windows has no fontconfig, and its own faces of these names draw differently:
// the DejaVu faces fontconfig finds on Linux travel inside the program, and
// the "file" is the name of one of them.
std::string FindFontFile(std::string_view name, bool bold) {
  const std::string face = std::string_view(GenericFor(name)) == "monospace" ? "DejaVuSansMono" : "DejaVuSans";
  return bold ? face + "_Bold" : face;
}

namespace {
TTF_Font* OpenFontFile(const std::string& file, int size) {
  const std::span<const std::uint8_t> bytes = Resource(file);
  return TTF_OpenFontRW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1, size);
}
}  // namespace
#else
namespace {
TTF_Font* OpenFontFile(const std::string& file, int size) { return TTF_OpenFont(file.c_str(), size); }
}  // namespace

std::string FindFontFile(std::string_view name, bool bold) {
  const char* generic = GenericFor(name);
  const std::string wanted = std::string(name);
  auto missing = [&](const std::string& why) {
    return std::runtime_error("no usable font for \"" + wanted + "\" (nearest " + generic +
                              " face): " + why + "; install fonts-dejavu-core");
  };
  if (!FcInit()) throw missing("fontconfig could not start");
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) throw missing("fontconfig has no memory for a pattern");
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(wanted.c_str()));
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(generic));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  std::string file;
  FcChar8* path = nullptr;
  if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path) {
    file = reinterpret_cast<const char*>(path);
  }
  if (match) FcPatternDestroy(match);
  if (file.empty()) throw missing("fontconfig found no face");
  return file;
}
#endif

LabelFonts::LabelFonts() {
  if (TTF_Init() != 0) throw std::runtime_error(std::string("cannot start SDL_ttf: ") + TTF_GetError());
}

void LabelFonts::CloseFont::operator()(TTF_Font* f) const { TTF_CloseFont(f); }

LabelFonts::~LabelFonts() {
  open_.clear();  // every font closes before SDL_ttf stops
  TTF_Quit();
}

TTF_Font* LabelFonts::Get(std::string_view name, bool bold, int cellHeight) {
  for (const Entry& e : open_) {
    if (e.name == name && e.bold == bold && e.cellHeight == cellHeight) return e.font.get();
  }
  const std::string file = FindFontFile(name, bold);
  std::unique_ptr<TTF_Font, CloseFont> owned(OpenFontFile(file, cellHeight));
  TTF_Font* f = owned.get();
  if (!f) {
    throw std::runtime_error("no usable font for \"" + std::string(name) + "\": cannot open " +
                             file + ": " + TTF_GetError() + "; install fonts-dejavu-core");
  }
  // Our faces are scalable while the named ones drew fixed cells; size ours so a
  // line fills the box the label was laid out with, and Record: still fits beside its value.
  for (int size = cellHeight; size > 6 && TTF_FontHeight(f) > cellHeight; --size) {
    if (TTF_SetFontSize(f, size - 1) != 0) {
      throw std::runtime_error("cannot size the font for \"" + std::string(name) + "\": " + TTF_GetError());
    }
  }
  if (bold && !(TTF_GetFontStyle(f) & TTF_STYLE_BOLD) && TTF_FontFaceStyleName(f) &&
      std::string_view(TTF_FontFaceStyleName(f)).find("Bold") == std::string_view::npos) {
    TTF_SetFontStyle(f, TTF_STYLE_BOLD);  // no bold face installed: embolden
  }
  TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
  open_.push_back({std::string(name), bold, cellHeight, std::move(owned)});
  return f;
}

}  // namespace corvane
