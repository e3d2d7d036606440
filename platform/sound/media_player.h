// Our stand-in for the toolkit's media player: open an MP3 file, play it with a
// completion notification, close. Notifications reach OnNotify as messages on
// the loop's thread, never from the audio thread.
//
// At each end of the track the player has already gone on seamlessly from the
// start, so that a handler that plays again adds no silence; a handler that
// does not play again stops it (see Play and docs/design.md).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// SDL's own declaration, repeated so this header needs no SDL one.
typedef struct _Mix_Music Mix_Music;  // NOLINT(bugprone-reserved-identifier, modernize-use-using)

namespace corvane {

enum class MediaNotify { Successful, Superseded, Aborted, Failure };

class TMediaPlayer {
 public:
  // SDL_mixer has one audio device and one music stream per process, so there
  // is one player: constructing a second while one lives throws std::logic_error.
  TMediaPlayer();
  ~TMediaPlayer();
  TMediaPlayer(const TMediaPlayer&) = delete;
  TMediaPlayer& operator=(const TMediaPlayer&) = delete;

  std::string FileName;
  // The file named FileName when it is open already, as the music's own file
  // is: the player then reads it through this descriptor (a duplicate of its
  // own), never opens the name again, and plays it only while it holds
  // exactly `length` bytes, and never more than those.
  struct OpenFile {
    int fd = -1;
    std::uint64_t length = 0;
  };
  OpenFile File;
  // Bytes the decoder reads in front of the file's stream; the file itself
  // stays as it is. For a bare MP3 stream, an Info frame naming the encoder's
  // delay and padding lets the player leave them out, so the track's last
  // sample is followed by its first.
  std::vector<std::uint8_t> Preamble;
  bool Notify = false;  // ask for a notification on the next command
  MediaNotify NotifyValue = MediaNotify::Successful;
  std::function<void()> OnNotify;

  // Opens FileName on the audio device; throws with the reason when it cannot.
  void Open();
  // Releases the device if one is open; does nothing otherwise.
  void Close();
  // Plays from the current position and asks for a completion notification.
  // At the end of the track the position is at the start: the player went on
  // from there, and this play takes that sound over. A failure to play is not
  // reported.
  void Play();

  // Silences the music, or gives it back. Muted, nothing is decoded: the
  // player counts the samples the device takes instead, reports the track's
  // ends when they would have come, and unmuting seeks to where the track
  // would have been. Holds across Open and Close.
  void SetMuted(bool on);
  bool Muted() const { return muted_; }

  // The audio output's sample chunk. The loop's seam does not depend on it
  // (the decoder goes on from the start within a mix), so it is as large as
  // music allows: the audio thread wakes a quarter as often as with 512.
  static constexpr int kChunkSamples = 2048;

 private:
  struct MusicDeleter {
    void operator()(Mix_Music* music) const;
  };
  // On the audio thread: after each mix, and when the music stops.
  static void Mixed(void* player, std::uint8_t* stream, int length);
  static void Stopped();
  void MutedMix(int length);
  void HoldOutput(bool on);
  void ScheduleClockEnd();
  void ClockEnd(std::uint32_t generation);
  void CancelClockEnd();
  void Ended(std::uint32_t playId);
  void Failed(std::uint32_t playId);
  void Halt();

  using Clock = std::chrono::steady_clock;
  std::uint32_t endMessage_ = 0, failMessage_ = 0, clockEndMessage_ = 0;
  std::unique_ptr<Mix_Music, MusicDeleter> music_;
  bool audioOpen_ = false;
  bool muted_ = false;
  std::uint32_t playId_ = 0;  // the play whose completion is awaited; 0: none
  std::uint32_t lastId_ = 0;
  // Muted where the output is held (no mixes): the clock keeps the track's
  // time, and a timer reports each end when it would have come.
  bool held_ = false;
  int clockTimer_ = 0;                 // SDL's timer for the next end; 0: none
  std::uint32_t clockGeneration_ = 0;  // a posted end of an older timer is stale

  // Shared with the audio thread. Lock order: SDL's audio lock, then this;
  // so nothing calls SDL_mixer while holding it, except the audio thread.
  std::mutex lock_;
  bool sounding_ = false;        // the music runs, in a play or the restart after one
  std::uint32_t soundPlay_ = 0;  // the play the sound belongs to; 0: none has taken it
  double position_ = 0;          // where the music was after the last mix, seconds
  bool resume_ = false;          // unmuted: seek to position_ and play on, at the next mix
  double duration_ = 0;          // the track's length, seconds; 0: unknown
  double secondsPerByte_ = 0;    // of the mixed stream
  Clock::time_point mixAt_{};    // when position_ was last true
  bool clockKeeps_ = false;      // held: position_ moves on with the clock from mixAt_, not with the mixes
};

}  // namespace corvane
