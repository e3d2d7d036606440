// The background music: the embedded track written out as "Intro.mp3", played by
// musicPlayer and started again each time it reaches its end; stopped and its
// file removed when the window closes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/os/music_file.h"

namespace corvane {

// The track's file, in the working folder while the game runs.
inline constexpr const char* kMusicFileName = "Intro.mp3";

class TMediaPlayer;

// How LAME laid the track out: 128 bars of music (11,284,992 samples) behind
// its 576-sample start-up delay, padded with 576 samples to whole frames. The
// bare stream carries no Info frame to say so; the player is told instead.
constexpr int kIntroEncoderDelay = 576;
constexpr int kIntroEncoderPadding = 576;
constexpr std::uint32_t kIntroSamples = 128 * 4 * 22041;  // 128 bars of four beats
// So the stream holds this many frames of 1,152 samples.
constexpr std::uint32_t kIntroFrames = (kIntroSamples + kIntroEncoderDelay + kIntroEncoderPadding) / 1152;
static_assert((kIntroSamples + kIntroEncoderDelay + kIntroEncoderPadding) % 1152 == 0, "whole frames");

// What the player reads in front of the track: an Info frame with that delay
// and padding, so the loop has no gap while the file stays the bare stream.
// It is made from the track's first header and the counts above: walking the
// frames to count them would read every page of the 4 MB track.
std::vector<std::uint8_t> IntroPreamble(std::span<const std::uint8_t> stream);

class Music {
 public:
  explicit Music(TMediaPlayer& player) : musicPlayer(player) {}
  ~Music();
  Music(const Music&) = delete;
  Music& operator=(const Music&) = delete;

  // Throws with the reason when the file cannot be written or the track opened.
  void StartMusic();
  void MusicPlayerNotify();
  void StopMusic();

  std::string MusicFileName;

 private:
  TMediaPlayer& musicPlayer;
  std::optional<WrittenFile> written_;
};

}  // namespace corvane
