// Stream buffers straight over descriptors, for corvane-sim's script and
// output: a failed read or write keeps its reason instead of passing for the
// end of the input or vanishing into a stream's bad bit.
#pragma once

#include <streambuf>
#include <string>

#include "platform/os/file_io.h"

namespace corvane {

inline constexpr int kStandardInput = 0;
inline constexpr int kStandardOutput = 1;

// Opens `path` to read, byte for byte and not passed to child processes;
// invalid with errno set when it cannot.
UniqueFd OpenToRead(const std::string& path);

// A reader that goes away becomes a write error (EPIPE) the writer can tell,
// not a signal that ends the process without a word.
void TellBrokenPipeAsError();

// Written with write(2), 64 KB at a time, so that a failure is seen at once
// and its reason kept: it throws WriteBuffer::Failed, which a stream with
// badbit exceptions passes on.
class WriteBuffer : public std::streambuf {
 public:
  struct Failed {
    int error;
  };

  explicit WriteBuffer(int fd) : fd_(fd) { setp(chunk_, chunk_ + sizeof chunk_); }

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  void Drain();

  int fd_;
  char chunk_[1 << 16];
};

// Read with read(2): a read error (a folder, a failing disk) ends the reading
// and keeps its reason in error(), instead of passing for the end.
class ReadBuffer : public std::streambuf {
 public:
  explicit ReadBuffer(int fd) : fd_(fd) {}
  int error() const { return error_; }

 protected:
  int_type underflow() override;

 private:
  int fd_;
  int error_ = 0;
  char chunk_[1 << 16];
};

}  // namespace corvane
