// Writing the dumped frame to whatever the user named, without destroying it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// Writes `bytes` to `path`:
// - a regular file with one name, or a new name: written under a short
//   temporary name in the same folder and renamed into place once complete and
//   synced, so it is whole or untouched; a close signal meanwhile removes the
//   temporary file before the program ends. A replaced file keeps its mode.
// - a regular file with more than one name (a hard link): rewritten in place,
//   so every name still shows the same file, under an exclusive flock: two
//   writers never mix their frames, and a reader holding a shared flock sees
//   a whole one. Room for the whole frame is reserved first, so a full disk
//   leaves the file as it was; a write that fails later puts back what it held.
// - a symbolic link: whatever it points to, by these rules; up to 40 in a
//   row, as the kernel follows.
// - a FIFO or character device: written directly; it stays what it is.
// - a folder, block device or socket: refused.
// Returns the reason when it could not be written.
std::optional<std::string> WriteFrameFile(const std::string& path, std::string_view bytes);

}  // namespace corvane
