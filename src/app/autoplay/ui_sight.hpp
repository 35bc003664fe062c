#pragma once
// What the bot sees of a scene's screens: the open window of the scene's local layer (through the
// window framework's element look-up), where a named button of it lies on the screen and whether a
// press there would reach it, and a place to press where no control lies.
#include <memory>
#include <optional>
#include <string>

#include "engine/core/math.hpp"

namespace di {
class SignalBus;
}
namespace simple_ui {
class UiMapperManager;
}
namespace simple_ui::abstracts {
class IUiElement;
}

namespace app::autoplay {

class UiSight {
 public:
  // Watches the window openings of the scene whose bus this is (its local layer) from now on.
  explicit UiSight(std::shared_ptr<di::SignalBus> sceneBus);
  // Sees through the scene's own element mapper, which has watched since the scene started.
  explicit UiSight(std::shared_ptr<simple_ui::UiMapperManager> sceneMapper);
  ~UiSight();
  UiSight(const UiSight&) = delete;
  UiSight& operator=(const UiSight&) = delete;

  // The active window's name; empty before one opened.
  std::string ActiveWindow() const;
  // The centre of the active window's element on the screen, when the ray cast there finds it
  // (or something inside it) in front: a press there reaches it.
  std::optional<engine::Vec2> ButtonCentre(const std::string& window, const std::string& element) const;
  // The text of the label named `label` in the view that holds the element; none when there is none.
  std::optional<std::string> LabelBeside(const std::string& window, const std::string& element,
                                         const std::string& label) const;
  // A screen point where a press reaches something that hears a finger and is no control (the
  // touchpad); none when no spot tried is such.
  std::optional<engine::Vec2> FreeSpot() const;

 private:
  simple_ui::abstracts::IUiElement* Element(const std::string& window, const std::string& element) const;
  std::shared_ptr<simple_ui::UiMapperManager> _mapper;
  bool _ownMapper = false;
};

}  // namespace app::autoplay
