// Small helpers for driving the game through the simulator in tests.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "sim/simulator.h"

namespace corvane::testing {

inline SimOptions Gaps(std::vector<std::int32_t> gaps) {
  SimOptions o;
  o.gaps = std::move(gaps);
  return o;
}

inline SimOptions Seed(std::uint64_t seed) {
  SimOptions o;
  o.seed = seed;
  o.seeded = true;
  return o;
}

// A simulator whose trace, if any, goes to a string.
struct Sim {
  explicit Sim(const SimOptions& o = Gaps({225})) : sim(o, out) {}
  Simulator* operator->() { return &sim; }
  Scene& scene() { return sim.game().scene; }
  GameState& state() { return sim.game().state; }
  std::ostringstream out;
  Simulator sim;
};

}  // namespace corvane::testing
