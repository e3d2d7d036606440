// What the music tests hold the player's output to: the track decoded by a
// plain decoder, and ways to find it, and the silences, in what SDL's disk
// audio driver wrote.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace corvane::audio_test {

using Samples = std::vector<std::int16_t>;

constexpr int kRate = 44100;  // the output as the player opens it: 44.1 kHz stereo S16
constexpr std::size_t kFrameSamples = 1152;
constexpr std::size_t kDecoderDelay = 529;  // a Layer III decoder's own start-up delay

double Ms(double samples);

// `count` frames of an MPEG-1 Layer III stream from frame `first` on. From the
// front, a short track that decodes exactly like the start of the whole one;
// further in, the first few frames lack the bits they borrow from earlier ones.
std::vector<std::uint8_t> Frames(std::span<const std::uint8_t> mp3, std::size_t first, std::size_t count);
void WriteBytes(const std::filesystem::path& p, std::span<const std::uint8_t> bytes);

// What a plain decoder makes of the bytes, mono: every sample of every frame.
Samples Decode(std::span<const std::uint8_t> mp3);
Samples Decode(const std::filesystem::path& p);
// The left channel of the disk driver's stereo output.
Samples ReadLeft(const std::filesystem::path& p);

double Rms(std::span<const std::int16_t> s);
// The mean absolute difference of two equally long stretches, relative to the
// loudness of the first.
double Mismatch(std::span<const std::int16_t> want, std::span<const std::int16_t> got);
// Where `pattern` first occurs in `signal` at or after `from`, to within a few
// percent (the player's conversion to stereo may round differently).
std::optional<std::size_t> Find(std::span<const std::int16_t> signal, std::span<const std::int16_t> pattern,
                                std::size_t from);
// The first place where the track is clearly audible.
std::size_t FirstLoud(std::span<const std::int16_t> s);
// Practically silent samples at the front, at the back, and the longest run.
constexpr int kQuiet = 16;
std::size_t QuietFront(std::span<const std::int16_t> s);
std::size_t QuietBack(std::span<const std::int16_t> s);
std::size_t LongestQuiet(std::span<const std::int16_t> s);

// Where each playing of `music` begins in `out` (the position of its first
// sample), in order, found by a stretch from its first loud part on.
std::vector<std::size_t> Openings(std::span<const std::int16_t> out, std::span<const std::int16_t> music,
                                  std::size_t from = 0);

}  // namespace corvane::audio_test
