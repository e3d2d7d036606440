// Windows: the music file with the same promises as on Linux, through the
// Windows file API. The track is written to a file that deletes itself when
// its handle closes (so a kill while writing leaves nothing), given its name
// with a hard link that never replaces anything, and deleted at close only if
// the name still leads to the very file we hold open.
#include <fcntl.h>
#include <io.h>

#include <cstring>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/os/file_io.h"
#include "platform/os/music_file.h"
#include "platform/os/quoted.h"
#include "platform/os/windows_file.h"
#include "platform/os/windows_text.h"

namespace corvane {

namespace {

std::string FullPath(const std::string& name) {
  wchar_t buf[MAX_PATH * 4];
  const DWORD n = GetFullPathNameW(Wide(name).c_str(), static_cast<DWORD>(std::size(buf)), buf, nullptr);
  return n > 0 && n < std::size(buf) ? Narrow(buf) : name;
}

[[noreturn]] void Fail(const std::string& name, const std::string& why) {
  throw std::runtime_error("cannot create " + PrintableName(FullPath(name)) + ": " + why);
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// What is at `name` itself, never what a link there leads to.
Handle OpenName(const std::string& name, DWORD access) {
  return Handle(CreateFileW(Wide(name).c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

struct Identity {
  DWORD volume;
  DWORD high, low;
  bool operator==(const Identity&) const = default;
};

std::optional<Identity> IdentityOf(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h, &info)) return std::nullopt;
  return Identity{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

bool IsPlainFile(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION info{};
  return GetFileInformationByHandle(h, &info) &&
         !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
         GetFileType(h) == FILE_TYPE_DISK;
}

bool SameContents(HANDLE h, std::span<const std::uint8_t> bytes) {
  std::vector<std::uint8_t> buf(1 << 16);
  std::size_t at = 0;
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(h, buf.data(), static_cast<DWORD>(buf.size()), &got, nullptr)) return false;
    if (got == 0) break;
    if (at + got > bytes.size() || std::memcmp(buf.data(), bytes.data() + at, got) != 0) return false;
    at += got;
  }
  return at == bytes.size();
}

// The file at `name` when it is our own track left by a run that could not
// clean up; nothing when there is none. Anything else is in the way.
std::optional<Handle> CheckWhatIsThere(const std::string& name, std::span<const std::uint8_t> bytes) {
  Handle there = OpenName(name, GENERIC_READ);
  if (!there.valid()) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return std::nullopt;
    Fail(name, Reason(error));
  }
  if (!IsPlainFile(there.get())) Fail(name, "something that is not a file is in the way; it was left alone");
  if (!SameContents(there.get(), bytes)) Fail(name, "a different file of that name is in the way; it was left alone");
  return std::optional<Handle>(std::move(there));
}

// A C runtime descriptor over `h` for WrittenFile, which keeps it open.
int Descriptor(Handle h) {
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h.get()), _O_RDONLY | _O_BINARY);
  if (fd >= 0) h.release();
  return fd;
}

}  // namespace

WrittenFile WriteMusicFile(const std::string& name, std::span<const std::uint8_t> bytes,
                           const std::function<void()>& meanwhile, const std::function<void(std::size_t)>& progress) {
  // In one piece: Windows gives nothing back of the embedded track's pages anyway.
  std::optional<Handle> leftover = CheckWhatIsThere(name, bytes);
  if (leftover && progress) progress(bytes.size());
  if (meanwhile) meanwhile();
  if (leftover) {
    // Byte for byte our track: taken over as it is, held from now on.
    const int fd = Descriptor(std::move(*leftover));
    if (fd < 0) Fail(name, std::strerror(errno));
    return WrittenFile(name, UniqueFd(fd));
  }

  // Written under a fresh name to a file that goes when its handle closes,
  // whichever way the program ends; the real name is a second link to it.
  Handle temp;
  DWORD error = 0;
  const std::string tempName = FreshName(name + ".", [&](const std::string& t) {
    temp = Handle(CreateFileW(Wide(t).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, kShareAll, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    error = temp.valid() ? 0 : GetLastError();
    errno = error == ERROR_FILE_EXISTS ? EEXIST : EIO;
    return temp.valid();
  });
  if (!temp.valid()) Fail(name, Reason(error));
  error = WriteAll(temp.get(), {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
  if (error != 0) Fail(name, Reason(error));
  if (progress) progress(bytes.size());
  if (!FlushFileBuffers(temp.get())) Fail(name, Reason(GetLastError()));
  // A hard link never replaces: whatever came meanwhile stays.
  if (!CreateHardLinkW(Wide(name).c_str(), Wide(tempName).c_str(), nullptr)) {
    const DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
      Fail(name, "a file of that name appeared meanwhile; it was left alone");
    }
    Fail(name, Reason(error));
  }
  // The temporary name goes first: its handle closed while no other is open
  // on the file, so that the name goes at once (a handle through the real
  // name would keep it in the folder, delete-pending, for the whole run).
  const auto want = IdentityOf(temp.get());
  temp = Handle();
  // Held by the name, checked to be the file just written.
  Handle ours = OpenName(name, GENERIC_READ | FILE_WRITE_ATTRIBUTES);
  if (!ours.valid() || !want || IdentityOf(ours.get()) != want) {
    Fail(name, "the file was replaced while it was being placed; it was left alone");
  }
  // Hidden no more: the attribute kept the temporary out of sight, and it is
  // the file's, so the real name had it too.
  FILE_BASIC_INFO basic{};
  basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  SetFileInformationByHandle(ours.get(), FileBasicInfo, &basic, sizeof basic);
  SetFilePointer(ours.get(), 0, nullptr, FILE_BEGIN);
  const int fd = Descriptor(std::move(ours));
  if (fd < 0) Fail(name, std::strerror(errno));
  return WrittenFile(name, UniqueFd(fd));
}

bool WrittenFile::StillOurs() const {
  if (!fd_.valid()) return false;
  const auto held = IdentityOf(reinterpret_cast<HANDLE>(_get_osfhandle(fd_.get())));
  Handle there = OpenName(name_, FILE_READ_ATTRIBUTES);
  return held && there.valid() && IdentityOf(there.get()) == held;
}

void DeleteWrittenFile(const WrittenFile& file) {
  if (file.fd() < 0) return;
  const auto held = IdentityOf(reinterpret_cast<HANDLE>(_get_osfhandle(file.fd())));
  // Deleted through a handle that is checked to be our file, so nothing that
  // took the name meanwhile can be hit.
  Handle there = OpenName(file.name(), DELETE | FILE_READ_ATTRIBUTES);
  if (!held || !there.valid() || IdentityOf(there.get()) != held) return;
  FILE_DISPOSITION_INFO dispose{TRUE};
  SetFileInformationByHandle(there.get(), FileDispositionInfo, &dispose, sizeof dispose);
}

}  // namespace corvane
