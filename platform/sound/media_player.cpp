#include "platform/sound/media_player.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "platform/drivers.h"
#include "platform/os/file_io.h"
#include "platform/os/notes.h"
#include "platform/sound/audio_output.h"
#include "platform/sound/track_stream.h"
#include "platform/window/messages.h"

namespace corvane {

namespace {
// SDL_mixer's music-stopped hook takes no argument: it finds the player here.
std::atomic<TMediaPlayer*> livePlayer{nullptr};

}  // namespace

void TMediaPlayer::MusicDeleter::operator()(Mix_Music* music) const { Mix_FreeMusic(music); }

TMediaPlayer::TMediaPlayer() {
  TMediaPlayer* none = nullptr;
  if (!livePlayer.compare_exchange_strong(none, this)) {
    throw std::logic_error("there is one media player: SDL_mixer has one music stream");
  }
  endMessage_ = RegisterMessage([this](std::uint32_t id) { Ended(id); });
  failMessage_ = RegisterMessage([this](std::uint32_t id) { Failed(id); });
  clockEndMessage_ = RegisterMessage([this](std::uint32_t generation) { ClockEnd(generation); });
  if (endMessage_ == 0 || failMessage_ == 0 || clockEndMessage_ == 0) {
    NoteOnce("SDL has no event types left: the music's ends and failures will not be reported");
  }
}

TMediaPlayer::~TMediaPlayer() {
  Close();
  UnregisterMessage(endMessage_);
  UnregisterMessage(failMessage_);
  UnregisterMessage(clockEndMessage_);
  livePlayer = nullptr;
}

void TMediaPlayer::Mixed(void* player, std::uint8_t*, int length) {
  // Runs under SDL's audio lock, which SDL_mixer's calls here take again
  // (SDL's mutexes are recursive).
  auto* self = static_cast<TMediaPlayer*>(player);
  if (!Mix_PlayingMusic()) return;
  if (Mix_PausedMusic()) {
    self->MutedMix(length);
    return;
  }
  const double at = Mix_GetMusicPosition(nullptr);  // the music playing
  if (at < 0) return;                               // the codec cannot tell where it is: no end can be seen
  std::lock_guard<std::mutex> hold(self->lock_);
  if (!self->sounding_) return;
  // The decoder went back to the start: the track ended within this mix and
  // the restart prepared for it took over at the next sample.
  if (at < self->position_ && self->soundPlay_ != 0) {
    PostMessage(self->endMessage_, std::exchange(self->soundPlay_, 0));
  }
  self->position_ = at;
  self->mixAt_ = Clock::now();
}

void TMediaPlayer::MutedMix(int length) {
  // Muted, the music is paused: this mix took `length` bytes of silence, as
  // long as the track would have gone on for.
  std::lock_guard<std::mutex> hold(lock_);
  if (!sounding_ || clockKeeps_) return;  // held, the clock keeps the time (a mix may still run before the hold)
  position_ += length * secondsPerByte_;
  mixAt_ = Clock::now();
  if (duration_ > 0 && position_ >= duration_) {
    position_ = std::fmod(position_, duration_);
    if (soundPlay_ != 0) PostMessage(endMessage_, std::exchange(soundPlay_, 0));
  }
  if (std::exchange(resume_, false)) {
    // The next mix plays the track from where it would have been.
    if (Mix_SetMusicPosition(position_) != 0) NoteOnce(std::string("cannot seek in the music: ") + Mix_GetError());
    // Where the decoder says it landed (a whole sample, at or before the
    // count): the next mix goes on from there, and no end is seen in that.
    const double at = Mix_GetMusicPosition(nullptr);
    if (at >= 0) position_ = at;
    Mix_ResumeMusic();
  }
}

void TMediaPlayer::Stopped() {
  // The music loops until we halt it, so stopping by itself is a failure.
  TMediaPlayer* self = livePlayer;
  if (!self) return;
  std::lock_guard<std::mutex> hold(self->lock_);
  self->sounding_ = false;
  if (self->soundPlay_ != 0) PostMessage(self->failMessage_, std::exchange(self->soundPlay_, 0));
}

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
    NoteDriver("audio", SDL_GetCurrentAudioDriver());
    Mix_VolumeMusic(muted_ ? 0 : MIX_MAX_VOLUME);
    Mix_HookMusicFinished(&TMediaPlayer::Stopped);
    Mix_SetPostMix(&TMediaPlayer::Mixed, this);
    int rate = 0, channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&rate, &format, &channels) != 0 && rate > 0 && channels > 0) {
      const double bytes = double(rate) * channels * (SDL_AUDIO_BITSIZE(format) / 8);
      std::lock_guard<std::mutex> hold(lock_);
      secondsPerByte_ = 1 / bytes;
    }
  }
  Halt();
  music_.reset();
  const std::string named = "cannot open \"" + FileName + "\": ";
  // The decoder reads the preamble, then the file through a descriptor: the
  // one we were given, or the file opened by name (without waiting on a FIFO).
  UniqueFd opened;
  std::uint64_t length = File.length;
  if (File.fd < 0) {
    opened = UniqueFd(open(FileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat st {};
    if (!opened.valid() || fstat(opened.get(), &st) != 0) throw std::runtime_error(named + std::strerror(errno));
    length = static_cast<std::uint64_t>(std::max<off_t>(st.st_size, 0));
  }
  SDL_RWops* stream = OpenTrackStream(Preamble, File.fd >= 0 ? File.fd : opened.get(), length);
  opened.Close();
  if (!stream) throw std::runtime_error(named + SDL_GetError());
  music_.reset(Mix_LoadMUS_RW(stream, 1));
  if (!music_) throw std::runtime_error(named + Mix_GetError());
  {
    const double duration = Mix_MusicDuration(music_.get());
    std::lock_guard<std::mutex> hold(lock_);
    duration_ = std::max(duration, 0.0);
  }
  if (Mix_GetMusicPosition(music_.get()) < 0) {
    NoteOnce(std::string("cannot read the music's position on SDL's ") + SDL_GetCurrentAudioDriver() +
             " audio driver: the track's ends cannot be seen and are not reported");
  }
  if (muted_) HoldOutput(true);
}

void TMediaPlayer::Halt() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    sounding_ = false;
    soundPlay_ = 0;  // the stop we ask for is no failure
    resume_ = false;
  }
  if (audioOpen_) Mix_HaltMusic();
}

