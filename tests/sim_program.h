// corvane-sim run as the program it is, for the tests that check it from outside.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

struct SimRun {
  int status;
  std::string out, err;
};

// Runs corvane-sim with `args` and `script` on standard input.
inline SimRun RunSim(const std::string& args, const std::string& script) {
  // Unique per process and call: ctest runs tests of this file side by side.
  static int calls = 0;
  const std::string stem = ::testing::TempDir() + "/sim_" + std::to_string(getpid()) + "_" + std::to_string(++calls);
  const std::string in = stem + "_in.txt", err = stem + "_err.txt";
  std::ofstream(in) << script;
  const std::string cmd = std::string(CORVANE_SIM_PATH) + " " + args + " <" + in + " 2>" + err;
  FILE* p = popen(cmd.c_str(), "r");
  SimRun r{};
  std::array<char, 4096> buf{};
  while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p)) r.out.append(buf.data(), n);
  const int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  std::ifstream e(err);
  r.err.assign(std::istreambuf_iterator<char>(e), {});
  std::remove(in.c_str());
  std::remove(err.c_str());
  return r;
}

inline std::vector<std::string> Lines(const std::string& s) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t nl; (nl = s.find('\n', start)) != std::string::npos; start = nl + 1) {
    lines.push_back(s.substr(start, nl - start));
  }
  return lines;
}
