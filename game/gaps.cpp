#include "game/gaps.h"

#include <random>

#include "game/tuning.h"

namespace corvane {

namespace {
std::uint64_t EntropySeed() {
  std::random_device entropy;
  return (std::uint64_t{entropy()} << 32) ^ entropy();
}
}  // namespace

RandomGaps::RandomGaps() : RandomGaps(EntropySeed()) {}

// splitmix64: small, fast, and every seed gives a good stream.
std::uint64_t RandomGaps::Next() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::int32_t RandomGaps::DrawGap() {
  // 64 random bits onto 0..349: the remainder's bias is below 2^-55.
  const auto pick = static_cast<std::int32_t>(Next() % static_cast<std::uint64_t>(tuning.GapChoices));
  return tuning.GapMin + pick;
}

std::int32_t ListGaps::DrawGap() {
  const std::int32_t g = gaps_[next_];
  next_ = (next_ + 1) % gaps_.size();
  return g;
}

}  // namespace corvane