void TMediaPlayer::SetMuted(bool on) {
  muted_ = on;
  if (!audioOpen_) return;
  // At volume 0 too: a mix that runs between a play and its pause is not heard.
  Mix_VolumeMusic(on ? 0 : MIX_MAX_VOLUME);
  if (!on) HoldOutput(false);  // the clock's count handed back to the mixes first
  {
    // Unmuted, the next mix seeks and plays on; muted again before it, the
    // count just goes on.
    std::lock_guard<std::mutex> hold(lock_);
    resume_ = !on && sounding_;
  }
  if (on) {
    Mix_PauseMusic();
    HoldOutput(true);
  }
}

void TMediaPlayer::HoldOutput(bool on) {
  if (on == held_) return;
  if (on && !HoldAudioOutput(true)) return;  // this system's mixes go on counting
  if (!on) {
    HoldAudioOutput(false);
    CancelClockEnd();
  }
  held_ = on;
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (!on && clockKeeps_) {
      // Where the clock says the track would be now; the mixes go on from here.
      const Clock::time_point now = Clock::now();
      position_ += std::chrono::duration<double>(now - mixAt_).count();
      if (duration_ > 0) position_ = std::fmod(position_, duration_);
      mixAt_ = now;
    }
    clockKeeps_ = on;
  }
  if (on) ScheduleClockEnd();
}

