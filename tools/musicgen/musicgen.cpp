// musicgen: composes and renders Corvane's looping background track.
//
// Everything is synthesized here (no samples) and the output is fully
// deterministic: fixed seeds, no clock. The PCM length is chosen so LAME
// emits exactly 9,797 MPEG-1 Layer III frames, which the asset test checks.
//
// Build: g++ -std=c++20 -O2 -o musicgen musicgen.cpp -lmp3lame
// Usage: musicgen OUT.mp3 [--wav OUT.wav]

#include <lame/lame.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kBars = 128;
// 120.05 BPM: 128 bars of 4/4 come to 11,284,992 samples = 9,796 * 1152,
// and LAME adds one frame of its own delay, giving the 9,797 frames we ship.
constexpr int kSamplesPerBeat = 22041;
constexpr int kSamplesPerBar = 4 * kSamplesPerBeat;
constexpr std::size_t kTotal = std::size_t(kBars) * kSamplesPerBar;
constexpr double kStep = kSamplesPerBeat / 4.0;  // one 16th note
constexpr double kPi = 3.14159265358979323846;
static_assert(kTotal > 9795u * 1152u && kTotal <= 9796u * 1152u);

// ---------------------------------------------------------------- basics

struct Rng {
  std::uint32_t s;
  std::uint32_t next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
  }
  double uni() { return (next() >> 8) * (1.0 / 16777216.0); }
  double bip() { return uni() * 2.0 - 1.0; }
};

