// The background music: the embedded track written out as "Intro.mp3", played by
// MediaPlayer1 and started again each time it reaches its end; stopped and its
// file removed when the window closes.
#pragma once

#include <optional>
#include <string>

#include "audio/music_file.h"

namespace corvane {

class TMediaPlayer;

class Music {
 public:
  explicit Music(TMediaPlayer& player) : MediaPlayer1(player) {}
  ~Music();
  Music(const Music&) = delete;
  Music& operator=(const Music&) = delete;

  // Throws with the reason when the file cannot be written or the track opened.
  void StartMusic();
  void MediaPlayer1Notify();
  void StopMusic();

  std::string MusicFileName;

 private:
  TMediaPlayer& MediaPlayer1;
  std::optional<WrittenFile> written_;
};

}  // namespace corvane
