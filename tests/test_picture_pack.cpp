// The page's packed pictures: what tools/web/pack_picture.py packs unpacks to
// the very bytes of the file, for every picture the game carries and for a
// small one that takes every kind of code; a damaged pack is refused, saying why.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/resources/picture_pack.h"

namespace corvane {
namespace {

// Reads the whole file as raw bytes: the stream buffer iterators skip no whitespace. A file that
// can't be opened fails the test without stopping it, and the result is then an empty vector.
std::vector<std::uint8_t> Read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  return {std::istreambuf_iterator<char>(in), {}};
}

// The stream is a temporary, so the file is flushed and closed when the statement ends. Packed
// needs that, since another process reads the file next.
void Write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Overwrites four bytes in place, lowest first, so 54 becomes 36 00 00 00 in hex. The vector must
// already reach at + 4; nothing is appended.
void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A plain bottom-up 24-bit BMP whose pixels come from `pixel(x, y)`.
template <typename F>
std::vector<std::uint8_t> Bmp(int w, int h, F pixel) {
  // BMP rows are padded to a multiple of four bytes: 5 pixels take 15 bytes and a stride of 16,
  // while 4 pixels take 12 and need no padding.
  const std::size_t stride = (static_cast<std::size_t>(w) * 3 + 3) & ~std::size_t{3};
  // Filling with zeros settles the row padding and the header fields not set below, which the
  // byte-for-byte comparisons also cover.
  std::vector<std::uint8_t> b(54 + stride * static_cast<std::size_t>(h), 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, static_cast<std::uint32_t>(b.size()));
  Put32(b, 10, 54);
  Put32(b, 14, 40);
  Put32(b, 18, static_cast<std::uint32_t>(w));
  // A positive height means the rows are stored bottom-up, so y = 0 in `pixel` is the lowest row
  // of the picture.
  Put32(b, 22, static_cast<std::uint32_t>(h));
  b[26] = 1;
  b[28] = 24;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = pixel(x, y);
      // BMP keeps blue first, so the low byte of p is blue: 0x102030 is stored as 30 20 10.
      for (int c = 0; c < 3; ++c) b[54 + stride * y + 3 * x + c] = static_cast<std::uint8_t>(p >> (8 * c));
    }
  }
  return b;
}

// Runs the real packing script on a picture in the temporary directory and returns what it wrote.
// The name forms both file names, so pictures packed under different names don't overwrite each
// other.
std::vector<std::uint8_t> Packed(const std::vector<std::uint8_t>& bmp, const std::string& name) {
  const auto dir = std::filesystem::path(testing::TempDir());
  Write(dir / (name + ".bmp"), bmp);
  const std::string command = "/usr/bin/python3 " CORVANE_SOURCE_DIR "/tools/web/pack_picture.py " +
                              (dir / (name + ".bmp")).string() + " " + (dir / (name + ".pack")).string();
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return Read(dir / (name + ".pack"));
}

TEST(PicturePack, EveryPictureOfTheGameUnpacksToItsFile) {
  for (const char* name :
       {"backdrop", "stars1", "stars2", "obstacle", "glide", "boost", "dive", "explosion", "start", "gameover"}) {
    SCOPED_TRACE(name);
    const auto file = Read(std::filesystem::path(CORVANE_SOURCE_DIR "/assets") / (std::string(name) + ".bmp"));
    const auto pack = Read(std::filesystem::path(CORVANE_PACKED_DIR) / (std::string(name) + ".bmp.pack"));
    // A round trip alone would also pass for a pack that saved no space, so the size is checked
    // separately.
    EXPECT_LT(pack.size(), file.size());
    EXPECT_EQ(UnpackPicture(pack), file);
  }
}

TEST(PicturePack, EveryKindOfCodeAndRowPaddingUnpackAsPacked) {
  // Widths with each padding (0 to 3 bytes); runs longer than one code holds
  // and across rows; steps small, middling (wrapping past 0 and 255) and large;
  // colours seen a while ago.
  for (int w : {1, 2, 3, 4, 7, 130}) {
    SCOPED_TRACE(testing::Message() << "width " << w);
    const auto bmp = Bmp(w, 9, [w](int x, int y) -> std::uint32_t {
      if (y < 3) return 0x102030;                                                          // one long run
      if (y == 3) return static_cast<std::uint32_t>(0x010101 * ((x % 4) - 2) + 0x808080);  // small steps
      // Steps of 37 in all three channels: x = 6 gives 222 and x = 7 gives 259, which wraps to 3.
      // Among these widths, 130 is the one wide enough to wrap.
      if (y == 4) return static_cast<std::uint32_t>((x * 37) & 0xff) * 0x010101;           // middling, wrapping
      if (y == 5) return x % 3 == 0 ? 0xff00ff : x % 3 == 1 ? 0x00ff00 : 0x0000fe;         // large, then seen
      if (y == 6) return 0x9e3779b9u * static_cast<std::uint32_t>(x + 1) & 0xffffff;       // whole pixels
      return static_cast<std::uint32_t>(x * w + y) & 0xffffff;
    });
    // The width is part of the name, giving each picture its own files.
    EXPECT_EQ(UnpackPicture(Packed(bmp, "codes" + std::to_string(w))), bmp);
  }
}

// Starts from one valid pack and spoils it in a different way for each case, so that a refusal
// comes from that damage.
TEST(PicturePack, DamagedPacksAreRefusedSayingWhy) {
  const auto good =
      Packed(Bmp(5, 4, [](int x, int y) { return static_cast<std::uint32_t>(x * 40 + y * 9000); }), "small");
  // Five pixels make a 16-byte row, so four rows and the header come to 118 bytes. The damage
  // below relies on a pack that unpacks properly, hence the ASSERT.
  ASSERT_EQ(UnpackPicture(good).size(), 54u + 16u * 4u);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> pack;
    const char* says;
  };
  // The last three cases begin as copies of the good pack and are damaged below by index, so a
  // case inserted before them shifts those indexes.
  std::vector<Case> cases{
      {"empty", {}, "not a packed picture"},
      {"another file", std::vector<std::uint8_t>(good.begin() + 12, good.end()), "not a packed picture"},
      {"cut in the header", std::vector<std::uint8_t>(good.begin(), good.begin() + 40), "cut short in its header"},
      {"cut in the pixels", std::vector<std::uint8_t>(good.begin(), good.end() - 2), "cut short in its pixels"},
      {"bytes after the pixels", good, "more pixels than its header says"},
      {"a size not the header's", good, "a header that is not its size's"},
      {"an unknown code", good, "an unknown code"},
  };
  cases[4].pack.push_back(0xC0);
  // Claims 119 bytes where the BMP header describes 118.
  Put32(cases[5].pack, 4, 54 + 16 * 4 + 1);
  // The picture's 54 header bytes start at offset 12, so this replaces the first code after them.
  cases[6].pack[12 + 54] = 0xFF;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      UnpackPicture(c.pack);
      ADD_FAILURE() << "unpacked";
    } catch (const std::runtime_error& e) {
      // Looks for a part of the message, so the wording around it may change.
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace corvane
