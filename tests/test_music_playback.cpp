// The music player on SDL's disk audio driver, which writes what would be heard
// to a file: the track really plays, starts again at its end with little added
// silence, only the latest play's end restarts it, and failures to open say why.
//
// The real track lasts over four minutes, so most cases play a slice of its
// first frames; the seam of the real track is reached by seeking near its end.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <mpg123.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "audio/mp3_frames.h"
#include "audio/music.h"
#include "platform/media_player.h"
#include "platform/messages.h"
#include "platform/resources.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using Samples = std::vector<std::int16_t>;

constexpr int kRate = 44100;  // the output as Mix_OpenAudio opens it: 44.1 kHz stereo S16
constexpr std::size_t kFrameSamples = 1152;

double Ms(double samples) { return samples * 1000.0 / kRate; }

// `count` frames of an MPEG-1 Layer III stream from frame `first` on. From the
// front, a short track that decodes exactly like the start of the whole one;
// further in, the first few frames lack the bits they borrow from earlier ones.
std::vector<std::uint8_t> Frames(std::span<const std::uint8_t> mp3, std::size_t first, std::size_t count) {
  static constexpr int kKbps[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
  static constexpr int kHz[4] = {44100, 48000, 32000, 0};
  std::size_t at = 0, begin = 0;
  for (std::size_t i = 0; i < first + count; ++i) {
    if (i == first) begin = at;
    if (at + 4 > mp3.size() || mp3[at] != 0xFF || (mp3[at + 1] & 0xFE) != 0xFA) {
      ADD_FAILURE() << "no MPEG-1 Layer III frame at byte " << at;
      return {};
    }
    const int kbps = kKbps[mp3[at + 2] >> 4], hz = kHz[(mp3[at + 2] >> 2) & 3];
    at += static_cast<std::size_t>(144000 * kbps / hz + ((mp3[at + 2] >> 1) & 1));
  }
  return {mp3.begin() + static_cast<std::ptrdiff_t>(begin), mp3.begin() + static_cast<std::ptrdiff_t>(at)};
}

void WriteBytes(const fs::path& p, std::span<const std::uint8_t> bytes) {
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                           static_cast<std::streamsize>(bytes.size()));
}

// What a plain decoder makes of the file, mono: the reference the output is held to.
Samples Decode(const fs::path& p) {
  Samples out;
  int err = MPG123_OK;
  mpg123_handle* h = mpg123_new(nullptr, &err);
  if (!h) return out;
  mpg123_format_none(h);
  mpg123_format(h, kRate, MPG123_MONO, MPG123_ENC_SIGNED_16);
  if (mpg123_open(h, p.c_str()) == MPG123_OK) {
    std::int16_t buf[4096];
    for (;;) {
      std::size_t got = 0;
      err = mpg123_read(h, buf, sizeof buf, &got);
      out.insert(out.end(), buf, buf + got / sizeof(std::int16_t));
      if (err != MPG123_OK && err != MPG123_NEW_FORMAT) break;
    }
    mpg123_close(h);
  }
  mpg123_delete(h);
  return out;
}

// The left channel of the disk driver's stereo output.
Samples ReadLeft(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  const std::string raw{std::istreambuf_iterator<char>(in), {}};
  Samples left(raw.size() / 4);
  for (std::size_t i = 0; i < left.size(); ++i) std::memcpy(&left[i], raw.data() + 4 * i, 2);
  return left;
}

double Rms(std::span<const std::int16_t> s) {
  double sum = 0;
  for (const std::int16_t v : s) sum += double(v) * v;
  return s.empty() ? 0 : std::sqrt(sum / double(s.size()));
}

double MeanAbs(std::span<const std::int16_t> s) {
  double sum = 0;
  for (const std::int16_t v : s) sum += std::abs(v);
  return s.empty() ? 0 : sum / double(s.size());
}

// The mean absolute difference of two equally long stretches, relative to the
// loudness of the first.
double Mismatch(std::span<const std::int16_t> want, std::span<const std::int16_t> got) {
  double sum = 0;
  for (std::size_t i = 0; i < want.size(); ++i) sum += std::abs(int(want[i]) - int(got[i]));
  return sum / double(want.size()) / std::max(1.0, MeanAbs(want));
}

// Where `pattern` first occurs in `signal` at or after `from`, to within a few
// percent (the player's conversion to stereo may round differently).
std::optional<std::size_t> Find(const Samples& signal, std::span<const std::int16_t> pattern, std::size_t from) {
  const double budget = (0.03 * MeanAbs(pattern) + 2.0) * double(pattern.size());
  for (std::size_t at = from; at + pattern.size() <= signal.size(); ++at) {
    double sum = 0;
    std::size_t i = 0;
    for (; i < pattern.size() && sum <= budget; ++i) sum += std::abs(int(pattern[i]) - int(signal[at + i]));
    if (i == pattern.size() && sum <= budget) return at;
  }
  return std::nullopt;
}

