#include "game/hidden_message.h"

#include <charconv>

#include "game/tuning.h"
#include "message/scramble.h"
#include "scene/scene.h"

namespace corvane {

namespace {
void ScrambleCaption(TextLabel& label, const std::string& key) { label.SetCaption(Scramble(label.Caption(), key)); }
}  // namespace

void MessageTickStep(TextLabel& messageLabel, const GameState& state) {
  if (state.MessageRevealed) return;
  // On tick 12 the key is "12" followed by "144".
  ScrambleCaption(messageLabel, Decimal(state.TickNo) + Decimal(Mul32(state.TickNo, state.TickNo)));
}

void MessageTrailStep(TextLabel& messageLabel, GameState& state) {
  // Grows even after the reveal. Written in place: Decimal's digits, no string made.
  char digits[16];
  state.TickTrail.append(digits, std::to_chars(digits, digits + sizeof digits, state.TickNo).ptr);
  if (state.MessageRevealed) return;
  ScrambleCaption(messageLabel, state.TickTrail);
}

void MessagePassStep(TextLabel& messageLabel, GameState& state) {
  if (state.MessageRevealed) return;
  if (state.Score == tuning.RevealScore) state.MessageRevealed = true;
  ScrambleCaption(messageLabel, Decimal(state.Score));  // the 42nd pass still takes its step
}

void MessageRevealStep(TextLabel& messageLabel, const GameState& state) {
  if (state.Score > tuning.RevealScore - 1) messageLabel.Visible = true;
}

void MessageRoundStart(TextLabel& messageLabel, const GameState& state) {
  if (!state.MessageRevealed) messageLabel.SetCaption(ScrambledStartText());
}

}  // namespace corvane
