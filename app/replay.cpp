#include "app/replay.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <streambuf>

#include "sim/quoted.h"

namespace corvane {

namespace {
// The simulator's trace is off; it writes nothing here.
struct NoOutput : std::streambuf {};
}  // namespace

Replay Replay::Load(const std::string& path) {
  const std::string name = "replay " + Quoted(path);
  // A folder opens as a stream that reads as empty, which would replay nothing.
  std::error_code ignored;
  if (std::filesystem::is_directory(path, ignored)) throw BadReplay("cannot read " + name + ": " + std::strerror(EISDIR));
  std::ifstream in(path, std::ios::binary);
  if (!in) throw BadReplay("cannot open " + name + ": " + std::strerror(errno));
  NoOutput none;
  std::ostream quiet(&none);
  Replay replay;
  const ScriptRun run = RunScriptFromStart({}, in, quiet, &replay.events_);
  if (in.bad()) throw BadReplay("cannot read " + name + ": " + std::strerror(errno));
  if (run.error) {
    // Named as a compiler names a file: plainly, unless it holds bytes a terminal would act on.
    const std::string quoted = Quoted(path);
    const std::string file = quoted == "'" + path + "'" ? path : quoted;
    throw BadReplay(file + ": line " + std::to_string(run.error->line) + ": " + run.error->message);
  }
  replay.seed_ = *run.sim->Seed();
  return replay;
}

bool Replay::TakeTick() {
  if (!Playing() || events_[next_].kind != ScriptEvent::Ticks) return false;
  if (--events_[next_].value == 0) ++next_;
  return true;
}

}  // namespace corvane