// The first place where the track is clearly audible: its openings are found
// by a stretch that starts here.
std::size_t FirstLoud(std::span<const std::int16_t> s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (std::abs(s[i]) > 1000) return i;
  }
  return s.size();
}

// Samples at the front and at the back that are practically silent.
std::size_t QuietFront(std::span<const std::int16_t> s) {
  std::size_t n = 0;
  while (n < s.size() && std::abs(s[n]) <= 16) ++n;
  return n;
}
std::size_t QuietBack(std::span<const std::int16_t> s) {
  std::size_t n = 0;
  while (n < s.size() && std::abs(s[s.size() - 1 - n]) <= 16) ++n;
  return n;
}

class MusicPlayback : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Before SDL starts: what the player will hear goes to a file.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
  }
  static void TearDownTestSuite() { SDL_Quit(); }

  void SetUp() override {
    dir = fs::path(::testing::TempDir()) / ("music_playback_" + std::to_string(getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    output = dir / "audio.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    RealTime();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    player.OnNotify = [this] {
      log.push_back(player.NotifyValue);
      if (restartOnSuccess) music.MediaPlayer1Notify();
    };
  }
  void TearDown() override {
    player.Close();
    fs::remove_all(dir);
  }

  // The disk driver waits a buffer's duration between buffers, like a sound card.
  static void RealTime() { unsetenv("SDL_DISKAUDIODELAY"); }
  // About ten times faster than real time.
  static void Fast() { setenv("SDL_DISKAUDIODELAY", "1", 1); }

  // A slice of the real track's first frames, written out, with its decoding.
  fs::path Clip(std::size_t frames, Samples* decoded = nullptr) {
    const auto bytes = Frames(Resource("Intro"), 0, frames);
    const Mp3StreamInfo info = WalkMp3Frames(bytes);
    EXPECT_TRUE(info.ok && info.frames == frames) << info.error;
    const fs::path p = dir / ("clip" + std::to_string(frames) + ".mp3");
    WriteBytes(p, bytes);
    if (decoded) *decoded = Decode(p);
    return p;
  }

  // The game's message loop in miniature: wait for messages and hand ours to
  // their handlers, until `done` or the time is up.
  void Pump(std::chrono::milliseconds limit, const std::function<bool()>& done = {}) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
      if (done && done()) return;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return;
      SDL_Event e;
      if (SDL_WaitEventTimeout(&e, static_cast<int>(std::min<long long>(left.count(), 10)))) DeliverMessage(e);
    }
  }

  std::size_t Count(MediaNotify what) const { return static_cast<std::size_t>(std::count(log.begin(), log.end(), what)); }

  // Where each playing of `clip` begins in the output, in order.
  static std::vector<std::size_t> Openings(const Samples& out, const Samples& clip, std::size_t from = 0) {
    const std::size_t loud = FirstLoud(clip);
    const std::span<const std::int16_t> head(clip.data() + loud, std::min<std::size_t>(4096, clip.size() - loud));
    std::vector<std::size_t> at;
    while (auto found = Find(out, head, from)) {
      if (*found < loud) break;
      at.push_back(*found - loud);
      from = *found + clip.size() / 2;
    }
    return at;
  }

  fs::path dir, output;
  TMediaPlayer player;
  Music music{player};
  bool restartOnSuccess = true;
  std::vector<MediaNotify> log;
};

