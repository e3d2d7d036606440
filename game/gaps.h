// Gap sources: the game's random draws, and a fixed list for reproducible runs.
#pragma once

#include <cstdint>
#include <vector>

#include "game/game.h"

namespace corvane {

// One generator seeded once; each draw is uniform over the 350 gap tops.
class RandomGaps : public GapSource {
 public:
  RandomGaps();  // seeded from the system's entropy
  explicit RandomGaps(std::uint64_t seed) : seed_(seed), state_(seed) {}
  std::int32_t DrawGap() override;
  // The seed alone gives every gap again: a recording keeps it.
  std::uint64_t Seed() const { return seed_; }

 private:
  std::uint64_t Next();
  std::uint64_t seed_;
  std::uint64_t state_;
};

// Takes the gap tops of a list in turn, starting again at its end.
class ListGaps : public GapSource {
 public:
  explicit ListGaps(std::vector<std::int32_t> gaps) : gaps_(std::move(gaps)) {}
  std::int32_t DrawGap() override;

 private:
  std::vector<std::int32_t> gaps_;
  std::size_t next_ = 0;
};

}  // namespace corvane
