/*
 * Keeps one process-wide flag, so that Initialize logs its message once until ResetForTests clears
 * the flag; IsInitialized reads the same flag.
 */
#include "services/analytics/social_sdk.hpp"

#include "engine/core/log.hpp"

namespace services::analytics {
namespace {
bool& initialized() {
  static bool on = false;
  return on;
}
}  // namespace

void SocialSdk::Initialize() {
  if (initialized()) return;
  initialized() = true;
  engine::log::info("[SocialSdk] Initialised; there is no social network on this platform, nothing to do");
}
bool SocialSdk::IsInitialized() { return initialized(); }
void SocialSdk::ResetForTests() { initialized() = false; }

}  // namespace services::analytics