// The track plays as decoded and starts again each time it ends; the silence
// added at each restart is measured and printed.
TEST_F(MusicPlayback, TrackLoopsWithLittleAddedSilence) {
  // 81 frames is not a whole number of chunks, so each end falls at another
  // place in the chunk being mixed, as the real track's end does.
  Samples clip;
  player.FileName = Clip(81, &clip).string();
  ASSERT_EQ(clip.size(), 81 * kFrameSamples);
  player.Open();
  player.Play();
  const auto started = std::chrono::steady_clock::now();
  Pump(std::chrono::seconds(20), [&] { return Count(MediaNotify::Successful) >= 3; });
  Pump(std::chrono::milliseconds(400));
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  player.Close();

  EXPECT_EQ(Count(MediaNotify::Successful), 3u);
  EXPECT_EQ(Count(MediaNotify::Successful), log.size()) << "only plain ends were expected";
  const Samples out = ReadLeft(output);
  const std::vector<std::size_t> starts = Openings(out, clip);
  ASSERT_GE(starts.size(), 4u) << "the output holds " << Ms(double(out.size())) / 1000 << " s; wall "
                               << wall << " s";
  EXPECT_GT(Rms(out), 0.5 * Rms(clip)) << "mostly silence";

  const std::size_t quietEnd = QuietBack(clip), quietStart = QuietFront(clip);
  double worst = 0, sum = 0;
  for (std::size_t k = 0; k + 1 < 4; ++k) {
    ASSERT_LE(starts[k] + clip.size(), out.size());
    EXPECT_LT(Mismatch(clip, std::span(out).subspan(starts[k], clip.size())), 0.03)
        << "play " << k + 1 << " is not the track as decoded";
    ASSERT_GE(starts[k + 1], starts[k] + clip.size()) << "restart " << k + 1 << " cut the track short";
    const double added = Ms(double(starts[k + 1] - starts[k] - clip.size()));
    const std::size_t end = starts[k] + clip.size();
    const double silentRun = Ms(double(QuietBack(std::span(out).first(end)) + QuietFront(std::span(out).subspan(end))));
    std::cout << "restart " << k + 1 << ": " << added << " ms added silence (silent run at the seam " << silentRun
              << " ms, of which the track's own: " << Ms(double(quietEnd)) << " ms at its end + "
              << Ms(double(quietStart)) << " ms at its start)\n";
    worst = std::max(worst, added);
    sum += added;
    EXPECT_LT(added, 500.0) << "restart " << k + 1 << " took far too long";
  }
  std::cout << "loop seam: worst " << worst << " ms, mean " << sum / 3 << " ms (chunk "
            << TMediaPlayer::kChunkSamples << " samples = " << Ms(TMediaPlayer::kChunkSamples) << " ms)\n";
  RecordProperty("loop_seam_worst_ms", std::to_string(worst));
  RecordProperty("loop_seam_mean_ms", std::to_string(sum / 3));
}

// The whole track, its end reached by seeking: its start follows its end.
TEST_F(MusicPlayback, WholeTrackStartsAgainAfterItsEnd) {
  const auto track = Resource("Intro");
  const fs::path file = dir / "Intro.mp3";
  WriteBytes(file, track);
  const Mp3StreamInfo info = WalkMp3Frames(track);
  ASSERT_TRUE(info.ok) << info.error;
  // The reference for the end: the last frames decoded on their own.
  const fs::path tailFile = dir / "tail.mp3";
  WriteBytes(tailFile, Frames(track, info.frames - 60, 60));
  const Samples tail = Decode(tailFile);
  Samples clip;
  Clip(40, &clip);
  ASSERT_GT(tail.size(), std::size_t{kRate});

  player.FileName = file.string();
  player.Open();
  player.Play();
  const double length = double(info.frames) * kFrameSamples / kRate;
  ASSERT_EQ(Mix_SetMusicPosition(length - 1.5), 0) << Mix_GetError();
  Pump(std::chrono::seconds(10), [&] { return Count(MediaNotify::Successful) >= 1; });
  Pump(std::chrono::milliseconds(600));
  player.Close();
  ASSERT_EQ(Count(MediaNotify::Successful), 1u);

  const Samples out = ReadLeft(output);
  // A stretch half a second before the end locates the end in the output.
  const std::size_t mark = tail.size() - kRate / 2;
  const auto found = Find(out, std::span(tail).subspan(mark, 4096), 0);
  ASSERT_TRUE(found) << "the end of the track is not in the output";
  const std::size_t end = *found + (tail.size() - mark);
  const std::vector<std::size_t> starts = Openings(out, clip, end - std::min(end, FirstLoud(clip)));
  ASSERT_FALSE(starts.empty()) << "the track did not start again";
  ASSERT_GE(starts[0], end);
  const double added = Ms(double(starts[0] - end));
  std::cout << "whole track seam: " << added << " ms added silence (the track's own "
            << Ms(double(QuietBack(tail))) << " ms at its end + " << Ms(double(QuietFront(clip)))
            << " ms at its start)\n";
  RecordProperty("track_seam_ms", std::to_string(added));
  EXPECT_LT(added, 500.0);
}

// A second Play while playing carries on and takes over the notification: the
// first play's is superseded at once, and the end restarts the track once.
TEST_F(MusicPlayback, OnlyTheLatestPlaysEndRestartsTheTrack) {
  Samples clip;
  player.FileName = Clip(40, &clip).string();
  player.Open();
  player.Play();
  Pump(std::chrono::milliseconds(300));
  player.Play();
  ASSERT_EQ(log, std::vector<MediaNotify>{MediaNotify::Superseded});
  Pump(std::chrono::seconds(10), [&] { return Count(MediaNotify::Successful) >= 1; });
  Pump(std::chrono::milliseconds(500));  // time for a wrong second restart to show
  EXPECT_EQ(log, (std::vector<MediaNotify>{MediaNotify::Superseded, MediaNotify::Successful}));
  EXPECT_TRUE(Mix_PlayingMusic()) << "the end did not start the track again";
  player.Close();

  const Samples out = ReadLeft(output);
  const std::vector<std::size_t> starts = Openings(out, clip);
  ASSERT_EQ(starts.size(), 2u) << "the track should have started twice: once, and once at its end";
  EXPECT_LT(Mismatch(clip, std::span(out).subspan(starts[0], clip.size())), 0.03)
      << "the second Play interrupted the first";
}

