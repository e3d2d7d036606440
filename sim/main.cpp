// corvane-sim: the game driven by a script instead of a window, for tests,
// benchmarks and anyone checking the rules.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "cli/args.h"
#include "game/tuning.h"
#include "platform/os/file_io.h"
#include "platform/os/frame_file.h"
#include "render/painter.h"
#include "sim/quoted.h"
#include "sim/simulator.h"

namespace {

constexpr corvane::Tuning kRules{};

std::string GapRange() { return std::to_string(kRules.GapMin) + ".." + std::to_string(corvane::GapMax(kRules)); }

// The gap range comes from the rules' table.
std::string Usage() {
  return "usage: corvane-sim [OPTIONS] [--] [SCRIPT]\n"
         "Runs the game without a window or sound, driven by SCRIPT (or standard input).\n"
         "Options take their value as --gaps LIST or --gaps=LIST; -- ends the options.\n"
         "\n"
         "  --gaps LIST        comma-separated gap tops " +
         GapRange() +
         ", used in turn\n"
         "  --seed N           seed of the random gaps (same seed, same run; not with --gaps)\n"
         "  --trace            one JSON line per event on standard output\n"
         "  --dump-frame FILE  after the script, write the frame as a 24-bit BMP ('-':\n"
         "                     standard output)\n"
         "  --fraction F       with --dump-frame: the frame a display shows F (0..1, a\n"
         "                     decimal) of the way from the second-to-last tick to the\n"
         "                     last (default 1: the frame after the last tick)\n"
         "  --summary          after the script, one JSON line: ticks, rounds, best, revealed\n"
         "  -h, --help, --version\n"
         "\n"
         "Script commands, one a line of at most 4096 bytes ('#' starts a comment):\n"
         "  key CODE    a key-down with virtual key code 0..65535 (space is 32)\n"
         "  tick [N]    N timer periods (default 1)\n"
         "  auto [N]    N periods played by the autopilot\n"
         "  close       close the window\n"
         "  seed N      seed of the random gaps (0..2^64-1), once, before any other\n"
         "              command; not with --gaps or --seed (corvane --record writes it)\n"
         "\n"
         "Exit status: 0 success; 2 bad input (an option, a script line, a script that\n"
         "cannot be read); 1 output that cannot be written (standard output, the frame)\n"
         "or memory run out.\n";
}

constexpr int kBadInput = 2;
constexpr int kOutputFailed = 1;

[[noreturn]] void Fail(const std::string& what, int status = kBadInput) {
  std::cerr << "corvane-sim: " << what << '\n';
  std::exit(status);
}

// Standard output written with write(2), 64 KB at a time, so that a failure is
// seen at once and its reason kept; the stream then throws and the run stops.
// Flushed before any error line and at the end, so the order holds.
class OutputBuffer : public std::streambuf {
 public:
  struct Failed {
    int error;
  };

  OutputBuffer() { setp(chunk_, chunk_ + sizeof chunk_); }

 protected:
  int_type overflow(int_type c) override {
    Drain();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override {
    Drain();
    return 0;
  }

 private:
  void Drain() {
    if (const int error = corvane::WriteAll(STDOUT_FILENO, {pbase(), static_cast<std::size_t>(pptr() - pbase())})) {
      throw Failed{error};
    }
    setp(chunk_, chunk_ + sizeof chunk_);
  }

  char chunk_[1 << 16];
};

// The script read with read(2): a read error (a folder, a failing disk) ends
// the reading and keeps its reason, instead of passing for the script's end.
class ScriptBuffer : public std::streambuf {
 public:
  explicit ScriptBuffer(int fd) : fd_(fd) {}
  int error() const { return error_; }

 protected:
  int_type underflow() override {
    ssize_t n;
    do n = ::read(fd_, chunk_, sizeof chunk_);
    while (n < 0 && errno == EINTR);
    if (n < 0) {
      error_ = errno;
      // The stream marks itself bad, so a half-read last line is not run.
      throw error_;
    }
    if (n == 0) return traits_type::eof();
    setg(chunk_, chunk_, chunk_ + n);
    return traits_type::to_int_type(chunk_[0]);
  }

 private:
  int fd_;
  int error_ = 0;
  char chunk_[1 << 16];
};

std::vector<std::int32_t> ParseGaps(std::string_view list) {
  std::vector<std::int32_t> gaps;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = list.find(',', start);
    const std::string_view item = list.substr(start, comma - start);
    std::int32_t v = 0;
    auto [p, ec] = std::from_chars(item.data(), item.data() + item.size(), v);
    if (item.empty() || ec != std::errc() || p != item.data() + item.size() || v < kRules.GapMin ||
        v > corvane::GapMax(kRules)) {
      Fail("--gaps: " + corvane::Quoted(item) + " is not a gap top " + GapRange());
    }
    gaps.push_back(v);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return gaps;
}

// --fraction's value: a plain decimal from 0 to 1 ("0.25", "1", ".5"), read
// exactly as the window's tick log writes it.
std::optional<double> ParseFraction(std::string_view v) {
  if (v.empty() || v.find_first_not_of("0123456789.") != std::string_view::npos) return std::nullopt;
  double f = 0;
  auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), f, std::chars_format::fixed);
  if (ec != std::errc() || p != v.data() + v.size() || !(f >= 0 && f <= 1)) return std::nullopt;
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  corvane::BinaryStandardStreams();
#ifdef SIGPIPE
  // A reader that goes away is an output failure, told as such, not a silent death.
  signal(SIGPIPE, SIG_IGN);
#endif
  OutputBuffer outBuffer;
  std::ostream out(&outBuffer);
  out.exceptions(std::ios::badbit);  // rethrows OutputBuffer::Failed

