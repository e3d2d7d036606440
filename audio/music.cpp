#include "audio/music.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "audio/mp3_frames.h"
#include "platform/media_player.h"
#include "platform/resources.h"

namespace corvane {

namespace {
// The file to remove if the process ends without closing the window, as when
// Xlib exits on a lost display.
const WrittenFile* liveFile = nullptr;
void RemoveAtExit() {
  if (liveFile) DeleteWrittenFile(*liveFile);
}
}  // namespace

Music::~Music() { StopMusic(); }

std::vector<std::uint8_t> IntroPreamble(std::span<const std::uint8_t> stream) {
  return Mp3InfoFrame(stream, kIntroEncoderDelay, kIntroEncoderPadding);
}

void Music::StartMusic() {
  MusicFileName = "Intro.mp3";
  const std::span<const std::uint8_t> track = Resource("Intro");
  written_.emplace(WriteMusicFile(MusicFileName, track));
  static const bool registered = std::atexit(RemoveAtExit) == 0;
  (void)registered;
  liveFile = &*written_;
  MediaPlayer1.Close();
  MediaPlayer1.FileName = MusicFileName;
  // The player reads the file we wrote through our descriptor, never by name,
  // so what plays is what we wrote; the Info frame comes from the same bytes.
  MediaPlayer1.File = {written_->fd(), track.size()};
  MediaPlayer1.Preamble = IntroPreamble(track);
  ReleaseResource(track);  // written and walked: its pages can go until needed again
  MediaPlayer1.Open();
  MediaPlayer1.Play();
}

void Music::MediaPlayer1Notify() {
  if (MediaPlayer1.NotifyValue != MediaNotify::Successful) return;
  MediaPlayer1.Play();  // at the end, so this plays the track again from its start
  MediaPlayer1.Notify = true;
}

void Music::StopMusic() {
  MediaPlayer1.Close();
  MediaPlayer1.File = {};
  if (written_) DeleteWrittenFile(*written_);
  liveFile = nullptr;
  written_.reset();
}

}  // namespace corvane
