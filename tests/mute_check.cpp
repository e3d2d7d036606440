// Checks what SDL's disk audio driver wrote while the real game was muted once
// and unmuted: the track from its start, then a silence of at least MIN_MS,
// then the track again at the very place it would have reached unmuted (the
// silence took the music's time, not a pause of it), to the sample once the
// decoder has settled after its seek.
//
//   mute_check OUTPUT.raw TRACK.mp3 MIN_MS
//
// Prints what it measured; exit status 0 when all holds, 1 when not, 2 on bad use.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <span>
#include <string>

#include "audio/music.h"
#include "audio_compare.h"

using namespace corvane;
using namespace corvane::audio_test;

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: mute_check OUTPUT.raw TRACK.mp3 MIN_MS\n");
    return 2;
  }
  try {
    const Samples bare = Decode(std::filesystem::path(argv[2]));
    const std::size_t front = kIntroEncoderDelay + kDecoderDelay;
    const std::size_t back = kIntroEncoderPadding - kDecoderDelay;
    if (bare.size() <= front + back) throw std::runtime_error("the track does not decode");
    const std::span<const std::int16_t> tune = std::span(bare).subspan(front, bare.size() - front - back);
    const Samples out = ReadLeft(argv[1]);
    const auto openings = Openings(out, tune);
    if (openings.empty()) throw std::runtime_error("the track is not in the output");
    const std::size_t start = openings.front();

    // The muted stretch: the longest run of exact zeros after the start (the
    // track itself never holds a tenth of a second of them).
    std::size_t best = 0, bestAt = 0;
    for (std::size_t i = start, run = 0; i < out.size(); ++i) {
      run = out[i] == 0 ? run + 1 : 0;
      if (run > best) best = run, bestAt = i + 1 - run;
    }
    const double mutedMs = Ms(double(best));
    std::printf("track starts at %.1f ms; muted from %.1f ms for %.1f ms\n", Ms(double(start)), Ms(double(bestAt)),
                mutedMs);
    if (mutedMs < std::atof(argv[3])) {
      std::printf("FAIL: no silence of %s ms\n", argv[3]);
      return 1;
    }
    // Half a second on either side of the silence, a few ms away from its edges
    // (the volume changes at a mixing chunk), against the track at the same time.
    const std::size_t edge = kRate / 100, span = kRate / 2;
    const auto check = [&](const char* what, std::size_t at) {
      if (at < start || at + span > out.size()) {
        std::printf("FAIL: the output ends too early to check %s\n", what);
        return false;
      }
      const std::size_t inTrack = (at - start) % tune.size();
      if (inTrack + span > tune.size()) return true;  // across the loop's seam: another test's business
      const double miss = Mismatch(tune.subspan(inTrack, span), std::span(out).subspan(at, span));
      std::printf("%s: %.3f off the track at the same moment\n", what, miss);
      if (miss > 0.05) {
        // Where it is instead, within a fifth of a second, to say how far off.
        const std::size_t reach = kRate / 5;
        double best = miss;
        long bestLag = 0;
        for (long lag = -long(reach); lag <= long(reach); ++lag) {
          const long from = long(inTrack) + lag;
          if (from < 0 || std::size_t(from) + span > tune.size()) continue;
          const double m = Mismatch(tune.subspan(std::size_t(from), span), std::span(out).subspan(at, span));
          if (m < best) best = m, bestLag = lag;
        }
        std::printf("%s: nearest match %.3f, %ld samples (%.1f ms) from where it would have been\n", what, best,
                    bestLag, Ms(double(bestLag)));
      }
      if (miss > 0.05) {
        std::printf("FAIL: %s is not the track where it would have been\n", what);
        return false;
      }
      return true;
    };
    const bool before = bestAt >= start + span + edge && check("before muting", bestAt - span - edge);
    // Unmuting seeks; the decoder's first frames after a seek lack what the
    // earlier ones would have left it, so the track is held to the sample from
    // a tenth of a second on.
    const bool after = check("after unmuting", bestAt + best + kRate / 10);
    if (bestAt < start + span + edge) std::printf("FAIL: muted too soon after the start to compare\n");
    return before && after ? 0 : 1;
  } catch (const std::exception& e) {
    std::printf("FAIL: %s\n", e.what());
    return 1;
  }
}
