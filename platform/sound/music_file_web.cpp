// The music "file" in the browser: the track stays where it is, in the
// program's own resources, and the player reads it from there. Nothing is
// written, so there is nothing to clean up or to protect.
#include <map>

#include "platform/sound/memory_track.h"
#include "platform/sound/music_file.h"

namespace corvane {

namespace {
// Well above any real descriptor, so that one is never taken for a held track.
constexpr int kFirstHold = 1 << 20;
std::map<int, std::span<const std::uint8_t>> held;
int nextHold = kFirstHold;
}  // namespace

int HoldTrack(std::span<const std::uint8_t> bytes) {
  held[nextHold] = bytes;
  return nextHold++;
}

std::span<const std::uint8_t> HeldTrack(int fd) {
  const auto it = held.find(fd);
  return it == held.end() ? std::span<const std::uint8_t>{} : it->second;
}

void DropTrack(int fd) { held.erase(fd); }

WrittenFile::~WrittenFile() {
  if (fd_ >= 0) DropTrack(fd_);
}

bool WrittenFile::StillOurs() const { return fd_ >= 0; }

bool WrittenFile::Is(const std::string& name) const { return fd_ >= 0 && name == name_; }

WrittenFile WriteMusicFile(const std::string& name, std::span<const std::uint8_t> bytes,
                           const std::function<void()>& meanwhile) {
  if (meanwhile) meanwhile();
  return WrittenFile(name, HoldTrack(bytes));
}

void DeleteWrittenFile(const WrittenFile& file) {
  if (file.fd() >= 0) DropTrack(file.fd());
}

}  // namespace corvane
