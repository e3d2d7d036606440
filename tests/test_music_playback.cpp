// The music player on SDL's disk audio driver, which writes what would be heard
// to a file: the track really plays, its last sample is followed by its first
// at each restart, only the latest play's end restarts it, and failures to open
// say why. Every notification reaches the player through the game's own loop,
// TApplication::Run, so a message the loop drops fails these tests.
//
// The real track lasts over four minutes, so most cases play a slice of its
// first frames; the seam of the real track is reached by seeking near its end.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "audio/mp3_frames.h"
#include "audio/music.h"
#include "audio_compare.h"
#include "platform/resources/resources.h"
#include "platform/sound/media_player.h"
#include "platform/window/application.h"
#include "platform/window/form.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using namespace audio_test;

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
      if (restartOnSuccess) music.MusicPlayerNotify();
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
    fs::path p = dir / ("clip" + std::to_string(frames) + ".mp3");
    WriteBytes(p, bytes);
    if (decoded) *decoded = Decode(bytes);
    return p;
  }

  // The game's message loop, TApplication::Run, on a form without a window,
  // until `done` or the time is up. A timer looks every few milliseconds.
  void Pump(std::chrono::milliseconds limit, const std::function<bool()>& done = {}) {
    if (done && done()) return;
    TForm form({.Caption = "music test"});
    Timer look(form);
    look.Interval = 5;
    const auto end = std::chrono::steady_clock::now() + limit;
    look.OnTimer = [&] {
      if ((done && done()) || std::chrono::steady_clock::now() >= end) form.Close();
    };
    look.SetEnabled(true);
    Application.Run(form);
  }

  // Whether one of our messages waits in the loop's queue, unhandled.
  static bool MessageWaiting() {
    SDL_Event e;
    return SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, SDL_USEREVENT, SDL_LASTEVENT) > 0;
  }

  std::size_t Count(MediaNotify what) const {
    return static_cast<std::size_t>(std::count(log.begin(), log.end(), what));
  }

  fs::path dir, output;
  TMediaPlayer player;
  Music music{player};
  bool restartOnSuccess = true;
  std::vector<MediaNotify> log;
};

// Told the stream's start-up delay, the player plays the track from its first
// musical sample, and at each end goes on from there at the very next sample.
// The silence added at each restart is measured and printed.
TEST_F(MusicPlayback, TrackLoopsWithoutAddedSilence) {
  // 81 frames is not a whole number of chunks, so each end falls at another
  // place in the chunk being mixed, as the real track's end does.
  Samples clip;
  player.FileName = Clip(81, &clip).string();
  ASSERT_EQ(clip.size(), 81 * kFrameSamples);
  // LAME's delay in front of the track; nothing cut at the end.
  player.Preamble = Mp3InfoFrame(Frames(Resource("Intro"), 0, 81), 576, kDecoderDelay);
  const std::span<const std::int16_t> tune = std::span(clip).subspan(576 + kDecoderDelay);
  player.Open();
  player.Play();
  Pump(std::chrono::seconds(20), [&] { return Count(MediaNotify::Successful) >= 3; });
  Pump(std::chrono::milliseconds(400));
  player.Close();

  EXPECT_EQ(Count(MediaNotify::Successful), 3u);
  EXPECT_EQ(Count(MediaNotify::Successful), log.size()) << "only plain ends were expected";
  const Samples out = ReadLeft(output);
  const std::vector<std::size_t> starts = Openings(out, tune);
  ASSERT_GE(starts.size(), 4u) << "the output holds " << Ms(double(out.size())) / 1000 << " s";
  EXPECT_GT(Rms(out), 0.5 * Rms(tune)) << "mostly silence";

  double worst = 0;
  for (std::size_t k = 0; k + 1 < 4; ++k) {
    ASSERT_LE(starts[k] + tune.size(), out.size());
    EXPECT_LT(Mismatch(tune, std::span(out).subspan(starts[k], tune.size())), 0.03)
        << "play " << k + 1 << " is not the track as decoded";
    const double added = Ms(double(starts[k + 1]) - double(starts[k] + tune.size()));
    std::cout << "restart " << k + 1 << ": " << added << " ms added silence\n";
    EXPECT_LE(std::abs(added), 1.0) << "restart " << k + 1;
    worst = std::max(worst, std::abs(added));
  }
  // Never quieter for longer than the track itself is, end to start included.
  Samples twice(tune.begin(), tune.end());
  twice.insert(twice.end(), tune.begin(), tune.end());
  // Up to the fourth play's end, or the output's if that play was cut short.
  const std::size_t through = std::min(out.size(), starts[3] + tune.size());
  EXPECT_LE(LongestQuiet(std::span(out).subspan(starts[0], through - starts[0])), LongestQuiet(twice) + kRate / 1000);
  RecordProperty("loop_seam_worst_ms", std::to_string(worst));
}

