#include "sim/simulator.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <istream>
#include <new>
#include <ostream>
#include <sstream>
#include <utility>
#include <vector>

#include "game/autopilot.h"
#include "game/gaps.h"
#include "game/tuning.h"
#include "platform/os/quoted.h"

namespace corvane {

namespace {

// A list of gaps wins over a seed and leaves seed empty. Otherwise the seed is read back from the
// source, so one it chose itself can be reported too. This fills seed_ while gaps_ is being
// initialised, so seed_ must be declared before gaps_.
std::unique_ptr<GapSource> MakeGaps(const SimOptions& o, std::optional<std::uint64_t>& seed) {
  if (o.gaps) return std::make_unique<ListGaps>(*o.gaps);
  auto random = o.seeded ? std::make_unique<RandomGaps>(o.seed) : std::make_unique<RandomGaps>();
  seed = random->Seed();
  return random;
}

// At most this much room is set aside for the trail ahead of a run.
constexpr std::uint64_t kMaxTrailReserve = std::uint64_t{64} << 20;

constexpr const char* kSeedRange = "0..18446744073709551615";

// The loop variable is unsigned so that bytes above 127 arrive as 128..255. Hex keeps the JSON
// plain ASCII whatever bytes a caption holds.
void AppendHex(std::string& out, const std::string& bytes) {
  for (unsigned char c : bytes) AppendHexByte(out, c);
}

void AppendJsonString(std::string& out, std::string_view s) {
  // The trail is digits and minus signs only; quote and escape defensively anyway.
  out += '"';
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
}

// Whole numbers written straight into the line, without a string each.
void AppendInt(std::string& out, std::int64_t v) {
  // The longest 64-bit value, with its minus sign, takes 20 characters, so the conversion cannot
  // run out of room.
  char buf[24];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, end);
}

// The trail's last bytes in the trace: enough to follow it, while a trace line
// stays the same size however long the round runs.
constexpr std::size_t kTrailEndBytes = 40;

// A script line's words: the command, its argument and anything beyond.
struct Words {
  std::string cmd, arg, extra;
};

// Space as the C locale's isspace has it.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Split by hand, not through a string stream: a replay's check reads millions
// of lines, and a stream made per line cost most of its time.
Words SplitWords(const std::string& raw) {
  // Without a '#', find gives npos and the whole line is kept. A comment may follow a word
  // directly: "tick 5#x" gives "tick" and "5".
  const std::string_view line = std::string_view(raw).substr(0, raw.find('#'));
  Words w;
  std::size_t at = 0;
  // Missing words stay empty. "tick 5 6 7" puts "6" in extra and leaves the 7 unread, as one extra
  // word is enough to refuse the line.
  for (std::string* word : {&w.cmd, &w.arg, &w.extra}) {
    while (at < line.size() && IsSpace(line[at])) ++at;
    const std::size_t start = at;
    while (at < line.size() && !IsSpace(line[at])) ++at;
    word->assign(line.substr(start, at - start));
  }
  return w;
}

// Whole number in [lo, hi], or nothing.
std::optional<std::uint64_t> ParseCount(const std::string& word, std::uint64_t lo, std::uint64_t hi) {
  // An empty word, a sign, trailing characters and a number past 64 bits all give nothing; leading
  // zeros are accepted.
  std::uint64_t v = 0;
  const char* end = word.data() + word.size();
  auto [p, ec] = std::from_chars(word.data(), end, v);
  if (ec != std::errc() || p != end || v < lo || v > hi) return std::nullopt;
  return v;
}

}  // namespace

