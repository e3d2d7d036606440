// What the game says on standard error starts with its lowercase name, as
// every message does, and a note repeated is said once.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "platform/os/notes.h"

namespace corvane {
namespace {

class CapturedStderr {
 public:
  CapturedStderr() : old_(std::cerr.rdbuf(text_.rdbuf())) {}
  ~CapturedStderr() { std::cerr.rdbuf(old_); }
  std::string Text() const { return text_.str(); }

 private:
  std::ostringstream text_;
  std::streambuf* old_;
};

TEST(Notes, StartWithTheProgramsNameAndAreSaidOnce) {
  CapturedStderr err;
  NoteOnce("test note: the icon is missing");
  NoteOnce("test note: the icon is missing");
  ErrorLine() << "test error\n";
  EXPECT_EQ(err.Text(), "corvane: test note: the icon is missing\ncorvane: test error\n");
}

}  // namespace
}  // namespace corvane
