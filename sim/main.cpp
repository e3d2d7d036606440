// corvane-sim: the game driven by a script instead of a window, for tests,
// benchmarks and anyone checking the rules.
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

#include "cli/args.h"
#include "cli/options.h"
#include "game/tuning.h"
#include "platform/os/fd_streams.h"
#include "platform/os/file_io.h"
#include "platform/os/frame_file.h"
#include "platform/os/quoted.h"
#include "platform/os/standard_streams.h"
#include "render/painter.h"
#include "sim/simulator.h"

namespace {

constexpr corvane::Tuning kRules{};

// Built at each call so that the gap range, the line limit and the rules version come from the
// constants the program itself uses.
std::string Usage() {
  return corvane::UsageLines("corvane-sim", corvane::kSimOptions, "[--] [SCRIPT]") +
         "Runs the game without a window or sound, driven by SCRIPT (or standard input).\n"
         "Options take their value as --gaps LIST or --gaps=LIST; -- ends the options.\n"
         "\n" +
         corvane::OptionHelp(corvane::kSimOptions, ' ', 21, {{"gap range", corvane::GapRangeText()}}) +
         "\n"
         "Script commands, one a line of at most " +
         std::to_string(corvane::kMaxLineBytes) +
         " bytes ('#' starts a comment):\n"
         "  key CODE    a key-down with virtual key code 0..65535 (space is 32)\n"
         "  tick [N]    N timer periods (default 1)\n"
         "  auto [N]    N periods played by the autopilot\n"
         "  close       close the window\n"
         "  seed N      seed of the random gaps (0..2^64-1), once, before any other\n"
         "              command; not with --gaps or --seed (corvane --record writes it)\n"
         "  rules N     the rules the script needs, once, before any key, tick or auto;\n"
         "              this program plays rules " +
         std::to_string(corvane::kRulesVersion) +
         " (corvane --record writes it)\n"
         "\n"
         "Exit status: 0 success; 2 bad input (an option, a script line, a script that\n"
         "cannot be read); 1 output that cannot be written (standard output, the frame)\n"
         "or memory run out.\n";
}

constexpr int kBadInput = 2;
constexpr int kOutputFailed = 1;

// std::exit does not unwind main, so the destructors of its locals do not run. Output still held
// in main's buffer must be flushed before this is called.
[[noreturn]] void Fail(const std::string& what, int status = kBadInput) {
  std::cerr << "corvane-sim: " << what << '\n';
  std::exit(status);
}

// Splits at commas and ends the program at the first bad item. An empty list or a trailing comma
// yields an empty item, which is refused too, so the result holds at least one gap.
std::vector<std::int32_t> ParseGaps(std::string_view list) {
  std::vector<std::int32_t> gaps;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = list.find(',', start);
    // For the last item comma is npos; the count is then larger than what is left, and substr cuts
    // it to the end of the list.
    const std::string_view item = list.substr(start, comma - start);
    std::int32_t v = 0;
    auto [p, ec] = std::from_chars(item.data(), item.data() + item.size(), v);
    // from_chars stops quietly at the first character it cannot use, so "12x" parses as 12;
    // comparing p with the end is what refuses it.
    if (item.empty() || ec != std::errc() || p != item.data() + item.size() || v < kRules.GapMin ||
        v > corvane::GapMax(kRules)) {
      Fail("--gaps: " + corvane::Quoted(item) + " is not a gap top " + corvane::GapRangeText());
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
  // The character check comes first because from_chars would also read "-0", which passes the
  // range test below. "1.2.3" gets through here but stops at the second point and fails the end
  // check.
  if (v.empty() || v.find_first_not_of("0123456789.") != std::string_view::npos) return std::nullopt;
  double f = 0;
  auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), f, std::chars_format::fixed);
  if (ec != std::errc() || p != v.data() + v.size() || !(f >= 0 && f <= 1)) return std::nullopt;
  return f;
}

}  // namespace