  corvane::SimOptions options;
  std::string scriptPath = "-";
  std::string framePath;
  std::optional<double> fraction;
  bool haveScript = false;
  bool summary = false;
  std::set<std::string_view> seen;
  try {
    corvane::ArgWalker args(argc, argv);
    while (args.Next()) {
      const std::string_view a = args.Name();
      auto value = [&]() -> std::string_view {
        const auto v = args.TakeValue();
        if (!v) Fail(std::string(a) + " needs a value");
        return *v;
      };
      if (args.IsOption() && !seen.insert(a).second) Fail(std::string(a) + " is given twice");
      const bool flag = a == "--help" || a == "--version" || a == "--trace" || a == "--summary";
      if (flag && args.HasInlineValue()) Fail(std::string(a) + " takes no value");
      if (!args.IsOption()) {
        if (haveScript) Fail("only one script may be given");
        scriptPath = a;
        haveScript = true;
      } else if (a == "--help" || a == "-h" || a == "--version") {
        if (a != "--version") out << Usage();
        else out << "corvane-sim " CORVANE_VERSION "\n";
        out.flush();
        return 0;
      } else if (a == "--trace") {
        options.trace = true;
      } else if (a == "--summary") {
        summary = true;
      } else if (a == "--gaps") {
        options.gaps = ParseGaps(value());
      } else if (a == "--seed") {
        const std::string_view v = value();
        auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), options.seed);
        if (v.empty() || ec != std::errc() || p != v.data() + v.size()) {
          Fail("--seed: " + corvane::Quoted(v) + " is not a whole number 0..18446744073709551615");
        }
        options.seeded = true;
      } else if (a == "--fraction") {
        const std::string_view v = value();
        fraction = ParseFraction(v);
        if (!fraction) Fail("--fraction: " + corvane::Quoted(v) + " is not a decimal from 0 to 1");
      } else if (a == "--dump-frame") {
        framePath = value();
        if (framePath.empty()) Fail("--dump-frame needs a file name");
      } else {
        Fail("unknown option " + corvane::Quoted(a) + " (see --help)");
      }
    }
    if (fraction && framePath.empty()) Fail("--fraction needs --dump-frame: it chooses the frame that is written");
    corvane::Motion motion;
    if (fraction) options.motion = &motion;
    if (options.seeded && options.gaps) Fail("--seed and --gaps exclude each other: --gaps fixes every gap");

    const bool fromStdin = scriptPath == "-";
    const std::string scriptName = fromStdin ? "standard input" : "script " + corvane::Quoted(scriptPath);
    const int fd = fromStdin ? STDIN_FILENO : ::open(scriptPath.c_str(), O_RDONLY | O_CLOEXEC | O_BINARY);
    if (fd < 0) Fail("cannot open " + scriptName + ": " + std::strerror(errno));
    ScriptBuffer scriptBuffer(fd);
    std::istream script(&scriptBuffer);

    const corvane::ScriptRun run = corvane::RunScriptFromStart(options, script, out);
    const corvane::Simulator& sim = *run.sim;
    const auto& err = run.error;
    out.flush();
    if (err) Fail("line " + std::to_string(err->line) + ": " + err->message);
    if (scriptBuffer.error()) Fail("cannot read " + scriptName + ": " + std::strerror(scriptBuffer.error()));
    if (summary) out << sim.SummaryLine() << '\n' << std::flush;

    if (!framePath.empty()) {
      std::string bmp;
      try {
        corvane::Painter painter;
        bmp = painter.FrameBmp(fraction ? motion.At(sim.scene(), *fraction) : sim.scene());
      } catch (const std::exception& e) {
        Fail(e.what(), kOutputFailed);
      }
      if (framePath == "-") {
        out.write(bmp.data(), static_cast<std::streamsize>(bmp.size()));
        out.flush();
      } else if (const auto why = corvane::WriteFrameFile(framePath, bmp)) {
        Fail("cannot write frame " + corvane::Quoted(framePath) + ": " + *why, kOutputFailed);
      }
    }
  } catch (const OutputBuffer::Failed& f) {
    Fail(std::string("cannot write to standard output: ") + std::strerror(f.error), kOutputFailed);
  } catch (const std::bad_alloc&) {
    Fail("out of memory", kOutputFailed);
  }
  return 0;
}
