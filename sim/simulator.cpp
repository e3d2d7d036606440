#include "sim/simulator.h"

#include <algorithm>
#include <charconv>
#include <istream>
#include <ostream>
#include <sstream>
#include <vector>

#include "game/autopilot.h"
#include "game/gaps.h"
#include "sim/quoted.h"

namespace corvane {

namespace {

std::unique_ptr<GapSource> MakeGaps(const SimOptions& o) {
  if (o.gaps) return std::make_unique<ListGaps>(*o.gaps);
  if (o.seeded) return std::make_unique<RandomGaps>(o.seed);
  return std::make_unique<RandomGaps>();
}

void AppendHex(std::string& out, const std::string& bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (unsigned char c : bytes) {
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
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
  char buf[24];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, end);
}

// The trail's last bytes in the trace: enough to follow it, while a trace line
// stays the same size however long the round runs.
constexpr std::size_t kTrailEndBytes = 40;

// Whole number in [lo, hi], or nothing.
std::optional<std::uint64_t> ParseCount(const std::string& word, std::uint64_t lo, std::uint64_t hi) {
  std::uint64_t v = 0;
  const char* end = word.data() + word.size();
  auto [p, ec] = std::from_chars(word.data(), end, v);
  if (ec != std::errc() || p != end || v < lo || v > hi) return std::nullopt;
  return v;
}

}  // namespace

Simulator::Simulator(const SimOptions& options, std::ostream& traceOut)
    : gaps_(MakeGaps(options)),
      scene_(Scene::Create()),
      game_(scene_, *this, *gaps_),
      out_(traceOut),
      trace_(options.trace) {
  game_.FormCreate();
  Emit("create");
}

Simulator::~Simulator() = default;

void Simulator::Close() {
  // Closing does not switch the timer off; the window is simply gone.
  open_ = false;
}

void Simulator::Emit(const char* ev, std::optional<std::uint16_t> key) {
  if (trace_) out_ << TraceLine(ev, key) << '\n';
  if (!open_ && !closeTraced_) {
    closeTraced_ = true;
    if (trace_ && std::string_view(ev) != "close") out_ << TraceLine("close") << '\n';
  }
}

void Simulator::Key(std::uint16_t code) {
  if (!open_) return;
  game_.FormKeyDown(code);
  Emit("key", code);
}

void Simulator::Tick(std::uint64_t periods) {
  for (std::uint64_t i = 0; i < periods && open_; ++i) {
    if (!timer_) return;  // the rest of the periods pass with nothing to do
    game_.Timer1Timer();
    Emit("tick");
  }
}

void Simulator::Auto(std::uint64_t periods) {
  for (std::uint64_t i = 0; i < periods && open_; ++i) {
    autopilot_.BeforeTick(scene_, game_.state, timer_, [this](std::uint16_t key) { Key(key); });
    if (timer_ && open_) {
      game_.Timer1Timer();
      Emit("tick");
    }
  }
}

void Simulator::CloseWindow() {
  if (!open_) return;
  open_ = false;
  closeTraced_ = true;
  if (trace_) out_ << TraceLine("close") << '\n';
}

std::string Simulator::TraceLine(const char* ev, std::optional<std::uint16_t> key) const {
  const GameState& s = game_.state;
  std::string o;
  o.reserve(1536);
  o += "{\"ev\":\"";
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
    o += row.name;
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
  return o;
}

std::optional<ScriptError> Simulator::RunLine(const std::string& raw, std::uint64_t lineNo) {
  if (!open_) return std::nullopt;
  std::string line = raw.substr(0, raw.find('#'));
  std::istringstream words(line);
  std::string cmd, arg, extra;
  words >> cmd >> arg >> extra;
  if (cmd.empty()) return std::nullopt;
  auto error = [&](std::string msg) { return ScriptError{lineNo, std::move(msg)}; };
  if (!extra.empty()) return error("too many words after " + Quoted(cmd));
  if (cmd == "key") {
    if (arg.empty()) return error("'key' needs a key code 0..65535");
    auto code = ParseCount(arg, 0, 65535);
    if (!code) return error("key code " + Quoted(arg) + " is not a whole number 0..65535");
    Key(static_cast<std::uint16_t>(*code));
  } else if (cmd == "tick" || cmd == "auto") {
    std::uint64_t n = 1;
    if (!arg.empty()) {
      auto v = ParseCount(arg, 0, 1'000'000'000);
      if (!v) return error("'" + cmd + "' count " + Quoted(arg) + " is not a whole number 0..1000000000");
      n = *v;
    }
    cmd == "tick" ? Tick(n) : Auto(n);
  } else if (cmd == "close") {
    if (!arg.empty()) return error("'close' takes no argument");
    CloseWindow();
  } else {
    return error("unknown command " + Quoted(cmd) + " (expected key, tick, auto or close)");
  }
  return std::nullopt;
}

std::optional<ScriptError> Simulator::RunScript(std::istream& in) {
  // A bounded buffer: an endless line (a stream of zeros) is refused once it is
  // too long, never gathered in memory.
  std::string line;
  std::vector<char> buffer(kMaxLineBytes + 1);
  for (std::uint64_t lineNo = 1;; ++lineNo) {
    in.getline(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    if (in.bad()) break;  // a read error: the caller asks the stream's buffer
    if (in.fail()) {
      if (in.eof()) break;
      return ScriptError{lineNo, "longer than " + std::to_string(kMaxLineBytes) + " bytes"};
    }
    const auto length = static_cast<std::size_t>(in.gcount()) - (in.eof() ? 0 : 1);  // less the newline
    line.assign(buffer.data(), length);
    if (auto err = RunLine(line, lineNo)) return err;
    if (!open_) break;  // nothing after the window closed is run or checked
  }
  return std::nullopt;
}

}  // namespace corvane
