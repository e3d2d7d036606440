#include "platform/os/record_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/os/file_io.h"

namespace corvane {

RecordFile::RecordFile(const std::string& path)
    : fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_BINARY, 0666)) {
  if (!fd_.valid()) throw std::system_error(errno, std::generic_category(), path);
}

// If 20 bytes of a piece reach a 100-byte file before an error, it is cut from 120 back to 100.
// Cutting does not move the write position, so that is set back too, or the next piece would
// follow a gap of zeros.
int RecordFile::Append(std::string_view bytes) {
  const int error = WriteAll(fd_.get(), bytes);
  if (error == 0) {
    size_ += static_cast<long long>(bytes.size());
  } else if (::ftruncate(fd_.get(), static_cast<off_t>(size_)) == 0) {
    // What did get written ends mid-line; the file stays the valid script it was.
    ::lseek(fd_.get(), static_cast<off_t>(size_), SEEK_SET);
  }
  return error;
}

int RecordFile::Remove(const std::string& path) {
  struct stat ours {
  }, named{};
  if (fstat(fd_.get(), &ours) != 0) return errno;
  if (::stat(path.c_str(), &named) != 0) return errno;
  if (ours.st_dev != named.st_dev || ours.st_ino != named.st_ino) return EEXIST;
  fd_.Close();  // first: Windows removes no file that is open
  return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

bool RecordFile::Unnamed() const {
  struct stat st {};
  return fstat(fd_.get(), &st) == 0 && st.st_nlink == 0;
}

}  // namespace corvane
