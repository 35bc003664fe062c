/*
 * Plays rumble on the first suitable device, a game controller if possible and otherwise a haptic
 * device. The search is put off until the first vibrate call that is enabled and has a positive
 * length, and its outcome is kept in one shared state until shutdown. Calls are recorded whether
 * or not anything rumbles.
 */
#include "services/vibrator.hpp"

#include <SDL.h>

#include <algorithm>
#include <limits>
#include <string>

#include "engine/core/log.hpp"

namespace services {
namespace {

struct VibratorState {
  bool deviceEnabled = false;
  bool lookedUp = false;
  bool subsystems = false;
  SDL_GameController* controller = nullptr;
  SDL_Haptic* haptic = nullptr;
  std::vector<int64_t> calls;
};

VibratorState& state() {
  static VibratorState s;
  return s;
}

// About three quarters of SDL's 16-bit range (49152 of 65535), in line with the 0.75 used for
// haptic devices.
constexpr Uint16 kStrength = 0xC000;

void lookUp(VibratorState& s) {
  // Set before anything can fail, so an unsuccessful search is not repeated on each call; a pad
  // plugged in later is found only after shutdown.
  s.lookedUp = true;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC) != 0) {
    engine::log::info(std::string("[Vibrator] No controller support, vibration has no effect: ") + SDL_GetError());
    return;
  }
  s.subsystems = true;
  for (int i = 0; i < SDL_NumJoysticks() && !s.controller; ++i) {
    if (!SDL_IsGameController(i)) continue;
    SDL_GameController* gc = SDL_GameControllerOpen(i);
    if (gc && SDL_GameControllerHasRumble(gc)) {
      s.controller = gc;
      engine::log::info(std::string("[Vibrator] Rumble on ") + (SDL_GameControllerName(gc) ? SDL_GameControllerName(gc) : "gamepad"));
    } else if (gc) {
      SDL_GameControllerClose(gc);
    }
  }
  // Skipped when a controller was found, so at most one of the two devices is open.
  for (int i = 0; i < SDL_NumHaptics() && !s.controller && !s.haptic; ++i) {
    SDL_Haptic* h = SDL_HapticOpen(i);
    if (h && SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) {
      s.haptic = h;
      engine::log::info(std::string("[Vibrator] Rumble on haptic device ") + (SDL_HapticName(i) ? SDL_HapticName(i) : ""));
    } else if (h) {
      SDL_HapticClose(h);
    }
  }
  if (!s.controller && !s.haptic) engine::log::info("[Vibrator] No gamepad with rumble; vibration has no effect");
}

}  // namespace

void Vibrator::enableDevice(bool on) { state().deviceEnabled = on; }

bool Vibrator::deviceEnabled() { return state().deviceEnabled; }

void Vibrator::vibrate(int64_t milliseconds) {
  auto& s = state();
  // Recorded before the checks, so calls() also lists zero, negative and disabled requests.
  s.calls.push_back(milliseconds);
  if (!s.deviceEnabled || milliseconds <= 0) return;
  if (!s.lookedUp) lookUp(s);
  // Clamped rather than wrapped: 5000000000 becomes 4294967295.
  auto ms = static_cast<Uint32>(std::min<int64_t>(milliseconds, std::numeric_limits<Uint32>::max()));
  if (s.controller)
    SDL_GameControllerRumble(s.controller, kStrength, kStrength, ms);
  else if (s.haptic)
    SDL_HapticRumblePlay(s.haptic, 0.75f, ms);
}

// Stays false until vibrate has made the search.
bool Vibrator::hasRumble() { return state().controller || state().haptic; }

const std::vector<int64_t>& Vibrator::calls() { return state().calls; }

void Vibrator::clearCalls() { state().calls.clear(); }

// Devices are closed before their subsystems quit. The enabled flag and the recorded calls
// survive, and the next effective vibrate searches again.
void Vibrator::shutdown() {
  auto& s = state();
  if (s.controller) SDL_GameControllerClose(s.controller);
  if (s.haptic) SDL_HapticClose(s.haptic);
  if (s.subsystems) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC);
  s.controller = nullptr;
  s.haptic = nullptr;
  s.subsystems = false;
  s.lookedUp = false;
}

}  // namespace services
