// A close is obeyed within a bounded time whatever the file calls are doing: a
// file system that stops answering (a network home dropping out, a FUSE
// server stopped) holds a call in the kernel for as long as it stays silent.
#pragma once

#include <chrono>
#include <string>

namespace corvane {

// How long a closing game waits for a file system that does not answer.
inline constexpr std::chrono::seconds kCloseDeadline{6};

// A close has been asked for (a close signal, the window's close button). The
// game then ends on its own, or once kCloseDeadline has passed since the close
// or since its last file call returned, whichever is later: standard error
// says what the file calls still waiting would have finished, and the game
// ends with status 0. Later calls change nothing. Safe from any thread.
void StartCloseDeadline();

// The loop has ended after a close, its file calls with it: no deadline
// ends a program that goes on (a test that opens another window).
void EndCloseDeadline();

// A descriptor of a file in the player's folders, done with. FUSE flushes a
// file at its last close and waits for the server's answer, signals or not,
// so a close there could hold the game for as long as the file system stays
// silent. It is kept open instead, and closed by the child LeaveFilesAtTheEnd
// makes, which outlives the game.
void CloseAtTheEnd(int fd);

// Last thing before the game returns from main: the descriptors kept by
// CloseAtTheEnd go to a child that shares them and ends once the game has
// gone, so that their last close waits there, if it waits. Nothing when none
// was kept.
void LeaveFilesAtTheEnd();

// Marks, for as long as it lives, file calls that may wait on their file
// system for ever; `unfinished` (kept by the caller meanwhile) says what is
// left undone if they never return: "the recording 'a.sim' lacks its last
// lines". Only the loop's thread makes such calls.
class FileWait {
 public:
  explicit FileWait(const std::string& unfinished);
  ~FileWait();
  FileWait(const FileWait&) = delete;
  FileWait& operator=(const FileWait&) = delete;
};

}  // namespace corvane