// The real track as the game plays it: 128 bars of music, nothing else, and
// at its end its last sample followed by its first.
TEST_F(MusicPlayback, WholeTrackFollowsItsLastSampleWithItsFirst) {
  const auto track = Resource("Intro");
  const Mp3StreamInfo info = WalkMp3Frames(track);
  ASSERT_TRUE(info.ok) << info.error;
  const std::size_t front = kIntroEncoderDelay + kDecoderDelay;
  const std::size_t back = kIntroEncoderPadding - kDecoderDelay;
  const std::size_t length = info.frames * kFrameSamples - front - back;
  ASSERT_EQ(length, 128u * 4 * 22041) << "not the 128 bars the track generator wrote";

  // What the decoder makes of the stream behind the Info frame the player adds.
  std::vector<std::uint8_t> told = Mp3InfoFrame(track, kIntroEncoderDelay, kIntroEncoderPadding);
  ASSERT_FALSE(told.empty());
  told.insert(told.end(), track.begin(), track.end());
  const Samples bare = Decode(track), tune = Decode(told);
  ASSERT_EQ(tune.size(), length);
  EXPECT_TRUE(std::equal(tune.begin(), tune.end(), bare.begin() + std::ptrdiff_t(front)))
      << "the Info frame changed more than where the music starts and ends";

  const fs::path file = dir / "Intro.mp3";
  WriteBytes(file, track);
  player.FileName = file.string();
  player.Preamble = IntroPreamble(track);  // as the game sets it
  player.Open();
  player.Play();
  ASSERT_EQ(Mix_SetMusicPosition(double(length) / kRate - 1.5), 0) << Mix_GetError();
  Pump(std::chrono::seconds(10), [&] { return Count(MediaNotify::Successful) >= 1; });
  Pump(std::chrono::milliseconds(600));
  player.Close();
  ASSERT_EQ(Count(MediaNotify::Successful), 1u);
  EXPECT_EQ(fs::file_size(file), track.size()) << "the file is the bare stream";

  const Samples out = ReadLeft(output);
  // A stretch half a second before the end locates the end in the output.
  const std::size_t mark = length - kRate / 2;
  const auto found = Find(out, std::span(tune).subspan(mark, 4096), 0);
  ASSERT_TRUE(found) << "the end of the track is not in the output";
  const std::size_t end = *found + (length - mark);
  const std::vector<std::size_t> starts =
      Openings(out, std::span(tune).first(kRate), end - std::min<std::size_t>(end, kRate / 10));
  ASSERT_FALSE(starts.empty()) << "the track did not start again";
  const double added = Ms(double(starts[0]) - double(end));
  std::cout << "whole track seam: " << added << " ms added silence\n";
  RecordProperty("track_seam_ms", std::to_string(added));
  EXPECT_LE(std::abs(added), 1.0);
  ASSERT_LE(starts[0] + kRate / 4, out.size());
  EXPECT_LT(Mismatch(std::span(tune).first(kRate / 4), std::span(out).subspan(starts[0], kRate / 4)), 0.03);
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

// Muted, the track is not decoded, yet it keeps time: each end is reported
// when it would have come (and a handler that does not play again stops the
// music), and unmuting, even after a quick mute-unmute, plays the track from
// where it would have been. Nothing is heard meanwhile.
TEST_F(MusicPlayback, MutedTrackKeepsTimeAndUnmutesInPlace) {
  Samples clip;
  player.FileName = Clip(81, &clip).string();
  player.Preamble = Mp3InfoFrame(Frames(Resource("Intro"), 0, 81), 576, kDecoderDelay);
  const std::span<const std::int16_t> tune = std::span(clip).subspan(576 + kDecoderDelay);
  // Sample frames the disk driver has written so far.
  const auto written = [&] { return std::size_t(fs::exists(output) ? fs::file_size(output) / 4 : 0); };
  for (const bool restart : {true, false}) {
    SCOPED_TRACE(restart ? "the handler plays again" : "the handler does not play again");
    log.clear();
    restartOnSuccess = restart;
    std::vector<std::size_t> endsAt;  // the output's length as each end was handled
    player.OnNotify = [&] {
      log.push_back(player.NotifyValue);
      endsAt.push_back(written());
      if (restartOnSuccess) music.MusicPlayerNotify();
    };
    player.Open();
    player.Play();
    Pump(std::chrono::seconds(5), [&] { return written() > kRate * 3 / 4; });
    player.SetMuted(true);
    const std::size_t ends = restart ? 2 : 1;
    Pump(std::chrono::seconds(15), [&] { return log.size() >= ends; });
    ASSERT_EQ(log, std::vector<MediaNotify>(ends, MediaNotify::Successful));
    EXPECT_EQ(Mix_PlayingMusic() != 0, restart) << "the music should play on only when played again";
    player.SetMuted(false);
    player.SetMuted(true);
    player.SetMuted(false);
    const std::size_t unmutedAt = written();
    Pump(std::chrono::seconds(5), [&] { return written() > unmutedAt + kRate; });
    player.Close();
    EXPECT_EQ(log.size(), ends) << "an end too many";
    std::string heard;
    for (const std::size_t at : endsAt) heard += " " + std::to_string(at);
    SCOPED_TRACE("ends handled at output frames" + heard);

    const Samples out = ReadLeft(output);
    const std::vector<std::size_t> starts = Openings(out, std::span(tune).first(kRate / 2));
    ASSERT_FALSE(starts.empty()) << "the track never played";
    const std::size_t start = starts.front();
    for (std::size_t k = 0; k < endsAt.size(); ++k) {
      // Handled once the mix holding the end was made; the loop is not that slow.
      const std::size_t due = start + (k + 1) * tune.size();
      EXPECT_GE(endsAt[k] + 2 * TMediaPlayer::kChunkSamples, due) << "end " << k + 1 << " came early";
      EXPECT_LE(endsAt[k], due + kRate / 4) << "end " << k + 1 << " came late";
    }
    // The muted stretch: the longest run of exact zeros after the start.
    std::size_t quiet = 0, quietAt = 0;
    for (std::size_t i = start, run = 0; i < out.size(); ++i) {
      run = out[i] == 0 ? run + 1 : 0;
      if (run > quiet) quiet = run, quietAt = i + 1 - run;
    }
    ASSERT_GE(quietAt + quiet, start + ends * tune.size()) << "sound was heard while muted";
    if (!restart) {
      EXPECT_EQ(quietAt + quiet, out.size()) << "the stopped music came back on unmuting";
      continue;
    }
    // Back, to the sample, once the decoder settled after its seek.
    std::size_t at = quietAt + quiet + kRate / 10;
    std::size_t inTune = (at - start) % tune.size();
    if (inTune + kRate / 4 > tune.size()) at += tune.size() - inTune, inTune = 0;  // past the seam
    ASSERT_LE(at + kRate / 4, out.size());
    EXPECT_LT(Mismatch(tune.subspan(inTune, kRate / 4), std::span(out).subspan(at, kRate / 4)), 0.03)
        << "unmuted somewhere other than where the track would have been";
  }
}

// SDL_mixer has one music stream: a second player is refused while one lives.
TEST_F(MusicPlayback, ThereIsOnePlayer) {
  EXPECT_THROW(TMediaPlayer second, std::logic_error);
  player.FileName = Clip(20).string();
  EXPECT_NO_THROW(player.Open()) << "the refused player disturbed the first";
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
      for (int i = 0; i < 500 && !MessageWaiting(); ++i) SDL_Delay(10);
      ASSERT_TRUE(MessageWaiting());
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
    music.MusicPlayerNotify();
    EXPECT_FALSE(Mix_PlayingMusic()) << "restarted on notification " << static_cast<int>(v);
  }
  player.NotifyValue = MediaNotify::Successful;
  music.MusicPlayerNotify();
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
      {"a FIFO, which must not keep it waiting", [](const fs::path& p) { mkfifo(p.c_str(), 0644); }},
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
