/*
 * Turns MP3 data and raw stereo output into mono 16-bit samples, then measures and searches them.
 * Decoding gives the reference and the raw file's left channel gives the recording, so both can be
 * compared sample by sample at the same rate. Openings builds on FirstLoud and Find to locate each
 * playing, and callers can then pass the stretches found to Mismatch or the silence counters. The
 * functions share no state, so the only order needed is to load before comparing.
 */
#include "audio_compare.h"

#include <mpg123.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace corvane::audio_test {

// Takes a double so that a signed difference of positions works too: 441 samples are 10 ms, -441
// are -10 ms.
double Ms(double samples) { return samples * 1000.0 / kRate; }

std::vector<std::uint8_t> Frames(std::span<const std::uint8_t> mp3, std::size_t first, std::size_t count) {
  static constexpr int kKbps[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
  static constexpr int kHz[4] = {44100, 48000, 32000, 0};
  std::size_t at = 0, begin = 0;
  for (std::size_t i = 0; i < first + count; ++i) {
    if (i == first) begin = at;
    // The mask ignores the lowest bit, which only says whether a checksum follows, so both kinds
    // of frame pass.
    if (at + 4 > mp3.size() || mp3[at] != 0xFF || (mp3[at + 1] & 0xFE) != 0xFA) {
      throw std::runtime_error("no MPEG-1 Layer III frame at byte " + std::to_string(at));
    }
    const int kbps = kKbps[mp3[at + 2] >> 4], hz = kHz[(mp3[at + 2] >> 2) & 3];
    // The next header is found from this frame's length alone: 128 kbps at 44100 Hz gives 417
    // bytes after integer division, or 418 with the padding bit set.
    at += static_cast<std::size_t>(144000 * kbps / hz + ((mp3[at + 2] >> 1) & 1));
  }
  return {mp3.begin() + static_cast<std::ptrdiff_t>(begin), mp3.begin() + static_cast<std::ptrdiff_t>(at)};
}

void WriteBytes(const std::filesystem::path& p, std::span<const std::uint8_t> bytes) {
  std::ofstream(p, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Samples Decode(std::span<const std::uint8_t> mp3) {
  Samples out;
  int err = MPG123_OK;
  mpg123_handle* h = mpg123_new(nullptr, &err);
  if (!h) return out;
  mpg123_format_none(h);
  mpg123_format(h, kRate, MPG123_MONO, MPG123_ENC_SIGNED_16);
  if (mpg123_open_feed(h) == MPG123_OK && mpg123_feed(h, mp3.data(), mp3.size()) == MPG123_OK) {
    std::int16_t buf[4096];
    for (;;) {
      std::size_t got = 0;
      err = mpg123_read(h, buf, sizeof buf, &got);
      // Stored before the status is looked at, because the call that ends the loop may still have
      // delivered samples.
      out.insert(out.end(), buf, buf + got / sizeof(std::int16_t));
      if (err != MPG123_OK && err != MPG123_NEW_FORMAT) break;
    }
  }
  mpg123_delete(h);
  return out;
}

Samples Decode(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  return Decode(bytes);
}

Samples ReadLeft(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  const std::string raw{std::istreambuf_iterator<char>(in), {}};
  // Each stereo frame is four bytes, left sample first; an incomplete frame at the end is dropped.
  Samples left(raw.size() / 4);
  for (std::size_t i = 0; i < left.size(); ++i) std::memcpy(&left[i], raw.data() + 4 * i, 2);
  return left;
}

double Rms(std::span<const std::int16_t> s) {
  double sum = 0;
  for (const std::int16_t v : s) sum += double(v) * v;
  return s.empty() ? 0 : std::sqrt(sum / double(s.size()));
}

namespace {
double MeanAbs(std::span<const std::int16_t> s) {
  double sum = 0;
  for (const std::int16_t v : s) sum += std::abs(v);
  return s.empty() ? 0 : sum / double(s.size());
}
}  // namespace

// `want` must not be empty and `got` must be at least as long. The floor of 1.0 keeps a silent
// `want` from dividing by zero.
double Mismatch(std::span<const std::int16_t> want, std::span<const std::int16_t> got) {
  double sum = 0;
  for (std::size_t i = 0; i < want.size(); ++i) sum += std::abs(int(want[i]) - int(got[i]));
  return sum / double(want.size()) / std::max(1.0, MeanAbs(want));
}

std::optional<std::size_t> Find(std::span<const std::int16_t> signal, std::span<const std::int16_t> pattern,
                                std::size_t from) {
  // The total difference allowed: 4096 samples of mean loudness 1000 may differ by (30 + 2) * 4096
  // = 131072. The fixed 2.0 leaves room for rounding in quiet patterns.
  const double budget = (0.03 * MeanAbs(pattern) + 2.0) * double(pattern.size());
  for (std::size_t at = from; at + pattern.size() <= signal.size(); ++at) {
    double sum = 0;
    std::size_t i = 0;
    // Giving up once the budget is spent keeps the search fast, since most wrong positions fail
    // early.
    for (; i < pattern.size() && sum <= budget; ++i) sum += std::abs(int(pattern[i]) - int(signal[at + i]));
    if (i == pattern.size() && sum <= budget) return at;
  }
  return std::nullopt;
}

std::size_t FirstLoud(std::span<const std::int16_t> s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (std::abs(s[i]) > 1000) return i;
  }
  return s.size();
}

std::size_t QuietFront(std::span<const std::int16_t> s) {
  std::size_t n = 0;
  while (n < s.size() && std::abs(s[n]) <= kQuiet) ++n;
  return n;
}

std::size_t QuietBack(std::span<const std::int16_t> s) {
  std::size_t n = 0;
  while (n < s.size() && std::abs(s[s.size() - 1 - n]) <= kQuiet) ++n;
  return n;
}

std::size_t LongestQuiet(std::span<const std::int16_t> s) {
  std::size_t longest = 0, run = 0;
  for (const std::int16_t v : s) {
    run = std::abs(v) <= kQuiet ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

std::vector<std::size_t> Openings(std::span<const std::int16_t> out, std::span<const std::int16_t> music,
                                  std::size_t from) {
  const std::size_t loud = FirstLoud(music);
  const auto head = music.subspan(loud, std::min<std::size_t>(4096, music.size() - loud));
  std::vector<std::size_t> at;
  while (auto found = Find(out, head, from + loud)) {
    at.push_back(*found - loud);
    // Resumes half a track after this start, so the same playing isn't found twice, yet a next one
    // that comes early still is. With a start at 10000 and 100000 samples of music, `from` becomes
    // 60000.
    from = *found - loud + music.size() / 2;
  }
  return at;
}

}  // namespace corvane::audio_test
