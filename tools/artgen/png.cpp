// PNG files for the desktop icons: zlib-compressed, Paeth-filtered RGBA.
#include "pictures.h"

#include <zlib.h>

#include <fstream>

namespace artgen {

// Most significant byte first, as PNG wants its integers: 13 goes out as 00 00 00 0D.
void putBE32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 3; i >= 0; --i) b.push_back(uint8_t(v >> (8 * i)));
}

// The CRC covers the type and the data but not the length, so start is taken after the length is
// written.
void chunk(std::vector<uint8_t>& out, const char type[5], const std::vector<uint8_t>& data) {
  putBE32(out, uint32_t(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  putBE32(out, uint32_t(::crc32(0, out.data() + start, uInt(out.size() - start))));
}

// Picks the neighbour closest to a + b - c; ties go to a, then b, the order decoders expect. With
// a=10, b=20, c=12 the estimate is 18, the distances are 8, 2 and 6, and b wins.
uint8_t paeth(int a, int b, int c) {
  int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// 8-bit RGBA with straight alpha. Each row takes the filter whose output has the
// smallest sum of magnitudes; no time or text chunks, so the bytes depend on the
// picture alone.
bool writePng(const std::string& path, const Canvas& c) {
  const size_t stride = size_t(c.w) * 4;
  std::vector<uint8_t> raw(stride * size_t(c.h));
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      const Px& s = c.at(x, y);
      uint8_t* q = &raw[size_t(y) * stride + size_t(x) * 4];
      const float a = std::clamp(s.a, 0.0f, 1.0f);
      q[3] = to8(a);
      // The canvas is premultiplied, so colour is divided by alpha below; a pixel with zero alpha
      // stays all zero instead.
      if (q[3] == 0) continue;
      q[0] = to8(s.r / a);
      q[1] = to8(s.g / a);
      q[2] = to8(s.b / a);
    }
  std::vector<uint8_t> filtered;
  std::vector<uint8_t> best, trial(stride);
  for (int y = 0; y < c.h; ++y) {
    const uint8_t* row = &raw[size_t(y) * stride];
    const uint8_t* up = y > 0 ? row - stride : nullptr;
    long bestSum = -1;
    uint8_t bestType = 0;
    for (uint8_t type = 0; type < 5; ++type) {
      long sum = 0;
      for (size_t i = 0; i < stride; ++i) {
        // The left neighbour is four bytes back, the same channel of the previous pixel;
        // neighbours outside the picture count as 0.
        const int a = i >= 4 ? row[i - 4] : 0, b = up ? up[i] : 0, cc = up && i >= 4 ? up[i - 4] : 0;
        const int pred = type == 0 ? 0 : type == 1 ? a : type == 2 ? b : type == 3 ? (a + b) / 2 : paeth(a, b, cc);
        // Wraps modulo 256, which the decoder undoes: 5 - 250 is stored as 11. Read as signed
        // below, 255 costs only 1.
        trial[i] = uint8_t(row[i] - pred);
        sum += std::abs(int(int8_t(trial[i])));
      }
      // Strictly less, so a tie keeps the lower filter type.
      if (bestSum < 0 || sum < bestSum) {
        bestSum = sum;
        bestType = type;
        best = trial;
      }
    }
    filtered.push_back(bestType);
    filtered.insert(filtered.end(), best.begin(), best.end());
  }
  // Worst-case room going in; compress2 replaces zsize with the length used.
  uLongf zsize = compressBound(uLong(filtered.size()));
  std::vector<uint8_t> z(zsize);
  if (compress2(z.data(), &zsize, filtered.data(), uLong(filtered.size()), 9) != Z_OK) return false;
  z.resize(zsize);

  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> ihdr;
  putBE32(ihdr, uint32_t(c.w));
  putBE32(ihdr, uint32_t(c.h));
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, adaptive filters, no interlace
  chunk(out, "IHDR", ihdr);
  chunk(out, "IDAT", z);
  chunk(out, "IEND", {});
  std::ofstream f(path, std::ios::binary);
  // A failed open also ends up here: the write fails and the result is false.
  f.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
  return bool(f);
}

}  // namespace artgen
