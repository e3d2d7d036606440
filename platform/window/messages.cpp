#include "platform/window/messages.h"

#include <SDL.h>

#include <map>
#include <string>

#include "platform/os/notes.h"

namespace corvane {

namespace {
std::map<std::uint32_t, MessageHandler>& Handlers() {
  static std::map<std::uint32_t, MessageHandler> handlers;  // loop thread only
  return handlers;
}
}  // namespace

std::uint32_t RegisterMessage(MessageHandler handler) {
  const Uint32 type = SDL_RegisterEvents(1);
  if (type == static_cast<Uint32>(-1)) return 0;
  Handlers()[type] = std::move(handler);
  return type;
}

void UnregisterMessage(std::uint32_t type) { Handlers().erase(type); }

void PostMessage(std::uint32_t type, std::uint32_t value) {
  if (type == 0) return;
  SDL_Event e{};
  e.type = type;
  e.user.code = static_cast<Sint32>(value);
  // A full queue or an event filter loses the message: say so, once.
  if (SDL_PushEvent(&e) != 1) NoteOnce(std::string("a message to the game's loop was lost: ") + SDL_GetError());
}

bool IsOwnMessage(const SDL_Event& e) { return Handlers().contains(e.type); }

bool DeliverMessage(const SDL_Event& e) {
  auto it = Handlers().find(e.type);
  if (it == Handlers().end()) return false;
  const MessageHandler handler = it->second;  // the handler may unregister itself
  handler(static_cast<std::uint32_t>(e.user.code));
  return true;
}

}  // namespace corvane
