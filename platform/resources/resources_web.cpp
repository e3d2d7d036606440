// The resources in the browser. The program carries only what the first frame
// needs (the start picture, packed, the marks' bold face, and the icon); the page fetches the rest
// after that frame into data/ of its file system (web/files.js), and each is
// read from there once, when first asked for. Pictures come packed and are
// unpacked to their BMP files' bytes, so they are drawn as on the desktop.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/resources/picture_pack.h"
#include "platform/resources/resources.h"

extern "C" const std::uint8_t corvane_res_start_begin[], corvane_res_start_end[];
extern "C" const std::uint8_t corvane_res_icon_begin[], corvane_res_icon_end[];
extern "C" const std::uint8_t corvane_res_DejaVuSans_Bold_begin[], corvane_res_DejaVuSans_Bold_end[];

namespace corvane {

namespace {

// Each resource's file in data/, and whether it is a packed picture.
struct Fetched {
  std::string_view name;
  std::string_view file;
  bool packed;
};
constexpr Fetched kFetched[] = {
#define CORVANE_PICTURE(enumerator, name, file) {#name, file ".pack", true},
#include "assets/pictures.def"
#undef CORVANE_PICTURE
    {"Intro", "Intro.mp3", false},
    {"DejaVuSans", "DejaVuSans.ttf", false},
    {"DejaVuSansMono", "DejaVuSansMono.ttf", false},
    {"DejaVuSansMono_Bold", "DejaVuSansMono-Bold.ttf", false},
};

struct Held {
  std::vector<std::uint8_t> bytes;     // as fetched (or carried)
  std::vector<std::uint8_t> unpacked;  // a picture's file, until the pictures are released
  bool packed = false;
};
std::map<std::string, Held, std::less<>> held;

// The fetched file's bytes, taken out of the page's file system: they are
// held here from now on, and would otherwise take their room twice.
std::vector<std::uint8_t> Take(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("the page has not fetched " + path + " yet");
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  if (in.bad()) throw std::runtime_error("cannot read the page's " + path);
  std::remove(path.c_str());
  return bytes;
}

Held& Find(std::string_view name) {
  if (const auto it = held.find(name); it != held.end()) return it->second;
  Held h;
  if (name == "start") {
    h.bytes.assign(corvane_res_start_begin, corvane_res_start_end);
    h.packed = true;
  } else if (name == "icon") {
    h.bytes.assign(corvane_res_icon_begin, corvane_res_icon_end);
  } else if (name == "DejaVuSans_Bold") {
    h.bytes.assign(corvane_res_DejaVuSans_Bold_begin, corvane_res_DejaVuSans_Bold_end);
  } else {
    const Fetched* f = nullptr;
    for (const Fetched& e : kFetched) {
      if (e.name == name) f = &e;
    }
    if (f == nullptr) throw std::runtime_error("resource \"" + std::string(name) + "\" not found");
    h.bytes = Take("/data/" + std::string(f->file));
    h.packed = f->packed;
  }
  return held.emplace(std::string(name), std::move(h)).first->second;
}

}  // namespace

std::span<const std::uint8_t> Resource(std::string_view name) {
  Held& h = Find(name);
  if (!h.packed) return h.bytes;
  if (h.unpacked.empty()) h.unpacked = UnpackPicture(h.bytes);
  return h.unpacked;
}

// The carried and fetched bytes stay: the faces and the track are read where
// they lie for as long as the game runs.
void ReleaseResource(std::span<const std::uint8_t>) {}

// An unpacked picture has been converted for drawing by now; it is unpacked
// again should it be asked for again.
void ReleaseResources() {
  for (auto& [name, h] : held) std::vector<std::uint8_t>().swap(h.unpacked);
}

}  // namespace corvane
