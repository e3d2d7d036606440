#include "platform/os/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#ifndef O_CLOEXEC
#define O_CLOEXEC 0
#endif
#ifndef O_BINARY
#define O_BINARY 0  // only Windows translates line ends
#endif

namespace corvane {

RecordFile::RecordFile(const std::string& path)
    : fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_BINARY, 0666)) {
  if (fd_ < 0) throw std::system_error(errno, std::generic_category(), path);
}

RecordFile::~RecordFile() { ::close(fd_); }

int RecordFile::Append(std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const auto n = ::write(fd_, bytes.data() + done, static_cast<unsigned>(bytes.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = n < 0 ? errno : EIO;
      // What did get written ends mid-line; the file stays the valid script it was.
      if (done > 0 && ::ftruncate(fd_, static_cast<off_t>(size_)) == 0) ::lseek(fd_, static_cast<off_t>(size_), SEEK_SET);
      return error;
    }
    done += static_cast<std::size_t>(n);
  }
  size_ += static_cast<long long>(done);
  return 0;
}

}  // namespace corvane