LineReader::Result LineReader::Next(std::string& line) {
  // The buffer has one byte more than the longest line, for the terminating null, so 4096 bytes
  // fit and one more sets the fail bit.
  in_.getline(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
  // Tested first because fail() is also true for a bad stream. The part of a line read before the
  // error is dropped.
  if (in_.bad()) return kEnd;
  if (in_.fail()) return in_.eof() ? kEnd : kTooLong;
  // "tick" with its newline counts 5, less 1; as a last line without one it counts 4 and sets eof.
  // Using the count, not the null, keeps zero bytes inside a line.
  const auto length = static_cast<std::size_t>(in_.gcount()) - (in_.eof() ? 0 : 1);  // less the newline
  line.assign(buffer_.data(), length);
  return kLine;
}

ScriptError TooLong(std::uint64_t lineNo) {
  return ScriptError{lineNo, "longer than " + std::to_string(kMaxLineBytes) + " bytes"};
}

Simulator::Simulator(const SimOptions& options, std::ostream& traceOut)
    : seedRefusal_(options.seedFromScript           ? "'seed' may be given only once, before any other command"
                   : options.seeded || options.gaps ? "'seed' cannot be used with --seed or --gaps"
                                                    : "'seed' must come before any other command"),
      gaps_(MakeGaps(options, seed_)),
      scene_(Scene::Create()),
      game_(scene_, *this, *gaps_),
      out_(traceOut),
      trace_(options.trace),
      checkOnly_(options.checkOnly),
      motion_(options.motion) {
  game_.FormCreate();
  Emit("create");
}

Simulator::~Simulator() = default;

void Simulator::SetTimerEnabled(bool on) {
  // Only a round start switches the timer on.
  if (on) ++rounds_;
  timer_ = on;
}

// In play, adjoining ticks merge: "tick 2" then "tick 3" leave one entry of 5 if all the ticks
// run. In a check they stay two entries, 2 and 3.
void Simulator::Log(ScriptEvent::Kind kind, std::uint64_t value) {
  if (!log_) return;
  if (kind == ScriptEvent::Ticks && !checkOnly_ && !log_->empty() && log_->back().kind == ScriptEvent::Ticks) {
    log_->back().value += value;
  } else {
    log_->push_back({kind, value});
  }
}

void Simulator::RunTick() {
  if (motion_) motion_->BeforeTick(scene_);
  game_.Tick();
  if (motion_) motion_->AfterTick(scene_);
  ++ticks_;
  // Checked here, where the tick is: an untraced, unrecorded run makes neither call.
  if (log_) Log(ScriptEvent::Ticks, 1);
  if (trace_ || !open_) Emit("tick");
}

// Writes no trace line itself: the next Emit traces the event that closed the window first, then
// the close.
void Simulator::Close() {
  // Closing does not switch the timer off; the window is simply gone.
  open_ = false;
}

// If the window closed during the event, a "close" line follows the event's own line, once per
// run.
void Simulator::Emit(const char* ev, std::optional<std::uint16_t> key) {
  if (trace_) WriteTraceLine(ev, key);
  if (!open_ && !closeTraced_) {
    closeTraced_ = true;
    if (trace_ && std::string_view(ev) != "close") WriteTraceLine("close");
  }
}

void Simulator::WriteTraceLine(const char* ev, std::optional<std::uint16_t> key) {
  // One line buffer for the whole run: a traced run writes millions of lines.
  line_.clear();
  AppendTraceLine(line_, ev, key);
  line_ += '\n';
  out_.write(line_.data(), static_cast<std::streamsize>(line_.size()));
}

// The autopilot's keys come through here too, so a played `auto` is logged as plain keys and
// ticks.
void Simulator::Key(std::uint16_t code) {
  if (!open_) return;
  Log(ScriptEvent::Key, code);
  if (checkOnly_) return;
  game_.FormKeyDown(code);
  Emit("key", code);
}

void Simulator::Tick(std::uint64_t periods) {
  if (checkOnly_) {
    if (open_ && periods > 0) Log(ScriptEvent::Ticks, periods);
    return;
  }
  if (timer_) ReserveTrail(periods);
  for (std::uint64_t i = 0; i < periods && open_; ++i) {
    if (!timer_) return;  // the rest of the periods pass with nothing to do
    RunTick();
  }
}

void Simulator::ReserveTrail(std::uint64_t periods) {
  // A long run is mostly one round whose trail gains every third tick's
  // number: 7 MB over 3 million ticks. Grown by doubling it copies itself and
  // faults in fresh pages at every step; made room for once, for the ticks
  // asked, it stays put (a round start clears it and keeps the room). Best
  // effort: without the room it only grows as before.
  std::string& trail = game_.state.TickTrail;
  const std::uint64_t last = static_cast<std::uint64_t>(std::max(game_.state.TickNo, 0)) + periods;
  const std::uint64_t digits = last < 10'000'000 ? 7 : last < 1'000'000'000 ? 10 : 11;
  const std::uint64_t wanted = std::min(trail.size() + (periods / 3 + 1) * digits, kMaxTrailReserve);
  if (wanted <= trail.capacity() || periods < 3'000) return;
  try {
    trail.reserve(static_cast<std::size_t>(wanted));
  } catch (const std::bad_alloc&) {
  }
}

void Simulator::Auto(std::uint64_t periods) {
  if (checkOnly_) {
    if (open_ && periods > 0) Log(ScriptEvent::Auto, periods);
    return;
  }
  ReserveTrail(periods);
  for (std::uint64_t i = 0; i < periods && open_; ++i) {
    autopilot_.BeforeTick(scene_, game_.state, timer_, [this](std::uint16_t key) { Key(key); });
    if (timer_ && open_) RunTick();
  }
}

void Simulator::CloseWindow() {
  if (!open_) return;
  open_ = false;
  // Set before any later Emit, which would otherwise trace the close a second time.
  closeTraced_ = true;
  Log(ScriptEvent::Close, 0);
  if (trace_) WriteTraceLine("close");
}

std::string Simulator::TraceLine(const char* ev, std::optional<std::uint16_t> key) const {
  std::string line;
  AppendTraceLine(line, ev, key);
  return line;
}

void Simulator::AppendTraceLine(std::string& o, const char* ev, std::optional<std::uint16_t> key) const {
  const GameState& s = game_.state;
  o += R"({"ev":")";
  o += ev;
  o += '"';
  if (key) {
    o += ",\"key\":";
    AppendInt(o, *key);
  }
  auto num = [&](const char* name, std::int32_t v, bool first = false) {
    o += first ? "\"" : ",\"";
    o += name;
    o += "\":";
    AppendInt(o, v);
  };
  auto boolean = [&](const char* name, bool v) {
    o += ",\"";
    o += name;
    o += "\":";
    o += v ? "true" : "false";
  };
  o += ",\"state\":{";
  num("TickNo", s.TickNo, true);
  num("Score", s.Score);
  num("BoostTicks", s.BoostTicks);
  num("FallSpeed", s.FallSpeed);
  num("CrashMarker", s.CrashMarker);
  num("GapY1", s.GapY1);
  num("GapY2", s.GapY2);
  num("GapY3", s.GapY3);
  boolean("WaitingForStart", s.WaitingForStart);
  boolean("MessageRevealed", s.MessageRevealed);
  o += ",\"TickTrailLength\":";
  AppendInt(o, static_cast<std::int64_t>(s.TickTrail.size()));
  o += ",\"TickTrailEnd\":";
  const std::string_view trail = s.TickTrail;
  AppendJsonString(o, trail.substr(trail.size() - std::min(trail.size(), kTrailEndBytes)));
  o += '}';
  boolean("timer", timer_);
  boolean("open", open_);
  o += ",\"objects\":{";
  bool first = true;
  for (const SceneRow& row : kSceneTable) {
    o += first ? "\"" : ",\"";
    first = false;
    o += row.traceName;
    o += "\":[";
    const SceneObject& obj = row.sprite ? static_cast<const SceneObject&>(scene_.*row.sprite)
                                        : static_cast<const SceneObject&>(scene_.*row.label);
    AppendInt(o, obj.Left);
    o += ',';
    AppendInt(o, obj.Top);
    o += obj.Visible ? ",true," : ",false,";
    if (row.sprite) {
      const Picture p = (scene_.*row.sprite).picture;
      if (p == Picture::None) {
        o += "null";
      } else {
        o += '"';
        o += PictureName(p);
        o += '"';
      }
    } else {
      o += '"';
      AppendHex(o, (scene_.*row.label).Caption());
      o += '"';
    }
    o += ']';
  }
  o += "}}";
}

std::string Simulator::SummaryLine() const {
  // The best score is read from the label on show; it stays 0 if the caption does not start with a
  // number.
  std::int32_t best = 0;
  const std::string& shown = scene_.bestScoreValue.Caption();
  std::from_chars(shown.data(), shown.data() + shown.size(), best);
  std::string o = "{\"ticks\":";
  AppendInt(o, static_cast<std::int64_t>(ticks_));
  o += ",\"rounds\":";
  AppendInt(o, static_cast<std::int64_t>(rounds_));
  o += ",\"best\":";
  AppendInt(o, best);
  o += game_.state.MessageRevealed ? ",\"revealed\":true}" : ",\"revealed\":false}";
  return o;
}

std::optional<ScriptError> Simulator::RunLine(const std::string& raw, std::uint64_t lineNo) {
  if (!open_) return std::nullopt;
  const auto [cmd, arg, extra] = SplitWords(raw);
  if (cmd.empty()) return std::nullopt;
  auto error = [&](std::string msg) { return ScriptError{lineNo, std::move(msg)}; };
  if (!extra.empty()) return error("too many words after " + Quoted(cmd));
  if (cmd == "rules") return TakeRules(arg, lineNo);
  if (cmd == "key" || cmd == "tick" || cmd == "auto") rulesOpen_ = false;
  if (cmd == "key") {
    if (arg.empty()) return error("'key' needs a key code 0..65535");
    auto code = ParseCount(arg, 0, 65535);
    if (!code) return error("key code " + Quoted(arg) + " is not a whole number 0..65535");
    Key(static_cast<std::uint16_t>(*code));
  } else if (cmd == "tick" || cmd == "auto") {
    std::uint64_t n = 1;
    if (!arg.empty()) {
      auto v = ParseCount(arg, 0, kMaxScriptCount);
      if (!v) {
        return error("'" + cmd + "' count " + Quoted(arg) + " is not a whole number 0.." +
                     std::to_string(kMaxScriptCount));
      }
      n = *v;
    }
    cmd == "tick" ? Tick(n) : Auto(n);
  } else if (cmd == "close") {
    if (!arg.empty()) return error("'close' takes no argument");
    CloseWindow();
  } else if (cmd == "seed") {
    // A seed taken now would not give the gaps already drawn.
    return error(seedRefusal_);
  } else {
    return error("unknown command " + Quoted(cmd) + " (expected key, tick, auto, close, seed or rules)");
  }
  return std::nullopt;
}

std::optional<ScriptError> Simulator::TakeRules(const std::string& arg, std::uint64_t lineNo) {
  auto error = [&](std::string msg) { return ScriptError{lineNo, std::move(msg)}; };
  // Once the game has run, other rules would already have played it.
  if (!rulesOpen_) return error("'rules' may be given only once, before any key, tick or auto");
  rulesOpen_ = false;
  const std::string plays = "this program plays rules " + std::to_string(kRulesVersion);
  if (arg.empty()) return error("'rules' needs the version of the rules (" + plays + ")");
  const bool digits = std::all_of(arg.begin(), arg.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!digits) return error("rules " + Quoted(arg) + " is not a whole number (" + plays + ")");
  const auto v = ParseCount(arg, 0, UINT64_MAX);
  if (v == static_cast<std::uint64_t>(kRulesVersion)) return std::nullopt;
  // Beyond 64 bits it is still a version this program does not know.
  return error("the script needs rules " + (v ? std::to_string(*v) : Quoted(arg)) + "; " + plays);
}

ScriptRun RunScriptFromStart(SimOptions options, std::istream& in, std::ostream& traceOut,
                             std::vector<ScriptEvent>* log) {
  ScriptRunner runner(std::move(options), in, traceOut, log);
  while (runner.Run(SIZE_MAX)) {
  }
  return runner.Take();
}

bool ScriptRunner::RunStart(std::size_t& bytes) {
  // Blank and comment lines up to the first command; a `seed` there is taken
  // before the window is created, so that it gives the creation's gaps too.
  while (bytes > 0 && NextLine(bytes)) {
    const Words w = SplitWords(line_);
    if (w.cmd.empty()) continue;
    if (w.cmd != "seed" || options_.seeded || options_.gaps) {
      // Run here, or refused here.
      MakeSimulator();
      run_.error = run_.sim->RunLine(line_, lineNo_);
      return !run_.error && run_.sim->Open();
    }
    if (!w.extra.empty()) {
      run_.error = ScriptError{lineNo_, "too many words after 'seed'"};
    } else if (w.arg.empty()) {
      run_.error = ScriptError{lineNo_, std::string("'seed' needs a number ") + kSeedRange};
    } else if (const auto v = ParseCount(w.arg, 0, UINT64_MAX)) {
      options_.seed = *v;
      options_.seeded = options_.seedFromScript = true;
      run_.seedLine = lineNo_;
      MakeSimulator();
      return true;
    } else {
      run_.error = ScriptError{lineNo_, "seed " + Quoted(w.arg) + " is not a whole number " + kSeedRange};
    }
    break;
  }
  if (bytes == 0 && !run_.error) return true;  // the start goes on in the next share
  // The script ended (or was refused) before its first command.
  MakeSimulator();
  return false;
}

bool ScriptRunner::NextLine(std::size_t& bytes) {
  const LineReader::Result got = reader_.Next(line_);
  if (got == LineReader::kEnd) return false;
  ++lineNo_;
  if (got == LineReader::kTooLong) {
    run_.error = TooLong(lineNo_);
    return false;
  }
  bytesRead_ += line_.size() + 1;
  bytes -= std::min(bytes, line_.size() + 1);
  return true;
}

// Made in any case, even for an empty script or a refused start.
void ScriptRunner::MakeSimulator() {
  run_.sim = std::make_unique<Simulator>(options_, traceOut_);
  if (!run_.error) run_.sim->LogEventsTo(log_);
}

bool ScriptRunner::Run(std::size_t bytes) {
  if (done_) return false;
  bytes = std::max<std::size_t>(bytes, 1);
  if (!run_.sim && !RunStart(bytes)) {
    done_ = true;
    return false;
  }
  for (;;) {
    if (bytes == 0) return true;
    if (!NextLine(bytes)) break;
    run_.error = run_.sim->RunLine(line_, lineNo_);
    if (run_.error || !run_.sim->Open()) break;  // nothing after the window closed is run or checked
  }
  done_ = true;
  return false;
}

}  // namespace corvane
