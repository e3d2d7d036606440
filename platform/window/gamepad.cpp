#include "platform/window/gamepad.h"

#include <SDL.h>

#include <array>
#include <iostream>
#include <utility>

#include "keys/key_codes.h"
#include "platform/os/notes.h"

namespace corvane {

namespace {

// Controller button -> virtual key code. The face buttons, shoulders and Start
// are the space bar; the rest keep the codes the desktop gives gamepad buttons.
constexpr auto kPadTable = std::to_array<std::pair<SDL_GameControllerButton, std::uint16_t>>({
    {SDL_CONTROLLER_BUTTON_A, vk::kSpace},
    {SDL_CONTROLLER_BUTTON_B, vk::kSpace},
    {SDL_CONTROLLER_BUTTON_X, vk::kSpace},
    {SDL_CONTROLLER_BUTTON_Y, vk::kSpace},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, vk::kSpace},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, vk::kSpace},
    {SDL_CONTROLLER_BUTTON_START, vk::kSpace},
    {SDL_CONTROLLER_BUTTON_BACK, vk::kPadView},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, vk::kPadLeftStick},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, vk::kPadRightStick},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, vk::kPadUp},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, vk::kPadDown},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, vk::kPadLeft},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, vk::kPadRight},
});

}  // namespace

std::uint16_t PadButtonKey(int button) {
  for (const auto& [b, key] : kPadTable) {
    if (b == button) return key;
  }
  // Guide, paddles, touchpad: no code of their own. Past every key's code
  // (those end below vk::kUnnamedButton), one per button.
  return static_cast<std::uint16_t>(vk::kUnnamedButton + (button & 0xFF));
}

void Gamepads::CloseController::operator()(SDL_GameController* c) const { SDL_GameControllerClose(c); }

Gamepads::Gamepads(TForm& owner, KeyHandler onKey) : onKey_(std::move(onKey)), start_(owner), poll_(owner) {
  poll_.Interval = kPadPollMs;
  poll_.Redraws = false;
  start_.Interval = 1;
  start_.Redraws = false;
  start_.OnTimer = [this] { Start(); };
  start_.SetEnabled(true);
}

void Gamepads::Start() {
  start_.SetEnabled(false);
  // Controllers already plugged in arrive as "added" events, like new ones.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    ErrorLine() << "no gamepads: " << SDL_GetError() << "\n";
    return;
  }
  started_ = true;
}

Gamepads::~Gamepads() {
  open_.clear();
  if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool Gamepads::Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
      // e.cdevice.which is the device index here; events name the instance id.
      if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
        open_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c))].reset(c);
        poll_.SetEnabled(true);
      } else {
        ErrorLine() << "cannot open a gamepad: " << SDL_GetError() << "\n";
      }
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (e.cdevice.which == heldPad_) LetGo();
      open_.erase(e.cdevice.which);
      poll_.SetEnabled(!open_.empty());
      return true;
    case SDL_CONTROLLERBUTTONDOWN: {
      const std::uint16_t key = PadButtonKey(e.cbutton.button);
      if (key == vk::kSpace) {
        // The latest press holds, as with keys.
        heldPad_ = e.cbutton.which;
        heldButton_ = e.cbutton.button;
      }
      onKey_(key, true);
      return true;
    }
    case SDL_CONTROLLERBUTTONUP:
      if (e.cbutton.which == heldPad_ && e.cbutton.button == heldButton_) LetGo();
      return true;
    case SDL_CONTROLLERDEVICEREMAPPED:
    case SDL_CONTROLLERAXISMOTION:
    case SDL_CONTROLLERTOUCHPADDOWN:
    case SDL_CONTROLLERTOUCHPADMOTION:
    case SDL_CONTROLLERTOUCHPADUP:
    case SDL_CONTROLLERSENSORUPDATE:
      return true;  // sticks, triggers, touchpads and sensors steer nothing here
    default:
      return false;
  }
}

void Gamepads::LetGo() {
  heldPad_ = heldButton_ = -1;
  onKey_(vk::kSpace, false);
}

}  // namespace corvane
