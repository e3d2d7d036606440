#include "platform/os/runtime_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "platform/os/file_io.h"
#include "platform/os/notes.h"
#include "platform/os/quoted.h"

namespace corvane {

namespace {

void Stay(const std::string& why) { ErrorLine() << why << "; the music file goes into the working folder\n"; }

}  // namespace

std::string_view RuntimeFolderShown() { return "$XDG_RUNTIME_DIR/corvane"; }

void EnterRuntimeFolder() {
  const char* base = std::getenv("XDG_RUNTIME_DIR");
  if (base == nullptr || base[0] == '\0') return Stay("XDG_RUNTIME_DIR is not set");
  if (base[0] != '/') return Stay("XDG_RUNTIME_DIR (" + Quoted(base) + ") is not an absolute path");
  const std::string dir = PrintableName(std::string(base) + "/corvane");
  // One descriptor from creation to entry: the folder checked is the folder
  // entered, whatever is renamed meanwhile.
  const UniqueFd baseFd(open(base, O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!baseFd.valid()) return Stay("cannot open " + PrintableName(base) + ": " + std::strerror(errno));
  UniqueFd fd;
  struct stat st {};
  if (mkdirat(baseFd.get(), "corvane", 0700) != 0 && errno != EEXIST) {
    Stay("cannot create " + dir + ": " + std::strerror(errno));
  } else if (fd = UniqueFd(openat(baseFd.get(), "corvane", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
             !fd.valid()) {
    if (errno == ENOTDIR || errno == ELOOP) Stay(dir + " is not a folder of this user");
    else Stay("cannot open " + dir + ": " + std::strerror(errno));
  } else if (fstat(fd.get(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) {
    Stay(dir + " is not a folder of this user");
  } else if ((st.st_mode & 022) != 0) {
    // Others could put a file in the track's way there, or take it. The
    // folder may be the user's own, made by hand: its mode is theirs to set.
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    Stay(dir + " can be written by other users (mode " + mode + "), so the game does not use it");
  } else if (fchdir(fd.get()) != 0) {
    Stay("cannot enter " + dir + ": " + std::strerror(errno));
  }
  // Otherwise entered as it is, whether the game made it or the user did: one
  // that others may only read (0755) keeps its mode and its files.
}

}  // namespace corvane
