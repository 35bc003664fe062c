/*
 * Gathers the registration of screens, context installers, analytics and audio into one call, to
 * be made before any scene or context data that names these types is read.
 */
#include "app/scene_loading/scene_flow_installer.hpp"

#include "app/analytics/product_analytics_installer.hpp"
#include "app/installers/game_installers.hpp"
#include "app/installers/menu_installers.hpp"
#include "app/installers/project_installers.hpp"
#include "engine/audio/audio_types.hpp"
#include "game/screens/register_screen_types.hpp"
#include "orb_utils/audio/audio_installer.hpp"
#include "simple_ui/register.hpp"

namespace game::scene_loading {

void registerSceneFlowTypes() {
  // There is no guard here, so each function called has to handle repeats itself, as
  // registerMenuContextTypes does.
  simple_ui::registerSimpleUiTypes();
  runtime::game::ui::registerScreenTypes();
  runtime::installers::registerGameContextTypes();
  runtime::installers::registerMenuContextTypes();
  runtime::installers::registerProjectContextTypes();
  runtime::services::analytics::registerAnalyticsTypes();
  engine::audio::registerAudioTypes();  // the audio installer's sources template
  orb_utils::orb_audio::registerAudioInstaller();
}

}  // namespace game::scene_loading
