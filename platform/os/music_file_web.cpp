// The music "file" in the browser: the track stays where it is, in the
// program's own resources, and the player reads it from there. Nothing is
// written, so there is nothing to clean up or to protect. The written file's
// descriptor is one on /dev/null, held for as long as the file lives: a number
// no other open file can have meanwhile, which names the held bytes.
#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <stdexcept>

#include "platform/os/memory_track.h"
#include "platform/os/music_file.h"

namespace corvane {

namespace {
std::map<int, std::span<const std::uint8_t>> held;
}  // namespace

std::span<const std::uint8_t> HeldTrack(int fd) {
  const auto it = held.find(fd);
  return it == held.end() ? std::span<const std::uint8_t>{} : it->second;
}

bool WrittenFile::StillOurs() const { return held.count(fd()) != 0; }

bool WrittenFile::Is(const std::string& name) const { return StillOurs() && name == name_; }

WrittenFile WriteMusicFile(const std::string& name, std::span<const std::uint8_t> bytes,
                           const std::function<void()>& meanwhile, const std::function<void(std::size_t)>&) {
  if (meanwhile) meanwhile();
  UniqueFd fd(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) throw std::runtime_error("cannot hold the track for \"" + name + "\": " + std::strerror(errno));
  held[fd.get()] = bytes;
  return WrittenFile(name, std::move(fd));
}

void DeleteWrittenFile(const WrittenFile& file) { held.erase(file.fd()); }

}  // namespace corvane
