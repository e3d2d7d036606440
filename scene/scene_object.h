// The scene's plain-data objects: what the game logic reads and writes, and what
// the painter draws. Nothing here knows how a frame is made.
#pragma once

#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

namespace corvane {

// The pictures the game carries. Sprites refer to one of them; the pixels live
// once, in the painter's artwork store, however many sprites show them.
enum class Picture : std::uint8_t {
  None,
#define CORVANE_PICTURE(enumerator, name, file) enumerator,
#include "assets/pictures.def"
#undef CORVANE_PICTURE
};

// Each picture's name in traces and in the resource table, by its enumerator; "" for none.
inline constexpr std::string_view kPictureNames[] = {
    "",
#define CORVANE_PICTURE(enumerator, name, file) #name,
#include "assets/pictures.def"
#undef CORVANE_PICTURE
};
inline constexpr int kPictureCount = static_cast<int>(std::size(kPictureNames));

// The name a picture has in traces and resource tables; "" for none.
std::string_view PictureName(Picture p);

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline constexpr Rgb kAqua{0, 255, 255};
inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kWhite{255, 255, 255};

struct SceneObject {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  bool Visible = false;
};

struct Sprite : SceneObject {
  Picture picture = Picture::None;
  bool Transparent = false;

  // Shows the other sprite's picture under this sprite's own Transparent flag.
  void AssignPicture(const Sprite& from) { picture = from.picture; }
};

struct Font {
  std::string_view Name;    // the face asked for; the painter finds the nearest one
  std::int32_t Height = 0;  // character height in pixels
  bool Bold = false;
  Rgb Color = kWhite;
};

struct TextLabel : SceneObject {
  Font font;
  bool Transparent = false;

  const std::string& Caption() const { return caption_; }
  // Captions are zero-terminated: a byte 0 ends the text.
  void SetCaption(std::string_view text) { caption_.assign(text.substr(0, text.find('\0'))); }

 private:
  std::string caption_;
};

}  // namespace corvane
