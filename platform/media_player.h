// Our stand-in for the toolkit's media player: open an MP3 file, play it with a
// completion notification, close. Notifications reach OnNotify as messages on
// the loop's thread, never from the audio thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

typedef struct _Mix_Music Mix_Music;

namespace corvane {

enum class MediaNotify { Successful, Superseded, Aborted, Failure };

class TMediaPlayer {
 public:
  TMediaPlayer();
  ~TMediaPlayer();
  TMediaPlayer(const TMediaPlayer&) = delete;
  TMediaPlayer& operator=(const TMediaPlayer&) = delete;

  std::string FileName;
  bool Notify = false;  // ask for a notification on the next command
  MediaNotify NotifyValue = MediaNotify::Successful;
  std::function<void()> OnNotify;

  // Opens FileName on the audio device; throws with the reason when it cannot.
  void Open();
  // Releases the device if one is open; does nothing otherwise.
  void Close();
  // Plays from the current position (from the start once played to the end) and
  // asks for a completion notification. A failure to play is not reported.
  void Play();

  // The audio output's sample chunk, chosen small so a restart adds little silence.
  static constexpr int kChunkSamples = 512;

 private:
  static void Finished();  // SDL_mixer's hook, on the audio thread
  void Deliver(std::uint32_t playId);

  Mix_Music* music_ = nullptr;
  bool audioOpen_ = false;
  bool atEnd_ = false;
  std::uint32_t playId_ = 0;  // the play whose completion is awaited; 0: none
};

}  // namespace corvane
