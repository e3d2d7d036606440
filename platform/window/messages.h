// Messages of our own on the loop's queue: posted from any thread, handled on
// the loop's thread by the handler registered for them.
#pragma once

#include <cstdint>
#include <functional>

union SDL_Event;

namespace corvane {

using MessageHandler = std::function<void(std::uint32_t value)>;

// A new message type; 0 if SDL has none left.
std::uint32_t RegisterMessage(MessageHandler handler);
void UnregisterMessage(std::uint32_t type);
// Safe from any thread.
void PostMessage(std::uint32_t type, std::uint32_t value);
// Whether the event is one of ours with a handler registered.
bool IsOwnMessage(const SDL_Event& e);
// Runs the handler if the event is one of ours; true if it was. The loop's
// dispatch (TForm::Dispatch) calls it for every message it takes.
bool DeliverMessage(const SDL_Event& e);

}  // namespace corvane
