#include "platform/media_player.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <stdexcept>

#include "platform/application.h"
#include "platform/messages.h"

namespace corvane {

namespace {
// SDL_mixer has one finished-hook for the whole program, called on its audio
// thread; it only posts the id of the play that ended.
std::atomic<std::uint32_t> finishedMessage{0};
std::atomic<std::uint32_t> playingId{0};
}  // namespace

TMediaPlayer::TMediaPlayer() {
  finishedMessage = RegisterMessage([this](std::uint32_t id) { Deliver(id); });
}

TMediaPlayer::~TMediaPlayer() {
  Close();
  UnregisterMessage(finishedMessage.exchange(0));
}

void TMediaPlayer::Finished() { PostMessage(finishedMessage.load(), playingId.load()); }

void TMediaPlayer::Open() {
  if (!audioOpen_) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      throw std::runtime_error(std::string("cannot start audio: ") + SDL_GetError());
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, kChunkSamples) != 0) {
      const std::string why = Mix_GetError();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      throw std::runtime_error("cannot open the audio device: " + why);
    }
    audioOpen_ = true;
    Mix_HookMusicFinished(&TMediaPlayer::Finished);
  }
  if (music_) Mix_FreeMusic(music_);
  music_ = Mix_LoadMUS(FileName.c_str());
  if (!music_) throw std::runtime_error("cannot open \"" + FileName + "\": " + Mix_GetError());
  atEnd_ = false;
}

void TMediaPlayer::Close() {
  playId_ = 0;  // whatever was awaited is aborted
  playingId = 0;
  if (music_) {
    Mix_HaltMusic();  // stop the sound before anything else goes
    Mix_FreeMusic(music_);
    music_ = nullptr;
  }
  if (audioOpen_) {
    Mix_HookMusicFinished(nullptr);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audioOpen_ = false;
  }
}

void TMediaPlayer::Play() {
  if (!music_) return;
  static std::uint32_t nextId = 0;
  const std::uint32_t previous = playId_;
  playId_ = ++nextId == 0 ? ++nextId : nextId;
  Notify = false;
  if (Mix_PlayingMusic() && !atEnd_) {
    playingId = playId_;  // already playing: carry on from here
  } else {
    playingId = playId_;
    atEnd_ = false;
    if (Mix_PlayMusic(music_, 1) != 0) {  // from the start: the position was at the end
      playingId = playId_ = 0;
    }
  }
  if (previous != 0 && previous != playId_ && OnNotify) {
    NotifyValue = MediaNotify::Superseded;  // the earlier play's notification is replaced
    OnNotify();
  }
}

void TMediaPlayer::Deliver(std::uint32_t id) {
  if (id == 0) return;  // a halt we asked for
  if (id != playId_) {
    NotifyValue = MediaNotify::Superseded;
  } else {
    atEnd_ = true;
    playId_ = 0;
    NotifyValue = MediaNotify::Successful;
  }
  if (OnNotify) OnNotify();
}

}  // namespace corvane