// Only running out of memory before the handlers are in place can escape, and
// that ends the program as it should.
int main(int argc, char** argv) {  // NOLINT(bugprone-exception-escape)
  // A closed standard output would otherwise hand its number to the frame
  // file. A stream that was closed still fails as closed when used (-1).
  const unsigned closed = OpenStandardStreams("corvane-sim");
  corvane::BinaryStandardStreams();
  // A reader that goes away is an output failure, told as such, not a silent death.
  corvane::TellBrokenPipeAsError();
  // Flushed before any error line and at the end, so the order holds.
  corvane::WriteBuffer outBuffer(closed & 2 ? -1 : corvane::kStandardOutput);
  std::ostream out(&outBuffer);
  // Without this a failed write would only set a flag on the stream, and the handler at the end of
  // main would never be reached.
  out.exceptions(std::ios::badbit);  // rethrows WriteBuffer::Failed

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
      // Called only from the branches of options that need a value, so a flag such as --trace does
      // not consume the argument after it. Fail does not return, so v is set when it is read.
      auto value = [&]() -> std::string_view {
        const auto v = args.TakeValue();
        if (!v) Fail(std::string(a) + " needs a value");
        return *v;
      };
      if (args.IsOption() && !seen.insert(a).second) Fail(std::string(a) + " is given twice");
      // Null both for a script name and for an unknown option; the branches below tell them apart
      // by asking IsOption first.
      const corvane::OptionRow* row = args.IsOption() ? corvane::FindOption(corvane::kSimOptions, a) : nullptr;
      if (row && row->argument.empty() && args.HasInlineValue()) Fail(std::string(a) + " takes no value");
      const std::string_view name = row ? row->name : std::string_view();
      if (!args.IsOption()) {
        if (haveScript) Fail("only one script may be given");
        scriptPath = a;
        haveScript = true;
      } else if (!row) {
        Fail("unknown option " + corvane::Quoted(a) + " (see --help)");
      } else if (name == "--help" || name == "--version") {
        // Acts as soon as it is met: mistakes in earlier arguments have already ended the program,
        // later arguments are not looked at. The flush stays inside the try so that a failed write
        // is reported.
        if (name == "--help") out << Usage();
        else out << "corvane-sim " CORVANE_VERSION "\n";
        out.flush();
        return 0;
      } else if (name == "--trace") {
        options.trace = true;
      } else if (name == "--summary") {
        summary = true;
      } else if (name == "--gaps") {
        options.gaps = ParseGaps(value());
      } else if (name == "--seed") {
        const std::string_view v = value();
        // The unsigned parse refuses a minus sign, and a number beyond the type's range comes back
        // as an error instead of wrapping round.
        auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), options.seed);
        if (v.empty() || ec != std::errc() || p != v.data() + v.size()) {
          Fail("--seed: " + corvane::Quoted(v) + " is not a whole number 0..18446744073709551615");
        }
        options.seeded = true;
      } else if (name == "--fraction") {
        const std::string_view v = value();
        fraction = ParseFraction(v);
        if (!fraction) Fail("--fraction: " + corvane::Quoted(v) + " is not a decimal from 0 to 1");
      } else if (name == "--dump-frame") {
        framePath = value();
        // An empty framePath means below that no frame was asked for, so --dump-frame= has to be
        // refused here.
        if (framePath.empty()) Fail("--dump-frame needs a file name");
      } else {
        // Reached when kSimOptions gains an option without a branch here. Neither handler below
        // takes a logic_error, so it ends the program instead of ignoring the option.
        throw std::logic_error("option " + std::string(name) + " is in the table but not parsed");
      }
    }
    // Checked after the loop, so the two options may come in either order.
    if (fraction && framePath.empty()) Fail("--fraction needs --dump-frame: it chooses the frame that is written");
    corvane::Motion motion;
    // The simulator keeps this pointer and calls it around each tick. motion is declared before
    // run and so outlives the simulator; without --fraction the pointer is not set here.
    if (fraction) options.motion = &motion;
    if (options.seeded && options.gaps) Fail("--seed and --gaps exclude each other: --gaps fixes every gap");

    const bool fromStdin = scriptPath == "-";
    const std::string scriptName = fromStdin ? "standard input" : "script " + corvane::Quoted(scriptPath);
    // No call has failed at this point, so errno says nothing useful and the text for EBADF is
    // used directly.
    if (fromStdin && (closed & 1)) Fail("cannot read standard input: " + std::string(std::strerror(EBADF)));
    const corvane::UniqueFd file = fromStdin ? corvane::UniqueFd() : corvane::OpenToRead(scriptPath);
    if (!fromStdin && !file.valid()) Fail("cannot open " + scriptName + ": " + std::strerror(errno));
    corvane::ReadBuffer scriptBuffer(fromStdin ? corvane::kStandardInput : file.get());
    std::istream script(&scriptBuffer);

    const corvane::ScriptRun run = corvane::RunScriptFromStart(options, script, out);
    // Present even for an empty script or a refused start, since the runner makes a simulator in
    // any case.
    const corvane::Simulator& sim = *run.sim;
    const auto& err = run.error;
    // Must come before the checks below: they leave through Fail, which would drop the trace lines
    // still in the buffer.
    out.flush();
    if (err) Fail("line " + std::to_string(err->line) + ": " + err->message);
    // A failed read can look like the end of the script to the stream, so the buffer is asked
    // before the run counts as complete.
    if (scriptBuffer.error()) Fail("cannot read " + scriptName + ": " + std::strerror(scriptBuffer.error()));
    if (summary) out << sim.SummaryLine() << '\n' << std::flush;

    if (!framePath.empty()) {
      std::string bmp;
      try {
        corvane::Painter painter;
        // Without --fraction the final scene is drawn as it stands; with 0.25, Motion supplies the
        // scene for that fraction from what it noted around the ticks.
        bmp = painter.FrameBmp(fraction ? motion.At(sim.scene(), *fraction) : sim.scene());
      } catch (const std::exception& e) {
        // Catches running out of memory as well, before the outer handler can; the exit status is
        // 1 either way.
        Fail(e.what(), kOutputFailed);
      }
      // The frame's bytes follow any trace and summary on the same stream.
      if (framePath == "-") {
        out.write(bmp.data(), static_cast<std::streamsize>(bmp.size()));
        out.flush();
      } else if (const auto why = corvane::WriteFrameFile(framePath, bmp)) {
        Fail("cannot write frame " + corvane::Quoted(framePath) + ": " + *why, kOutputFailed);
      }
    }
  } catch (const corvane::WriteBuffer::Failed& f) {
    Fail(std::string("cannot write to standard output: ") + std::strerror(f.error), kOutputFailed);
  } catch (const std::bad_alloc&) {
    Fail("out of memory", kOutputFailed);
  }
  // Each write to out above is followed by a flush inside the try, so nothing is left that could
  // fail after the handlers.
  return 0;
}
