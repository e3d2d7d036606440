#include "platform/os/runtime_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace corvane {

namespace {

void Stay(const std::string& why) {
  std::cerr << "corvane: " << why << "; the music file goes into the working folder\n";
}

}  // namespace

void EnterRuntimeFolder() {
  const char* base = std::getenv("XDG_RUNTIME_DIR");
  if (base == nullptr || base[0] == '\0') return Stay("XDG_RUNTIME_DIR is not set");
  if (base[0] != '/') return Stay("XDG_RUNTIME_DIR ('" + std::string(base) + "') is not an absolute path");
  const std::string dir = std::string(base) + "/corvane";
  // One descriptor from creation to entry: the folder checked is the folder
  // entered, whatever is renamed meanwhile.
  const int baseFd = open(base, O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (baseFd < 0) return Stay("cannot open " + std::string(base) + ": " + std::strerror(errno));
  int fd = -1;
  if (mkdirat(baseFd, "corvane", 0700) != 0 && errno != EEXIST) {
    Stay("cannot create " + dir + ": " + std::strerror(errno));
  } else if ((fd = openat(baseFd, "corvane", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)) < 0) {
    if (errno == ENOTDIR || errno == ELOOP) Stay(dir + " is not a folder of this user");
    else Stay("cannot open " + dir + ": " + std::strerror(errno));
  } else if (struct stat st {}; fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) {
    Stay(dir + " is not a folder of this user");
  } else if (fchdir(fd) != 0) {
    Stay("cannot enter " + dir + ": " + std::strerror(errno));
  }
  if (fd >= 0) close(fd);
  close(baseFd);
}

}  // namespace corvane