void TMediaPlayer::ScheduleClockEnd() {
  CancelClockEnd();
  if (!held_) return;
  double wait = 0;
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (!sounding_ || duration_ <= 0) return;
    const double since = std::chrono::duration<double>(Clock::now() - mixAt_).count();
    wait = std::max(duration_ - position_ - since, 0.0);
  }
  const auto ms = static_cast<Uint32>(std::ceil(wait * 1000));
  clockTimer_ = SDL_AddTimer(
      ms,
      [](Uint32, void* generation) -> Uint32 {
        if (TMediaPlayer* self = livePlayer) {
          PostMessage(self->clockEndMessage_, static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(generation)));
        }
        return 0;  // once; the next end is scheduled when this one is handled
      },
      // The generation rides in the pointer: a number, never followed.
      reinterpret_cast<void*>(static_cast<std::uintptr_t>(clockGeneration_)));  // NOLINT(performance-no-int-to-ptr)
  if (clockTimer_ == 0) NoteOnce(std::string("cannot time the muted music's ends: ") + SDL_GetError());
}

void TMediaPlayer::CancelClockEnd() {
  if (clockTimer_ != 0) SDL_RemoveTimer(clockTimer_);
  clockTimer_ = 0;
  ++clockGeneration_;  // an end already posted by it is ignored
}

void TMediaPlayer::ClockEnd(std::uint32_t generation) {
  if (generation != clockGeneration_ || !held_) return;
  clockTimer_ = 0;
  std::uint32_t id = 0;
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (!sounding_ || duration_ <= 0) return;
    // The end came at mixAt_ + what was left of the track: the count starts
    // again from there, so the timers do not drift.
    mixAt_ += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(duration_ - position_));
    position_ = 0;
    id = std::exchange(soundPlay_, 0);
  }
  Ended(id);
  ScheduleClockEnd();
}

void TMediaPlayer::Close() {
  playId_ = 0;  // whatever was awaited is aborted
  Halt();       // the sound stops before anything else goes
  HoldOutput(false);
  music_.reset();
  if (audioOpen_) {
    Mix_SetPostMix(nullptr, nullptr);
    Mix_HookMusicFinished(nullptr);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audioOpen_ = false;
  }
}

void TMediaPlayer::Play() {
  if (!music_) return;
  const std::uint32_t previous = playId_;
  playId_ = ++lastId_ == 0 ? ++lastId_ : lastId_;
  Notify = false;
  bool start = false;
  {
    // Decided and recorded under the lock the audio thread takes at an end,
    // so an end cannot fall between the two and be lost.
    std::lock_guard<std::mutex> hold(lock_);
    if (sounding_) {
      soundPlay_ = playId_;  // playing, or the restart after an end: carry on from here
    } else {
      sounding_ = start = true;
      soundPlay_ = playId_;
      position_ = 0;
      mixAt_ = Clock::now();
    }
  }
  // Loops without end: the decoder goes back to the start within the mix in
  // which the track ends. Each end is reported, and Ended stops the sound when
  // its handler does not play again.
  if (start && Mix_PlayMusic(music_.get(), -1) != 0) {
    // Said, not dropped: the game plays on, silent.
    NoteOnce(std::string("cannot play the music: ") + Mix_GetError());
    std::lock_guard<std::mutex> hold(lock_);
    sounding_ = false;
    soundPlay_ = 0;
    playId_ = 0;
  } else if (start && muted_) {
    Mix_PauseMusic();  // playing starts the music's mixing again; muted, the count goes on instead
    ScheduleClockEnd();
  }
  if (previous != 0 && previous != playId_ && OnNotify) {
    NotifyValue = MediaNotify::Superseded;  // the earlier play's notification is replaced
    OnNotify();
  }
}

void TMediaPlayer::Ended(std::uint32_t id) {
  if (id == 0) return;
  if (id != playId_) {
    NotifyValue = MediaNotify::Superseded;
    if (OnNotify) OnNotify();
    return;
  }
  playId_ = 0;
  NotifyValue = MediaNotify::Successful;
  try {
    if (OnNotify) OnNotify();
  } catch (...) {
    if (playId_ == 0) Halt();
    throw;
  }
  if (playId_ == 0) Halt();  // the handler did not play again: the prepared restart goes
}

void TMediaPlayer::Failed(std::uint32_t id) {
  if (id == 0 || id != playId_) return;
  playId_ = 0;
  NotifyValue = MediaNotify::Failure;
  if (OnNotify) OnNotify();
}

}  // namespace corvane
