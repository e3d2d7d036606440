#include "audio/music.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "audio/mp3_frames.h"
#include "platform/os/close_deadline.h"
#include "platform/resources/resources.h"
#include "platform/sound/media_player.h"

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
  return Mp3InfoFrameFor(stream, kIntroFrames, kIntroEncoderDelay, kIntroEncoderPadding);
}

void Music::StartMusic() {
  MusicFileName = kMusicFileName;
  const std::span<const std::uint8_t> track = Resource("Intro");
  // The track's pages go back as soon as they are written: held all at once,
  // its 4 MB were the game's highest memory use.
  written_.emplace(
      WriteMusicFile(MusicFileName, track, {}, [track](std::size_t read) { ReleaseResource(track.first(read)); }));
  static const bool registered = std::atexit(RemoveAtExit) == 0;
  (void)registered;
  liveFile = &*written_;
  musicPlayer.Close();
  musicPlayer.FileName = MusicFileName;
  // The player reads the file we wrote through our descriptor, never by name,
  // so what plays is what we wrote; the Info frame comes from the same bytes.
  musicPlayer.File = {written_->fd(), track.size()};
  musicPlayer.Preamble = IntroPreamble(track);
  ReleaseResources();  // written: the track's pages, and what reading it brought in, can go
  musicPlayer.Open();
  musicPlayer.Play();
}

void Music::MusicPlayerNotify() {
  if (musicPlayer.NotifyValue != MediaNotify::Successful) return;
  musicPlayer.Play();  // at the end, so this plays the track again from its start
  musicPlayer.Notify = true;
}

void Music::StopMusic() {
  musicPlayer.Close();
  musicPlayer.File = {};
  if (written_) {
    DeleteWrittenFile(*written_);
    CloseAtTheEnd(written_->Release());  // its last close may wait on the file system
  }
  liveFile = nullptr;
  written_.reset();
}

}  // namespace corvane
