#include "app/replay.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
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
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) throw BadReplay("cannot read " + name + ": " + std::strerror(EISDIR));
  std::ifstream in(path, std::ios::binary);
  if (!in) throw BadReplay("cannot open " + name + ": " + std::strerror(errno));
  NoOutput none;
  std::ostream quiet(&none);
  Replay replay;
  const ScriptRun run = RunScriptFromStart({}, in, quiet, &replay.events_);
  if (in.bad()) throw BadReplay("cannot read " + name + ": " + std::strerror(errno));
  if (run.error) throw BadReplay("line " + std::to_string(run.error->line) + ": " + run.error->message);
  replay.seed_ = *run.sim->Seed();
  return replay;
}

bool Replay::TakeTick() {
  if (!Playing() || events_[next_].kind != ScriptEvent::Ticks) return false;
  if (--events_[next_].value == 0) ++next_;
  return true;
}

}  // namespace corvane
