#include "platform/resources/fonts.h"

#include <SDL_ttf.h>

#include "platform/os/quoted.h"
#ifdef CORVANE_EMBEDDED_FONTS
#include "platform/resources/resources.h"
#else
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

#include <array>
#include <span>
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

void ReleaseFontLookup() {}

namespace {
// The embedded face's bytes.
class FaceBytes {
 public:
  explicit FaceBytes(const std::string& file) : bytes_(Resource(file)) {}
  std::span<const std::uint8_t> Bytes() const { return bytes_; }
  void Release() const { ReleaseResource(bytes_); }
  std::string Error() const { return "not embedded"; }

 private:
  std::span<const std::uint8_t> bytes_;
};
}  // namespace
#else
namespace {
// The face's file mapped read-only: every size of the face reads from the one
// mapping, and only the pages FreeType touches are ever read. Opening each size
// by name read the file again through SDL's stream, a thousand seeks and reads
// per face at start-up.
class FaceBytes {
 public:
  explicit FaceBytes(const std::string& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_size <= 0) {
      error_ = std::strerror(errno);
      if (fd >= 0 && st.st_size <= 0) error_ = "the file is empty";
    } else {
      void* at = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
      if (at == MAP_FAILED) {
        error_ = std::strerror(errno);
      } else {
        bytes_ = {static_cast<const std::uint8_t*>(at), static_cast<std::size_t>(st.st_size)};
      }
    }
    if (fd >= 0) ::close(fd);
  }
  ~FaceBytes() {
    if (!bytes_.empty()) ::munmap(const_cast<std::uint8_t*>(bytes_.data()), bytes_.size());
  }
  FaceBytes(const FaceBytes&) = delete;
  FaceBytes& operator=(const FaceBytes&) = delete;
  std::span<const std::uint8_t> Bytes() const { return bytes_; }
  // A clean read-only mapping: its pages are read from the file again when
  // FreeType next needs them.
  void Release() const {
    if (!bytes_.empty()) ::madvise(const_cast<std::uint8_t*>(bytes_.data()), bytes_.size(), MADV_DONTNEED);
  }
  const std::string& Error() const { return error_; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::string error_;
};
}  // namespace

std::string FindFontFile(std::string_view name, bool bold) {
  const char* generic = GenericFor(name);
  const std::string wanted = std::string(name);
  auto missing = [&](const std::string& why) {
    return std::runtime_error("no usable font for \"" + wanted + "\" (nearest " + generic + " face): " + why +
                              "; install fonts-dejavu-core");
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

void ReleaseFontLookup() { FcFini(); }
#endif

struct LabelFonts::FaceFile {
  std::string name;
  bool bold;
  std::string path;
  std::shared_ptr<const FaceBytes> bytes;  // shared by the names that find the same file
};

LabelFonts::LabelFonts() {
  if (TTF_Init() != 0) throw std::runtime_error(std::string("cannot start SDL_ttf: ") + TTF_GetError());
}

void LabelFonts::CloseFont::operator()(TTF_Font* f) const { TTF_CloseFont(f); }

LabelFonts::~LabelFonts() {
  open_.clear();  // every font closes before SDL_ttf stops
  TTF_Quit();
}

const LabelFonts::FaceFile& LabelFonts::File(std::string_view name, bool bold) {
  for (const auto& f : files_) {
    if (f->name == name && f->bold == bold) return *f;
  }
  std::string path = FindFontFile(name, bold);
  std::shared_ptr<const FaceBytes> bytes;
  for (const auto& f : files_) {
    if (f->path == path) bytes = f->bytes;
  }
  if (!bytes) bytes = std::make_shared<const FaceBytes>(path);
  files_.push_back(std::make_unique<FaceFile>(FaceFile{std::string(name), bold, std::move(path), std::move(bytes)}));
  return *files_.back();
}

TTF_Font* LabelFonts::Get(std::string_view name, bool bold, int cellHeight) {
  for (const Entry& e : open_) {
    if (e.name == name && e.bold == bold && e.cellHeight == cellHeight) return e.font.get();
  }
  const FaceFile& file = File(name, bold);
  const std::span<const std::uint8_t> bytes = file.bytes->Bytes();
  std::unique_ptr<TTF_Font, CloseFont> owned(
      bytes.empty() ? nullptr
                    : TTF_OpenFontRW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1, cellHeight));
  TTF_Font* f = owned.get();
  if (!f) {
    throw std::runtime_error("no usable font for \"" + std::string(name) + "\": cannot open " +
                             PrintableName(file.path) + ": " +
                             (bytes.empty() ? std::string(file.bytes->Error()) : std::string(TTF_GetError())) +
                             "; install fonts-dejavu-core");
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
  // Opening a size reads the face's tables into FreeType's and HarfBuzz's own
  // memory; the file's pages are needed again only for a glyph not yet drawn.
  file.bytes->Release();
  return f;
}

void LabelFonts::Find(std::string_view name, bool bold) {
  const FaceFile& file = File(name, bold);
  if (file.bytes->Bytes().empty()) {
    throw std::runtime_error("no usable font for \"" + std::string(name) + "\": cannot open " +
                             PrintableName(file.path) + ": " + std::string(file.bytes->Error()) +
                             "; install fonts-dejavu-core");
  }
}

}  // namespace corvane
