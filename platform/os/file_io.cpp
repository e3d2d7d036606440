/*
 * Carries partial writes through to the end, and makes and recognises random temporary names; both
 * name functions share one alphabet and length, so a name made with a prefix is recognised with
 * that prefix.
 */
#include "platform/os/file_io.h"

#include <algorithm>
#include <cstdio>
#include <random>

namespace corvane {

namespace {

constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kTempLetters = 6;

}  // namespace

int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // At most 1 GiB a call: Windows' write takes an unsigned count.
    const auto chunk = static_cast<unsigned>(std::min<std::size_t>(bytes.size(), 1u << 30));
    const auto n = ::write(fd, bytes.data(), chunk);
    if (n < 0 && errno == EINTR) continue;
    // A write that takes nothing yet reports no error would loop forever, so it ends as EIO.
    if (n <= 0) return n < 0 ? errno : EIO;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

void BinaryStandardStreams() {
#ifdef _WIN32
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
#endif
}

std::string TempName(std::string_view prefix) {
  std::random_device random;
  std::string name(prefix);
  for (std::size_t i = 0; i < kTempLetters; ++i) name += kLetters[random() % kLetters.size()];
  return name;
}

bool IsTempName(std::string_view prefix, std::string_view name) {
  // The size is compared first, so exactly six characters are left to check after the prefix.
  return name.size() == prefix.size() + kTempLetters && name.starts_with(prefix) &&
         name.find_first_not_of(kLetters, prefix.size()) == std::string_view::npos;
}

}  // namespace corvane
