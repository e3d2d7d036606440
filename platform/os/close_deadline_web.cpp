// The page closes with its tab, at once, whatever it is doing.
#include "platform/os/close_deadline.h"

#include <unistd.h>

namespace corvane {

void StartCloseDeadline() {}
void EndCloseDeadline() {}
void CloseAtTheEnd(int fd) { ::close(fd); }
void LeaveFilesAtTheEnd() {}
FileWait::FileWait(const std::string&) {}
FileWait::~FileWait() = default;

}  // namespace corvane
