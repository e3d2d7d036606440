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

// A pixel's place among the seen ones, from its three bytes (in a word, the
// first lowest).
std::uint32_t Slot(std::uint32_t p) { return ((p & 0xFF) * 3 + ((p >> 8) & 0xFF) * 5 + (p >> 16) * 7) % 64; }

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
  // The start picture is unpacked on the way to the page's first frame, by
  // code the browser has not optimised yet: the last pixel and the seen ones
  // are kept as plain words, and the bytes are walked by pointer.
  std::array<std::uint32_t, 64> seen{};
  std::uint32_t last = 0;
  const std::uint8_t* at = pack.data() + kHead + offset;
  const std::uint8_t* const end = pack.data() + pack.size();
  const auto need = [&](std::ptrdiff_t n) {
    if (end - at < n) Bad("cut short in its pixels");
  };
  int run = 0;
  for (std::int32_t y = 0; y < height; ++y) {
    std::uint8_t* row = file.data() + offset + stride * static_cast<std::size_t>(y);
    std::uint8_t* const rowEnd = row + static_cast<std::size_t>(width) * 3;
    while (row != rowEnd) {
      if (run > 0) {
        // The rest of a run, as far as this row goes.
        const auto left = static_cast<int>((rowEnd - row) / 3);
        const int n = run < left ? run : left;
        for (int i = 0; i < n; ++i, row += 3) {
          row[0] = static_cast<std::uint8_t>(last);
          row[1] = static_cast<std::uint8_t>(last >> 8);
          row[2] = static_cast<std::uint8_t>(last >> 16);
        }
        run -= n;
        continue;
      }
      need(1);
      const std::uint8_t op = *at++;
      if (op == 0xFE) {
        need(3);
        last = std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16;
        at += 3;
      } else if ((op & 0xC0) == 0x00) {
        last = seen[op];
      } else if ((op & 0xC0) == 0x40) {
        const std::uint32_t c0 = (last + ((op >> 4) & 3) - 2) & 0xFF;
        const std::uint32_t c1 = ((last >> 8) + ((op >> 2) & 3) - 2) & 0xFF;
        const std::uint32_t c2 = ((last >> 16) + (op & 3) - 2) & 0xFF;
        last = c0 | c1 << 8 | c2 << 16;
      } else if ((op & 0xC0) == 0x80) {
        need(1);
        const std::uint32_t green = (op & 0x3Fu) - 32;
        const std::uint8_t rest = *at++;
        const std::uint32_t c0 = (last + green + (rest >> 4) - 8) & 0xFF;
        const std::uint32_t c1 = ((last >> 8) + green) & 0xFF;
        const std::uint32_t c2 = ((last >> 16) + green + (rest & 15u) - 8) & 0xFF;
        last = c0 | c1 << 8 | c2 << 16;
      } else if (op == 0xFF) {
        Bad("an unknown code");
      } else {
        run = op & 0x3F;  // this pixel and `run` more repeat the last
      }
      seen[Slot(last)] = last;
      row[0] = static_cast<std::uint8_t>(last);
      row[1] = static_cast<std::uint8_t>(last >> 8);
      row[2] = static_cast<std::uint8_t>(last >> 16);
      row += 3;
    }
  }
  if (run > 0 || at != end) Bad("more pixels than its header says");
  return file;
}

}  // namespace corvane
