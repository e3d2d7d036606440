#include "platform/resources/picture_pack.h"

#include <array>
#include <cstring>
#include <stdexcept>
#include <string>

namespace corvane {

namespace {

std::uint32_t Le32(const std::uint8_t* b) {
  return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24;
}
std::int32_t LeInt(const std::uint8_t* b) { return static_cast<std::int32_t>(Le32(b)); }

struct Pixel {
  std::uint8_t c[3];
  bool operator==(const Pixel&) const = default;
};

int Slot(const Pixel& p) { return (p.c[0] * 3 + p.c[1] * 5 + p.c[2] * 7) % 64; }

[[noreturn]] void Bad(const std::string& why) { throw std::runtime_error("packed picture: " + why); }

}  // namespace

std::vector<std::uint8_t> UnpackPicture(std::span<const std::uint8_t> pack) {
  constexpr std::size_t kHead = 12;
  if (pack.size() < kHead || std::memcmp(pack.data(), "CVPK", 4) != 0) Bad("not a packed picture");
  const std::uint32_t size = Le32(&pack[4]);
  const std::uint32_t offset = Le32(&pack[8]);
  if (offset < 54 || offset > size || pack.size() - kHead < offset) Bad("cut short in its header");
  const std::uint8_t* header = &pack[kHead];
  const std::int32_t width = LeInt(header + 18), height = LeInt(header + 22);
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) Bad("a size out of range");
  const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
  if (std::size_t{offset} + stride * static_cast<std::size_t>(height) != size) Bad("a header that is not its size's");

  std::vector<std::uint8_t> file(size, 0);  // the rows' padding stays zero
  std::memcpy(file.data(), header, offset);
  std::array<Pixel, 64> seen{};
  Pixel last{};
  std::size_t at = kHead + offset;
  const auto next = [&] {
    if (at >= pack.size()) Bad("cut short in its pixels");
    return pack[at++];
  };
  int run = 0;
  for (std::int32_t y = 0; y < height; ++y) {
    std::uint8_t* row = file.data() + offset + stride * static_cast<std::size_t>(y);
    for (std::int32_t x = 0; x < width; ++x, row += 3) {
      if (run > 0) {
        --run;
      } else {
        const std::uint8_t op = next();
        if (op == 0xFE) {
          for (auto& c : last.c) c = next();
        } else if ((op & 0xC0) == 0x00) {
          last = seen[op];
        } else if ((op & 0xC0) == 0x40) {
          for (int i = 0; i < 3; ++i) last.c[i] = static_cast<std::uint8_t>(last.c[i] + ((op >> (4 - 2 * i)) & 3) - 2);
        } else if ((op & 0xC0) == 0x80) {
          const int green = (op & 0x3F) - 32;
          const std::uint8_t rest = next();
          last.c[0] = static_cast<std::uint8_t>(last.c[0] + green + (rest >> 4) - 8);
          last.c[1] = static_cast<std::uint8_t>(last.c[1] + green);
          last.c[2] = static_cast<std::uint8_t>(last.c[2] + green + (rest & 15) - 8);
        } else if (op == 0xFF) {
          Bad("an unknown code");
        } else {
          run = op & 0x3F;  // this pixel and `run` more repeat the last
        }
        seen[static_cast<std::size_t>(Slot(last))] = last;
      }
      std::memcpy(row, last.c, 3);
    }
  }
  if (run > 0 || at != pack.size()) Bad("more pixels than its header says");
  return file;
}

}  // namespace corvane