// Closing aborts what was awaited: an end that happened before, or the halt
// itself, must not pass for the end of a play that comes after.
TEST_F(MusicPlayback, CloseLeavesNoNotificationThatRestartsTheTrack) {
  struct Case {
    const char* what;
    bool waitForEnd;
  };
  for (const Case c : {Case{"closed while playing", false}, Case{"closed after the end, unannounced", true}}) {
    SCOPED_TRACE(c.what);
    log.clear();
    Fast();
    player.FileName = Clip(40).string();
    player.Open();
    player.Play();
    if (c.waitForEnd) {
      // The end is posted but not yet handled when the player closes.
      for (int i = 0; i < 500 && Mix_PlayingMusic(); ++i) SDL_Delay(10);
      ASSERT_FALSE(Mix_PlayingMusic());
    }
    player.Close();
    Pump(std::chrono::milliseconds(100));
    EXPECT_EQ(Count(MediaNotify::Successful), 0u);

    // Whatever is still queued must not be taken for this play's end.
    RealTime();
    player.Open();
    player.Play();
    Pump(std::chrono::milliseconds(300));
    EXPECT_EQ(Count(MediaNotify::Successful), 0u);
    EXPECT_TRUE(Mix_PlayingMusic());
    player.Close();
  }
}

// Only a successful end starts the track again.
TEST_F(MusicPlayback, OnlyASuccessfulEndRestartsTheTrack) {
  Fast();
  restartOnSuccess = false;
  player.FileName = Clip(20).string();
  player.Open();
  player.Play();
  Pump(std::chrono::seconds(10), [&] { return !log.empty(); });
  ASSERT_EQ(log, std::vector<MediaNotify>{MediaNotify::Successful});
  ASSERT_FALSE(Mix_PlayingMusic());
  for (const MediaNotify v : {MediaNotify::Superseded, MediaNotify::Aborted, MediaNotify::Failure}) {
    player.NotifyValue = v;
    music.MediaPlayer1Notify();
    EXPECT_FALSE(Mix_PlayingMusic()) << "restarted on notification " << static_cast<int>(v);
  }
  player.NotifyValue = MediaNotify::Successful;
  music.MediaPlayer1Notify();
  EXPECT_TRUE(Mix_PlayingMusic());
}

// A file that cannot be played is named in the error with the reason, and the
// player can open a good one afterwards.
TEST_F(MusicPlayback, OpenSaysWhyTheFileCannotBePlayed) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
  };
  const Case cases[] = {
      {"missing", [](const fs::path&) {}},
      {"not audio", [](const fs::path& p) { std::ofstream(p) << "just some words, not a track\n"; }},
      {"empty", [](const fs::path& p) { std::ofstream{p}; }},
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }},
  };
  const fs::path good = Clip(20);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path p = dir / (std::string(c.what) + ".mp3");
    c.make(p);
    player.FileName = p.string();
    try {
      player.Open();
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      const std::string msg = e.what();
      const std::string named = "cannot open \"" + p.string() + "\": ";
      EXPECT_EQ(msg.rfind(named, 0), 0u) << msg;
      EXPECT_GT(msg.size(), named.size()) << "no reason given: " << msg;
    }
    player.Close();
    player.FileName = good.string();
    EXPECT_NO_THROW(player.Open());
    player.Close();
  }
}

// Without a usable audio device Open says so, releases audio, and a later
// Open with a working device succeeds.
TEST_F(MusicPlayback, OpenWithoutAnAudioDeviceSaysSo) {
  struct Case {
    const char* what;
    const char* driver;
    fs::path file;
    const char* message;
  };
  const Case cases[] = {
      {"no such driver", "nonexistent", output, "cannot start audio: "},
      {"the device cannot be opened", "disk", dir / "no-such-folder" / "audio.raw", "cannot open the audio device: "},
  };
  player.FileName = Clip(20).string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setenv("SDL_AUDIODRIVER", c.driver, 1);
    setenv("SDL_DISKAUDIOFILE", c.file.c_str(), 1);
    try {
      player.Open();
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      const std::string msg = e.what();
      EXPECT_EQ(msg.rfind(c.message, 0), 0u) << msg;
      EXPECT_GT(msg.size(), std::string(c.message).size()) << "no reason given: " << msg;
    }
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "audio was left started";
    player.Close();

    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    EXPECT_NO_THROW(player.Open());
    player.Close();
  }
}

}  // namespace
}  // namespace corvane
