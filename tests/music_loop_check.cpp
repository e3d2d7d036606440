// Checks what SDL's disk audio driver wrote while the real game ran: the track
// as a plain decoder makes it, played through `plays` times or more, each play
// right after the one before (at most 1 ms between the track's last sample and
// its first), and never quiet for longer than the track itself is.
//
//   music_loop_check OUTPUT.raw TRACK.mp3 PLAYS
//
// Prints what it measured; exit status 0 when all holds, 1 when not, 2 on bad use.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <span>
#include <string>
#include <vector>

#include "audio/music.h"
#include "audio_compare.h"

using namespace corvane;
using namespace corvane::audio_test;

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: music_loop_check OUTPUT.raw TRACK.mp3 PLAYS\n");
    return 2;
  }
  const std::size_t plays = std::strtoul(argv[3], nullptr, 10);
  try {
    // The music: the decoded stream without the encoder's delay and padding.
    const Samples bare = Decode(std::filesystem::path(argv[2]));
    const std::size_t front = kIntroEncoderDelay + kDecoderDelay;
    const std::size_t back = kIntroEncoderPadding - kDecoderDelay;
    if (bare.size() <= front + back) throw std::runtime_error("the track does not decode");
    const std::span<const std::int16_t> tune = std::span(bare).subspan(front, bare.size() - front - back);
    const std::size_t length = tune.size();

    const Samples out = ReadLeft(argv[1]);
    std::printf("output: %.1f s; the track: %.3f s\n", Ms(double(out.size())) / 1000, Ms(double(length)) / 1000);
    const std::vector<std::size_t> starts = Openings(out, tune);
    std::size_t whole = 0;
    while (whole < starts.size() && starts[whole] + length <= out.size()) ++whole;
    std::printf("plays found: %zu, complete: %zu\n", starts.size(), whole);
    bool ok = true;
    if (whole < plays) {
      std::printf("FAIL: %zu complete plays, %zu wanted\n", whole, plays);
      ok = false;
    }
    for (std::size_t k = 0; k < whole; ++k) {
      const double off = Mismatch(tune, std::span(out).subspan(starts[k], length));
      if (off >= 0.03) {
        std::printf("FAIL: play %zu differs from the track (mismatch %.3f)\n", k + 1, off);
        ok = false;
      }
    }
    for (std::size_t k = 0; k + 1 < starts.size() && k < whole; ++k) {
      const double added = Ms(double(starts[k + 1]) - double(starts[k] + length));
      std::printf("seam %zu: %.3f ms added silence (%lld samples)\n", k + 1, added,
                  static_cast<long long>(starts[k + 1]) - static_cast<long long>(starts[k] + length));
      if (std::abs(added) > 1.0) {
        std::printf("FAIL: seam %zu is %.3f ms, more than 1 ms\n", k + 1, added);
        ok = false;
      }
    }
    if (whole > 0) {
      Samples twice(tune.begin(), tune.end());
      twice.insert(twice.end(), tune.begin(), tune.end());
      const std::size_t own = LongestQuiet(twice);
      const std::size_t end = starts[whole - 1] + length;
      const std::size_t heard = LongestQuiet(std::span(out).subspan(starts[0], end - starts[0]));
      std::printf("longest quiet run: %.3f ms (the track's own, end to start included: %.3f ms)\n", Ms(double(heard)),
                  Ms(double(own)));
      if (heard > own + kRate / 1000) {
        std::printf("FAIL: quiet for %.3f ms\n", Ms(double(heard)));
        ok = false;
      }
    }
    return ok ? 0 : 1;
  } catch (const std::exception& e) {
    std::printf("FAIL: %s\n", e.what());
    return 1;
  }
}
