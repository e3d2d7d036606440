#include "game/hidden_message.h"

#include <charconv>

#include "game/tuning.h"
#include "message/scramble.h"
#include "scene/scene.h"

namespace corvane {

namespace {
void ScrambleCaption(TextLabel& label, const std::string& key) {
  label.SetCaption(Scramble(label.Caption(), key));
}
}  // namespace

void MessageTickStep(TextLabel& Label2, const GameState& state) {
  if (state.MessageRevealed) return;
  ScrambleCaption(Label2, Decimal(state.TickNo) + Decimal(Mul32(state.TickNo, state.TickNo)));
}

void MessageTrailStep(TextLabel& Label2, GameState& state) {
  // Grows even after the reveal. Written in place: Decimal's digits, no string made.
  char digits[16];
  state.TickTrail.append(digits, std::to_chars(digits, digits + sizeof digits, state.TickNo).ptr);
  if (state.MessageRevealed) return;
  ScrambleCaption(Label2, state.TickTrail);
}

void MessagePassStep(TextLabel& Label2, GameState& state) {
  if (state.MessageRevealed) return;
  if (state.Score == tuning.RevealScore) state.MessageRevealed = true;
  ScrambleCaption(Label2, Decimal(state.Score));  // the 42nd pass still takes its step
}

void MessageRevealStep(TextLabel& Label2, const GameState& state) {
  if (state.Score > tuning.RevealScore - 1) Label2.Visible = true;
}

void MessageRoundStart(TextLabel& Label2, const GameState& state) {
  if (!state.MessageRevealed) Label2.SetCaption(ScrambledStartText());
}

}  // namespace corvane