double Mtof(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

std::size_t StepSample(int bar, double step) {
  return std::size_t(bar) * kSamplesPerBar + std::size_t(std::llround(step * kStep));
}

// The track loops, so every buffer is circular: a note or echo running past
// the end lands at the start, exactly where the listener hears it next.
struct Bus {
  std::vector<float> s = std::vector<float>(kTotal, 0.0f);
  void Add(std::size_t i, double v) {
    if (i >= kTotal) i %= kTotal;
    s[i] += float(v);
  }
};

struct Out {
  Bus dry, reverbSend, delaySend;
  std::vector<float> duck = std::vector<float>(kTotal, 1.0f);  // kick side-chain
  void Put(std::size_t i, double v, double rev, double dly, double duckAmt) {
    std::size_t j = i >= kTotal ? i % kTotal : i;
    double g = 1.0 - duckAmt * (1.0 - duck[j]);
    v *= g;
    dry.s[j] += float(v);
    if (rev > 0) reverbSend.s[j] += float(v * rev);
    if (dly > 0) delaySend.s[j] += float(v * dly);
  }
};

double PolyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

double Saw(double& ph, double dt) {
  double v = 2.0 * ph - 1.0 - PolyBlep(ph, dt);
  ph += dt;
  if (ph >= 1.0) ph -= 1.0;
  return v;
}

double Square(double& ph, double dt) {
  double v = ph < 0.5 ? 1.0 : -1.0;
  v += PolyBlep(ph, dt);
  double p2 = ph + 0.5;
  if (p2 >= 1.0) p2 -= 1.0;
  v -= PolyBlep(p2, dt);
  ph += dt;
  if (ph >= 1.0) ph -= 1.0;
  return v;
}

// Topology-preserving state-variable filter; coefficients are refreshed by
// the caller at block rate because tan() per sample is the main cost.
struct Svf {
  double ic1 = 0, ic2 = 0, a1 = 0, a2 = 0, a3 = 0, k = 1;
  void Set(double fc, double q) {
    fc = std::clamp(fc, 20.0, kRate * 0.45);
    double g = std::tan(kPi * fc / kRate);
    k = 1.0 / q;
    a1 = 1.0 / (1.0 + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
  }
  // Returns low-pass; band/high are available through the out-params.
  double Run(double v0, double* band = nullptr, double* high = nullptr) {
    double v3 = v0 - ic2;
    double v1 = a1 * ic1 + a2 * v3;
    double v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2 * v1 - ic1;
    ic2 = 2 * v2 - ic2;
    if (band) *band = v1;
    if (high) *high = v0 - k * v1 - v2;
    return v2;
  }
};

double Adsr(double t, double gate, double a, double d, double s, double r) {
  auto held = [&](double x) {
    if (x < a) return x / a;
    x -= a;
    if (x < d) return 1.0 - (1.0 - s) * x / d;
    return s;
  };
  if (t < gate) return held(t);
  double x = (t - gate) / r;
  if (x >= 1.0) return 0.0;
  return held(gate) * (1.0 - x) * (1.0 - x);
}

// ----------------------------------------------------------- instruments

// Warm detuned-saw pad; slow attack so chord changes swell rather than hit.
void Pad(Out& o, std::size_t start, double len, int midi, double vel, double cut, Rng& rng, double rel = 1.8) {
  const auto n = std::size_t((len + rel) * kRate);
  const double detune[3] = {-0.11, 0.0, 0.12};
  double ph[3], dt[3];
  for (int v = 0; v < 3; ++v) {
    ph[v] = rng.uni();
    dt[v] = Mtof(midi + detune[v]) / kRate;
  }
  Svf f;
  for (std::size_t i = 0; i < n; ++i) {
    if ((i & 31) == 0) {
      double gt = double(start + i) / kRate;
      f.Set(cut * (1.0 + 0.25 * std::sin(2 * kPi * 0.07 * gt)), 0.8);
    }
    double t = double(i) / kRate;
    double e = Adsr(t, len, 0.7, 1.2, 0.75, rel);
    double x = (Saw(ph[0], dt[0]) + Saw(ph[1], dt[1]) + Saw(ph[2], dt[2])) * (1.0 / 3.0);
    o.Put(start + i, f.Run(x) * e * vel, 0.45, 0.0, 0.5);
  }
}

// Plucky pulse/saw arpeggio with a snappy filter envelope.
void Arp(Out& o, std::size_t start, int midi, double vel, double cut) {
  const double tau = 0.14;
  const auto n = std::size_t(6 * tau * kRate);
  double dt = Mtof(midi) / kRate;
  double p1 = 0.0, p2 = 0.25;
  Svf f;
  for (std::size_t i = 0; i < n; ++i) {
    double t = double(i) / kRate;
    if ((i & 15) == 0) f.Set(cut * (1.0 + 2.5 * std::exp(-t / 0.05)), 1.6);
    double e = (1.0 - std::exp(-t / 0.002)) * std::exp(-t / tau);
    double x = 0.55 * Square(p1, dt) + 0.45 * Saw(p2, dt * 1.003);
    o.Put(start + i, f.Run(x) * e * vel, 0.3, 0.4, 0.6);
  }
}

// Lead: saw + square with delayed vibrato, sung legato over the changes.
void Lead(Out& o, std::size_t start, double len, double midi, double vel) {
  const double rel = 0.28;
  const auto n = std::size_t((len + rel) * kRate);
  double base = Mtof(midi) / kRate;
  double p1 = 0, p2 = 0.3, p3 = 0.6;
  Svf f;
  for (std::size_t i = 0; i < n; ++i) {
    double t = double(i) / kRate;
    double vibDepth = std::clamp((t - 0.25) / 0.4, 0.0, 1.0) * 0.0085;  // ~15 cents
    double dt = base * (1.0 + vibDepth * std::sin(2 * kPi * 5.2 * t));
    if ((i & 15) == 0) f.Set(2200.0 + 2600.0 * std::exp(-t / 0.18), 1.0);
    double e = Adsr(t, len, 0.015, 0.3, 0.72, rel);
    double x = 0.45 * Saw(p1, dt) + 0.3 * Saw(p2, dt * 1.004) + 0.25 * Square(p3, dt * 0.5);
    o.Put(start + i, f.Run(x) * e * vel, 0.3, 0.3, 0.0);
  }
}

void Bass(Out& o, std::size_t start, double len, int midi, double vel, double bright) {
  const double rel = 0.06;
  const auto n = std::size_t((len + rel) * kRate);
  double dt = Mtof(midi) / kRate;
  double p1 = 0, p2 = 0;
  Svf f;
  for (std::size_t i = 0; i < n; ++i) {
    double t = double(i) / kRate;
    if ((i & 15) == 0) f.Set(160.0 + bright * std::exp(-t / 0.08), 1.3);
    double e = Adsr(t, len, 0.004, 0.25, 0.8, rel);
    double x = 0.7 * Saw(p1, dt) + 0.5 * std::sin(2 * kPi * p2);
    p2 += dt;
    if (p2 >= 1) p2 -= 1;
    o.Put(start + i, f.Run(x) * e * vel, 0.0, 0.0, 0.7);
  }
}

// Two-operator FM bell for the "starfield" sparkle.
void Bell(Out& o, std::size_t start, int midi, double vel) {
  const auto n = std::size_t(4.0 * kRate);
  double fc = Mtof(midi);
  for (std::size_t i = 0; i < n; ++i) {
    double t = double(i) / kRate;
    double idx = 2.2 * std::exp(-t / 0.35);
    double m = std::sin(2 * kPi * fc * 2.0 * t);
    double x = std::sin(2 * kPi * fc * t + idx * m);
    double e = (1.0 - std::exp(-t / 0.004)) * std::exp(-t / 1.1);
    o.Put(start + i, x * e * vel, 0.7, 0.35, 0.0);
  }
}

void Kick(Out& o, std::size_t start, double vel) {
  const auto n = std::size_t(0.45 * kRate);
  double ph = 0;
  for (std::size_t i = 0; i < n; ++i) {
    double t = double(i) / kRate;
    double fq = 46.0 + 120.0 * std::exp(-t / 0.035);
    ph += fq / kRate;
    double e = std::min(1.0, t / 0.0015) * std::exp(-t / 0.16);
    o.Put(start + i, std::sin(2 * kPi * ph) * e * vel, 0.0, 0.0, 0.0);
  }
}

void Snare(Out& o, std::size_t start, double vel, Rng& rng) {
  const auto n = std::size_t(0.5 * kRate);
  Svf hp, lp;
  hp.Set(1500.0, 0.7);
  lp.Set(8000.0, 0.7);
  double ph = 0;
  for (std::size_t i = 0; i < n; ++i) {
    double t = double(i) / kRate;
    double high;
    hp.Run(rng.bip(), nullptr, &high);
    ph += (180.0 + 40.0 * std::exp(-t / 0.02)) / kRate;
    double tone = std::sin(2 * kPi * ph) * std::exp(-t / 0.06);
    double noise = lp.Run(high) * std::exp(-t / 0.11);
    double att = std::min(1.0, t / 0.001);
    o.Put(start + i, (0.5 * tone + 0.8 * noise) * att * vel, 0.3, 0.0, 0.0);
  }
}

void Hat(Out& o, std::size_t start, double vel, bool open, Rng& rng) {
  const double tau = open ? 0.16 : 0.028;
  const auto n = std::size_t(6 * tau * kRate);
  Svf hp;
  hp.Set(7500.0, 0.9);
  for (std::size_t i = 0; i < n; ++i) {
    double t = double(i) / kRate;
    double high;
    hp.Run(rng.bip(), nullptr, &high);
    double e = std::min(1.0, t / 0.0008) * std::exp(-t / tau);
    o.Put(start + i, high * e * vel, 0.1, 0.0, 0.0);
  }
}

void Crash(Out& o, std::size_t start, double vel, Rng& rng) {
  const auto n = std::size_t(3.0 * kRate);
  Svf hp;
  hp.Set(4200.0, 0.7);
  for (std::size_t i = 0; i < n; ++i) {
    double t = double(i) / kRate;
    double high;
    hp.Run(rng.bip(), nullptr, &high);
    double e = std::min(1.0, t / 0.003) * std::exp(-t / 0.7);
    o.Put(start + i, high * e * vel, 0.45, 0.0, 0.0);
  }
}

// Filtered-noise sweep that lifts the breakdown into the reprise.
void Riser(Out& o, std::size_t start, std::size_t n, double vel, Rng& rng) {
  Svf bp;
  for (std::size_t i = 0; i < n; ++i) {
    double x = double(i) / double(n);
    if ((i & 31) == 0) bp.Set(300.0 * std::pow(25.0, x), 2.5);
    double band;
    bp.Run(rng.bip(), &band, nullptr);
    o.Put(start + i, band * x * x * vel, 0.6, 0.0, 0.0);
  }
}

// ------------------------------------------------------------ harmony

struct Chord {
  int root = 2;  // pitch class
  std::vector<int> iv;
};

int PitchClass(std::string_view s, std::size_t& pos) {
  static constexpr int kLetter[7] = {9, 11, 0, 2, 4, 5, 7};  // A..G
  if (pos >= s.size() || s[pos] < 'A' || s[pos] > 'G') throw std::runtime_error("bad note name");
  int pc = kLetter[s[pos++] - 'A'];
  if (pos < s.size() && s[pos] == '#') ++pc, ++pos;
  else if (pos < s.size() && s[pos] == 'b') --pc, ++pos;
  return (pc + 12) % 12;
}

Chord ParseChord(std::string_view name) {
  std::size_t pos = 0;
  Chord c;
  c.root = PitchClass(name, pos);
  std::string_view q = name.substr(pos);
  if (q.empty()) c.iv = {0, 4, 7};
  else if (q == "m") c.iv = {0, 3, 7};
  else if (q == "sus4") c.iv = {0, 5, 7};
  else throw std::runtime_error("bad chord " + std::string(name));
  return c;
}

// Lowest note of a pitch class at or above `floor`.
int Place(int pc, int floor) { return floor + ((pc - floor % 12) + 24) % 12; }

struct Note {
  int bar;
  double step, len;  // in 16ths
  int midi;          // -1 for a rest
};

// Melodies are written as "A4:4 D5:4 | ..." (durations in 16ths, r = rest);
// every bar must add up to 16 so a typo cannot shift the phrase off the grid.
std::vector<Note> ParseMelody(std::string_view text, int startBar, int transpose = 0) {
  std::vector<Note> out;
  int bar = startBar;
  double step = 0;
  std::size_t i = 0;
  auto closeBar = [&] {
    if (step != 16)
      throw std::runtime_error("melody bar " + std::to_string(bar) + " has " + std::to_string(step) + " steps");
    ++bar;
    step = 0;
  };
  while (i < text.size()) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    if (text[i] == '|') {
      closeBar();
      ++i;
      continue;
    }
    std::size_t end = text.find_first_of(" |", i);
    if (end == std::string_view::npos) end = text.size();
    std::string_view tok = text.substr(i, end - i);
    i = end;
    std::size_t colon = tok.find(':');
    double len = std::stod(std::string(tok.substr(colon + 1)));
    int midi = -1;
    if (tok[0] != 'r') {
      std::size_t p = 0;
      int pc = PitchClass(tok, p);
      int oct = std::stoi(std::string(tok.substr(p, colon - p)));
      midi = 12 * (oct + 1) + pc + transpose;
    }
    out.push_back({bar, step, len, midi});
    step += len;
  }
  closeBar();
  return out;
}

// Harmony voice: the nearest chord tone at least a minor third under the
// melody, so the second line never rubs against the pad.
int ChordToneBelow(int midi, const Chord& c) {
  for (int m = midi - 3; m > midi - 15; --m)
    for (int iv : c.iv)
      if ((c.root + iv) % 12 == ((m % 12) + 12) % 12) return m;
  return midi - 12;
}

// --------------------------------------------------------------- score

struct BarPlan {
  Chord chord;
  double pad = 0, padCut = 1200;
  int padEnd = 16;  // step where held pad/bass notes let go in this bar
  double arp = 0, arpCut = 1500;
  int arpPattern = 0;
  int bass = 0;   // 0 none, 1 held, 2 driving eighths, 3 syncopated
  int kick = 0;   // 0 none, 1 half time, 2 four on the floor
  int snare = 0;  // 0 none, 1 backbeat, 2 backbeat + fill, 3 build roll
  int hats = 0;   // 0 none, 1 off-beat eighths, 2 sixteenths
  bool crash = false;
  double bells = 0;
};

struct Score {
  std::array<BarPlan, kBars> bars;
  std::vector<Note> lead;                   // main line
  std::vector<Note> harmony;                // softer third below
  std::vector<std::pair<int, int>> risers;  // bar, length in bars
  std::vector<Note> bells;                  // written-out bell lines

  void Chords(int start, std::string_view names) {
    std::size_t i = 0;
    int b = start;
    while (i < names.size()) {
      if (names[i] == ' ') {
        ++i;
        continue;
      }
      std::size_t end = names.find(' ', i);
      if (end == std::string_view::npos) end = names.size();
      bars.at(b++).chord = ParseChord(names.substr(i, end - i));
      i = end;
    }
  }
  void Melody(std::string_view text, int startBar, int transpose, bool harmonize) {
    auto notes = ParseMelody(text, startBar, transpose);
    for (auto& n : notes) {
      lead.push_back(n);
      if (harmonize && n.midi >= 0)
        harmony.push_back({n.bar, n.step, n.len, ChordToneBelow(n.midi, bars.at(n.bar).chord)});
    }
  }
};

// Theme A in D minor over Dm Bb F C.
constexpr std::string_view kThemeA =
    "A4:4 D5:4 E5:2 F5:6 | F5:2 D5:6 r:4 F5:2 G5:2 | A5:6 G5:2 F5:4 C5:4 | E5:8 G5:4 E5:4 |"
    "D5:4 F5:4 A5:4 G5:2 F5:2 | F5:6 D5:2 Bb4:8 | C5:4 F5:4 A5:4 C6:4 | Bb5:6 A5:2 G5:4 E5:4";
// Theme B in E minor over Em C G D Am C D; the last bar varies.
constexpr std::string_view kThemeB =
    "B4:4 E5:4 G5:4 F#5:4 | E5:12 D5:2 E5:2 | D5:4 B4:4 G5:8 | F#5:8 A5:4 F#5:4 |"
    "E5:4 A5:4 C6:6 B5:2 | G5:8 E5:4 G5:4 | F#5:4 A5:4 D6:4 C6:2 A5:2 | ";
constexpr std::string_view kThemeBToDominant = "B5:4 A5:2 F#5:2 D#5:8";  // over B7
constexpr std::string_view kThemeBToPivot = "G5:4 E5:4 C5:8";            // over C

Score Compose() {
  Score sc;
  auto& B = sc.bars;
  auto range = [&](int a, int b, auto fn) {
    for (int i = a; i <= b; ++i) fn(B[i], i);
  };

  // Intro (bars 0-7): pads alone, filter slowly opening, sparse bells.
  sc.Chords(0, "Dm Dm Bb Bb F F C C");
  range(0, 7, [](BarPlan& p, int b) {
    p.pad = 0.85;
    p.padCut = 650 + 110 * b;
    p.bells = b >= 2 ? 0.5 : 0.0;
  });

  // Build (8-23): arpeggio, then bass, hats and a half-time kick join.
  sc.Chords(8, "Dm Bb F C Dm Bb F C Dm Bb F C Dm Bb F C");
  range(8, 23, [](BarPlan& p, int b) {
    p.pad = 0.75;
    p.padCut = 1500;
    p.arp = 0.55 + 0.02 * (b - 8);
    p.arpCut = 500 + 110 * (b - 8);
    p.bass = b >= 16 ? 2 : (b >= 12 ? 1 : 0);
    p.hats = b >= 16 ? 1 : 0;
    p.kick = b >= 20 ? 1 : 0;
    p.snare = b == 23 ? 3 : 0;
    p.bells = b < 12 ? 0.35 : 0.0;
  });

  // Theme A (24-39), second pass harmonised.
  sc.Chords(24, "Dm Bb F C Dm Bb F C Dm Bb F C Dm Bb F C");
  range(24, 39, [](BarPlan& p, int b) {
    p.pad = 0.6;
    p.padCut = 2200;
    p.arp = 0.75;
    p.arpCut = 2300;
    p.bass = 2;
    p.kick = 2;
    p.snare = (b == 31 || b == 39) ? 2 : 1;
    p.hats = 2;
    p.crash = (b == 24 || b == 32);
  });
  sc.Melody(kThemeA, 24, 0, false);
  sc.Melody(kThemeA, 32, 0, true);

  // Interlude (40-47): lead rests, syncopated bass, climbs C - D into E minor.
  sc.Chords(40, "Dm Bb F C Dm Bb C D");
  range(40, 47, [](BarPlan& p, int b) {
    p.pad = 0.75;
    p.padCut = 2600;
    p.arp = 0.8;
    p.arpCut = 3000;
    p.arpPattern = 1;
    p.bass = 3;
    p.kick = 2;
    p.snare = b == 47 ? 2 : (b >= 44 ? 1 : 0);
    p.hats = 1;
    p.crash = b == 40;
    p.bells = 0.6;
  });

  // Theme B (48-63) a tone higher, in E minor; ends on C as a pivot home.
  sc.Chords(48, "Em C G D Am C D B Em C G D Am C D C");
  range(48, 63, [](BarPlan& p, int b) {
    p.pad = 0.65;
    p.padCut = 2400;
    p.arp = 0.75;
    p.arpCut = 2600;
    p.arpPattern = b >= 56 ? 1 : 0;
    p.bass = 2;
    p.kick = 2;
    p.snare = b == 55 ? 2 : 1;
    p.hats = 2;
    p.crash = (b == 48 || b == 56);
  });
  sc.Melody(std::string(kThemeB) + std::string(kThemeBToDominant), 48, 0, false);
  sc.Melody(std::string(kThemeB) + std::string(kThemeBToPivot), 56, 0, true);

  // Breakdown (64-79): back in D minor, drums out, then a riser and roll.
  sc.Chords(64, "Dm Dm Bb Bb F F C C Gm Gm Bb Bb C C A A");
  range(64, 79, [](BarPlan& p, int b) {
    p.pad = 0.9;
    p.padCut = b < 72 ? 900 : 900 + 250 * (b - 72);
    p.arp = b < 72 ? 0.45 : 0.45 + 0.05 * (b - 72);
    p.arpCut = b < 72 ? 650 : 650 + 300 * (b - 72);
    p.arpPattern = 1;
    p.bass = 1;
    p.kick = b >= 76 ? (b >= 78 ? 2 : 1) : 0;
    p.snare = b >= 78 ? 3 : 0;
    p.hats = b >= 76 ? 1 : 0;
    p.crash = b == 64;
    p.bells = b < 74 ? 0.7 : 0.0;
  });
  sc.risers.emplace_back(76, 4);

  // Reprise (80-111): theme A, A harmonised, B in D minor, A again.
  sc.Chords(80, "Dm Bb F C Dm Bb F C Dm Bb F C Dm Bb F C");
  sc.Chords(96, "Dm Bb F C Gm Bb C A Dm Bb F C Dm Bb F C");
  range(80, 111, [](BarPlan& p, int b) {
    p.pad = 0.65;
    p.padCut = 2500;
    p.arp = 0.8;
    p.arpCut = 2800;
    p.arpPattern = (b / 8) % 2;
    p.bass = 2;
    p.kick = 2;
    p.snare = (b == 95 || b == 103) ? 2 : 1;
    p.hats = 2;
    p.crash = (b % 8 == 0);
  });
  sc.Melody(kThemeA, 80, 0, false);
  sc.Melody(kThemeA, 88, 0, true);
  sc.Melody(std::string(kThemeB) + std::string(kThemeBToDominant), 96, -2, true);
  sc.Melody(kThemeA, 104, 0, true);
  sc.Melody("D5:16", 112, 0, false);

  // Outro (112-127): the band drops out layer by layer and the pads land
  // on A major, the dominant that resolves into the intro's D minor.
  sc.Chords(112, "Dm Bb F C Dm Bb F C Dm Dm Bb Bb C C Asus4 A");
  range(112, 127, [](BarPlan& p, int b) {
    p.pad = 0.8;
    p.padCut = b < 120 ? 2000 : 2000 - 150 * (b - 120);
    p.arp = b < 120 ? 0.7 : std::max(0.0, 0.6 - 0.1 * (b - 120));
    p.arpCut = b < 120 ? 2400 : 2000 - 200 * (b - 120);
    p.bass = b < 120 ? 2 : 1;
    p.kick = b < 116 ? 2 : 0;
    p.snare = b < 116 ? 1 : 0;
    p.hats = b < 120 ? (b < 116 ? 2 : 1) : 0;
    p.crash = b == 112;
    p.bells = (b >= 118 && b < 127) ? 0.55 : 0.0;
  });
  // The last bar breathes out: the A major chord lets go on beat 3 and a bell
  // spells it upward, so the loop's decoder gap falls into a fading tail
  // and the leading tone C# resolves into the intro's D minor swell.
  B[127].padEnd = 8;
  for (const Note& n : ParseMelody("A5:4 C#6:4 E6:8", 127)) sc.bells.push_back(n);
  return sc;
}

// ----------------------------------------------------------- rendering

int BassNote(const Chord& c) { return Place(c.root, 34); }

std::vector<int> ArpNotes(const Chord& c) {
  std::vector<int> pcs;
  for (int iv : c.iv) pcs.push_back((c.root + iv) % 12);
  std::vector<int> notes;
  for (int m = 62; notes.size() < 6; ++m)
    if (std::find(pcs.begin(), pcs.end(), m % 12) != pcs.end()) notes.push_back(m);
  return notes;
}

void Render(const Score& sc, Out& o) {
  const auto& B = sc.bars;

  // Kicks first: the side-chain envelope must exist before anything ducks.
  std::vector<std::size_t> kicks;
  for (int b = 0; b < kBars; ++b) {
    if (B[b].kick == 1) kicks.insert(kicks.end(), {StepSample(b, 0), StepSample(b, 8)});
    if (B[b].kick == 2)
      for (int q = 0; q < 4; ++q) kicks.push_back(StepSample(b, q * 4));
  }
  for (std::size_t k : kicks) {
    for (std::size_t i = 0; i < std::size_t(0.3 * kRate); ++i) {
      double t = double(i) / kRate;
      double d = t < 0.004 ? t / 0.004 : std::exp(-(t - 0.004) / 0.09);
      std::size_t j = (k + i) % kTotal;
      o.duck[j] = std::min(o.duck[j], float(1.0 - 0.45 * d));
    }
    Kick(o, k, 0.55);
  }

  Rng rng{0xC0FFEEu};
  Rng noise{0x5EED1234u};

  // Pads: consecutive bars on the same chord are held as one note.
  for (int b = 0; b < kBars;) {
    int e = b + 1;
    auto same = [](const Chord& x, const Chord& y) { return x.root == y.root && x.iv == y.iv; };
    while (e < kBars && same(B[e].chord, B[b].chord) && B[e].pad > 0) ++e;
    if (B[b].pad > 0) {
      const Chord& c = B[b].chord;
      const int endStep = B[e - 1].padEnd;
      double len = (double(e - b - 1) * kSamplesPerBar + endStep * kStep) / kRate;
      double rel = endStep < 16 ? 0.9 : 1.8;
      for (int iv : c.iv)
        Pad(o, StepSample(b, 0), len, Place((c.root + iv) % 12, 57), 0.2 * B[b].pad, B[b].padCut, rng, rel);
      Pad(o, StepSample(b, 0), len, Place(c.root, 45), 0.14 * B[b].pad, B[b].padCut * 0.7, rng, rel);
      Pad(o, StepSample(b, 0), len, Place((c.root + 7) % 12, 69), 0.07 * B[b].pad, B[b].padCut, rng, rel);
    }
    b = e;
  }

  static constexpr int kArpPatterns[2][16] = {
      {0, 1, 2, 3, 4, 5, 4, 3, 0, 1, 2, 3, 4, 5, 4, 3},
      {0, 2, 1, 3, 2, 4, 3, 5, 4, 2, 3, 1, 2, 0, 1, 2},
  };
  for (int b = 0; b < kBars; ++b) {
    const BarPlan& p = B[b];
    if (p.arp <= 0) continue;
    auto notes = ArpNotes(p.chord);
    for (int s = 0; s < 16; ++s) {
      double accent = (s % 4 == 0) ? 1.0 : (s % 2 == 0 ? 0.8 : 0.65);
      Arp(o, StepSample(b, s), notes[kArpPatterns[p.arpPattern][s]], 0.14 * p.arp * accent, p.arpCut);
    }
  }

  for (int b = 0; b < kBars;) {
    const BarPlan& p = B[b];
    int root = BassNote(p.chord);
    if (p.bass == 1) {
      int e = b + 1;
      while (e < kBars && B[e].bass == 1 && B[e].chord.root == p.chord.root) ++e;
      double len = (double(e - b - 1) * kSamplesPerBar + B[e - 1].padEnd * kStep) / kRate - 0.05;
      Bass(o, StepSample(b, 0), len, root, 0.36, 300);
      b = e;
      continue;
    }
    if (p.bass == 2) {
      for (int s = 0; s < 16; s += 2) {
        int m = s == 6 ? root + 12 : (s == 14 ? root + 7 : root);
        Bass(o, StepSample(b, s), 1.6 * kStep / kRate, m, s % 4 == 0 ? 0.42 : 0.34, 900);
      }
    } else if (p.bass == 3) {
      static constexpr int kSteps[6] = {0, 3, 6, 8, 11, 14};
      static constexpr int kLens[6] = {3, 3, 2, 3, 3, 2};
      for (int k = 0; k < 6; ++k) {
        int m = kSteps[k] == 6 ? root + 12 : (kSteps[k] == 14 ? root + 7 : root);
        Bass(o, StepSample(b, kSteps[k]), (kLens[k] - 0.4) * kStep / kRate, m, 0.4, 1100);
      }
    }
    ++b;
  }

  auto leadLen = [](const Note& n) { return n.len * kStep / kRate * 0.94; };
  for (const Note& n : sc.lead)
    if (n.midi >= 0) Lead(o, StepSample(n.bar, n.step), leadLen(n), n.midi, 0.3);
  for (const Note& n : sc.harmony) Lead(o, StepSample(n.bar, n.step), leadLen(n), n.midi, 0.14);

  for (int b = 0; b < kBars; ++b) {
    const BarPlan& p = B[b];
    if (p.snare == 1 || p.snare == 2) {
      Snare(o, StepSample(b, 4), 0.45, noise);
      Snare(o, StepSample(b, 12), 0.45, noise);
      if (p.snare == 2)
        for (int s : {13, 14, 15}) Snare(o, StepSample(b, s), 0.2 + 0.06 * (s - 13), noise);
    } else if (p.snare == 3) {
      // Roll: eighths then sixteenths, swelling into the downbeat.
      for (int s = 0; s < 16; ++s) {
        bool build2 = b > 0 && B[b - 1].snare == 3;
        if (!build2 && s < 8 && s % 2) continue;
        double v = 0.12 + 0.25 * (s / 15.0) + (build2 ? 0.1 : 0.0);
        Snare(o, StepSample(b, s), v, noise);
      }
    }
    if (p.hats == 1) {
      for (int s = 2; s < 16; s += 4) Hat(o, StepSample(b, s), 0.13, false, noise);
    } else if (p.hats == 2) {
      for (int s = 0; s < 16; ++s) {
        bool open = s == 14;
        double v = s % 4 == 2 ? 0.13 : 0.06;
        Hat(o, StepSample(b, s), open ? 0.1 : v, open, noise);
      }
    }
    if (p.crash) Crash(o, StepSample(b, 0), 0.22, noise);
    if (p.bells > 0) {
      // A few chord tones per bar, placed on a seeded 8th-note grid.
      std::vector<int> pcs;
      for (int iv : p.chord.iv) pcs.push_back((p.chord.root + iv) % 12);
      int count = 1 + int(rng.uni() * 2.5);
      for (int k = 0; k < count; ++k) {
        int s = 2 * int(rng.uni() * 8);
        int m = Place(pcs[std::size_t(rng.uni() * pcs.size())], 76);
        Bell(o, StepSample(b, s), m, 0.06 * p.bells * (0.7 + 0.3 * rng.uni()));
      }
    }
  }
  for (const Note& n : sc.bells) Bell(o, StepSample(n.bar, n.step), n.midi, 0.035);
  for (auto [bar, len] : sc.risers) Riser(o, StepSample(bar, 0), std::size_t(len) * kSamplesPerBar, 0.25, noise);
}

// Echo at a dotted eighth, darkened each repeat. Run twice over the loop so
// the echoes leaving the end are already sounding at the start.
std::vector<float> Delay(const std::vector<float>& in) {
  const auto len = std::size_t(std::llround(3 * kStep));
  std::vector<float> line(len, 0.0f), out(kTotal);
  std::size_t pos = 0;
  double lp = 0;
  for (int pass = 0; pass < 2; ++pass)
    for (std::size_t i = 0; i < kTotal; ++i) {
      double d = line[pos];
      lp += 0.35 * (d - lp);
      line[pos] = float(in[i] + 0.42 * lp);
      if (++pos == len) pos = 0;
      out[i] = float(d);
    }
  return out;
}

// Small Schroeder/Freeverb-style hall, also cycled over the loop twice.
std::vector<float> Reverb(const std::vector<float>& in) {
  static constexpr int kComb[8] = {1557, 1617, 1491, 1422, 1277, 1356, 1188, 1116};
  static constexpr int kAllpass[4] = {556, 441, 341, 225};
  struct Line {
    std::vector<float> b;
    std::size_t p = 0;
    double store = 0;
  };
  std::array<Line, 8> combs;
  std::array<Line, 4> aps;
  for (int i = 0; i < 8; ++i) combs[i].b.assign(std::size_t(kComb[i] * 1.4), 0.0f);
  for (int i = 0; i < 4; ++i) aps[i].b.assign(std::size_t(kAllpass[i]), 0.0f);
  const double fb = 0.88, damp = 0.35;
  std::vector<float> out(kTotal);
  Svf pre;
  pre.Set(5000, 0.7);
  for (int pass = 0; pass < 2; ++pass)
    for (std::size_t i = 0; i < kTotal; ++i) {
      double x = pre.Run(in[i]) * 0.02;
      double acc = 0;
      for (auto& c : combs) {
        double y = c.b[c.p];
        c.store = y * (1 - damp) + c.store * damp;
        c.b[c.p] = float(x + c.store * fb);
        if (++c.p == c.b.size()) c.p = 0;
        acc += y;
      }
      for (auto& a : aps) {
        double y = a.b[a.p];
        a.b[a.p] = float(acc + y * 0.5);
        if (++a.p == a.b.size()) a.p = 0;
        acc = y - acc;
      }
      out[i] = float(acc);
    }
  return out;
}

double Db(double x) { return 20.0 * std::log10(std::max(x, 1e-12)); }

std::vector<float> Master(Out& o) {
  auto echo = Delay(o.delaySend.s);
  for (std::size_t i = 0; i < kTotal; ++i) o.reverbSend.s[i] += 0.35f * echo[i];
  auto verb = Reverb(o.reverbSend.s);

  std::vector<float> mix(kTotal);
  for (std::size_t i = 0; i < kTotal; ++i) mix[i] = o.dry.s[i] + 0.55f * echo[i] + 1.0f * verb[i];

  // DC/sub-rumble blocker, cycled so its state is continuous across the seam.
  {
    double x1 = 0, y1 = 0;
    const double r = std::exp(-2 * kPi * 22.0 / kRate);
    std::vector<float> hp(kTotal);
    for (int pass = 0; pass < 2; ++pass)
      for (std::size_t i = 0; i < kTotal; ++i) {
        double y = mix[i] - x1 + r * y1;
        x1 = mix[i];
        y1 = y;
        hp[i] = float(y);
      }
    mix.swap(hp);
  }

  // The encoder drops everything above ~16 kHz anyway; doing it here first
  // keeps the limiter's peaks where the decoded stream will have them.
  {
    Svf lp1, lp2;
    lp1.Set(15000.0, 0.5412);
    lp2.Set(15000.0, 1.3066);
    for (int pass = 0; pass < 2; ++pass)
      for (std::size_t i = 0; i < kTotal; ++i) {
        double y = lp2.Run(lp1.Run(mix[i]));
        if (pass == 1) mix[i] = float(y);
      }
  }

  // Level to a steady loudness, then a soft knee keeps every peak under the
  // ceiling so the decoded MP3 never clips.
  double sum = 0;
  for (float v : mix) sum += double(v) * v;
  double rms = std::sqrt(sum / kTotal);
  const double targetRms = std::pow(10.0, -15.5 / 20.0);
  const double gain = targetRms / rms;
  const double ceiling = std::pow(10.0, -3.0 / 20.0);
  const double knee = 0.55;
  std::size_t shaped = 0;
  for (float& v : mix) {
    double x = v * gain;
    double a = std::fabs(x);
    shaped += a > knee;
    if (a > knee) a = knee + (ceiling - knee) * std::tanh((a - knee) / (ceiling - knee));
    v = float(std::copysign(a, x));
  }
  std::printf("soft knee touched %.4f%% of samples\n", 100.0 * double(shaped) / kTotal);
  return mix;
}

void Report(const std::vector<float>& pcm) {
  double peak = 0, sum = 0;
  for (float v : pcm) {
    peak = std::max(peak, double(std::fabs(v)));
    sum += double(v) * v;
  }
  std::printf("samples %zu (%.3f s), peak %.2f dBFS, rms %.2f dBFS\n", pcm.size(), double(pcm.size()) / kRate, Db(peak),
              Db(std::sqrt(sum / pcm.size())));
  // Longest run of 10 ms windows quieter than -50 dBFS, wrapping around the loop.
  const std::size_t w = kRate / 100, nw = pcm.size() / w;
  std::vector<bool> quiet(nw);
  for (std::size_t k = 0; k < nw; ++k) {
    double s = 0;
    for (std::size_t i = 0; i < w; ++i) s += double(pcm[k * w + i]) * pcm[k * w + i];
    quiet[k] = Db(std::sqrt(s / w)) < -50.0;
  }
  std::size_t run = 0, best = 0;
  for (std::size_t k = 0; k < 2 * nw; ++k) {
    run = quiet[k % nw] ? run + 1 : 0;
    best = std::max(best, std::min(run, nw));
  }
  std::printf("longest stretch below -50 dBFS: %.2f s\n", best * 0.01);
  const struct {
    const char* name;
    int from, to;
  } kSections[] = {{"intro", 0, 8},     {"build", 8, 24},      {"theme A", 24, 40},  {"interlude", 40, 48},
                   {"theme B", 48, 64}, {"breakdown", 64, 80}, {"reprise", 80, 112}, {"outro", 112, 128}};
  for (auto& s : kSections) {
    double acc = 0;
    for (std::size_t i = std::size_t(s.from) * kSamplesPerBar; i < std::size_t(s.to) * kSamplesPerBar; ++i)
      acc += double(pcm[i]) * pcm[i];
    double t0 = double(s.from) * kSamplesPerBar / kRate, t1 = double(s.to) * kSamplesPerBar / kRate;
    std::printf("  %-10s bars %3d-%3d  %d:%05.2f-%d:%05.2f  rms %.1f dBFS\n", s.name, s.from + 1, s.to, int(t0) / 60,
                std::fmod(t0, 60.0), int(t1) / 60, std::fmod(t1, 60.0),
                Db(std::sqrt(acc / (double(s.to - s.from) * kSamplesPerBar))));
  }
}

void WriteWav(const std::string& path, const std::vector<float>& pcm) {
  std::ofstream f(path, std::ios::binary);
  if (!f) throw std::runtime_error("cannot write " + path);
  auto u32 = [&](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  const auto bytes = std::uint32_t(pcm.size() * 2);
  f.write("RIFF", 4);
  u32(36 + bytes);
  f.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(kRate);
  u32(kRate * 2);
  u16(2);
  u16(16);
  f.write("data", 4);
  u32(bytes);
  std::vector<std::int16_t> s(pcm.size());
  for (std::size_t i = 0; i < pcm.size(); ++i)
    s[i] = std::int16_t(std::lrint(std::clamp(pcm[i], -1.0f, 1.0f) * 32767.0f));
  f.write(reinterpret_cast<const char*>(s.data()), std::streamsize(bytes));
}

// Bare CBR stream: no ID3 tags and no Xing/Info frame, so every frame the
// game's decoder sees is audio and the frame count stays exact.
void WriteMp3(const std::string& path, const std::vector<float>& pcm) {
  lame_t gf = lame_init();
  if (!gf) throw std::runtime_error("lame_init failed");
  lame_set_num_channels(gf, 1);
  lame_set_in_samplerate(gf, kRate);
  lame_set_out_samplerate(gf, kRate);
  lame_set_mode(gf, MONO);
  lame_set_VBR(gf, vbr_off);
  lame_set_brate(gf, 128);
  lame_set_quality(gf, 2);
  lame_set_bWriteVbrTag(gf, 0);
  lame_set_write_id3tag_automatic(gf, 0);
  if (lame_init_params(gf) < 0) throw std::runtime_error("lame_init_params failed");

  std::vector<unsigned char> mp3;
  std::vector<unsigned char> buf(1 << 20);
  const std::size_t chunk = 1152 * 64;
  for (std::size_t i = 0; i < pcm.size(); i += chunk) {
    int n = int(std::min(chunk, pcm.size() - i));
    int r = lame_encode_buffer_ieee_float(gf, pcm.data() + i, pcm.data() + i, n, buf.data(), int(buf.size()));
    if (r < 0) throw std::runtime_error("lame encode failed");
    mp3.insert(mp3.end(), buf.begin(), buf.begin() + r);
  }
  int r = lame_encode_flush(gf, buf.data(), int(buf.size()));
  if (r < 0) throw std::runtime_error("lame flush failed");
  mp3.insert(mp3.end(), buf.begin(), buf.begin() + r);
  lame_close(gf);

  std::ofstream f(path, std::ios::binary);
  if (!f) throw std::runtime_error("cannot write " + path);
  f.write(reinterpret_cast<const char*>(mp3.data()), std::streamsize(mp3.size()));
  std::printf("wrote %s: %zu bytes\n", path.c_str(), mp3.size());
}

void Usage(std::FILE* to) {
  std::fprintf(to,
               "usage: musicgen [OUT.mp3] [--wav OUT.wav]\n"
               "Renders Corvane's looping music track (mono, 44.1 kHz) and encodes it as a\n"
               "bare 128 kbit/s CBR MPEG-1 Layer III stream. --wav also writes the PCM.\n");
}

}  // namespace

int main(int argc, char** argv) {
  std::string mp3Path, wavPath;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    if (a == "--help" || a == "-h") {
      Usage(stdout);
      return 0;
    }
    if (a == "--wav" && i + 1 < argc) {
      wavPath = argv[++i];
    } else if (!a.empty() && a[0] != '-' && mp3Path.empty()) {
      mp3Path = std::string(a);
    } else {
      Usage(stderr);
      return 2;
    }
  }
  if (mp3Path.empty() && wavPath.empty()) {
    Usage(stderr);
    return 2;
  }
  try {
    Score score = Compose();
    Out out;
    Render(score, out);
    std::vector<float> pcm = Master(out);
    Report(pcm);
    if (!wavPath.empty()) WriteWav(wavPath, pcm);
    if (!mp3Path.empty()) WriteMp3(mp3Path, pcm);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "musicgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
