#include "audio/music.h"

#include "platform/media_player.h"
#include "platform/resources.h"

namespace corvane {

void Music::StartMusic() {
  MusicFileName = "Intro.mp3";
  written_.emplace(WriteMusicFile(MusicFileName, Resource("Intro")));
  MediaPlayer1.Close();
  MediaPlayer1.FileName = MusicFileName;
  MediaPlayer1.Open();
  MediaPlayer1.Play();
}

void Music::MediaPlayer1Notify() {
  if (MediaPlayer1.NotifyValue != MediaNotify::Successful) return;
  MediaPlayer1.Play();  // at the end, so this starts the track again
  MediaPlayer1.Notify = true;
}

void Music::StopMusic() {
  MediaPlayer1.Close();
  if (written_) DeleteWrittenFile(*written_);
  written_.reset();
}

}  // namespace corvane
