/*
 * Answers questions about the screen from two sources: the window mapper tells which window is
 * active and finds its elements, and raycasts through the event system tell what a press at a
 * point would hit. ButtonCentre needs both, LabelBeside only the mapper and FreeSpot only the
 * raycasts, so FreeSpot still works in a scene without a mapper, where the window queries come
 * back empty.
 */
#include "app/autoplay/ui_sight.hpp"

#include <stdexcept>
#include <vector>

#include "di/signal_bus.hpp"
#include "engine/core/screen.hpp"
#include "engine/core/transform.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/selectable.hpp"
#include "simple_ui/abstracts/ui_view.hpp"
#include "simple_ui/signals/window_signals.hpp"
#include "simple_ui/ui_mapper.hpp"

namespace app::autoplay {

namespace {
// Where a thumb rests first: low in the middle, then the middle, then the lower corners.
constexpr float SPOTS[][2] = {{0.5f, 0.75f}, {0.5f, 0.5f}, {0.25f, 0.8f}, {0.75f, 0.8f}, {0.5f, 0.9f}};

// Empty both when no event system is current and when the ray meets nothing; the callers treat the
// two alike.
std::vector<engine::ui::RaycastResult> HitsAt(engine::Vec2 screen) {
  std::vector<engine::ui::RaycastResult> hits;
  engine::ui::EventSystem* events = engine::ui::EventSystem::current();
  if (!events) return hits;
  engine::ui::PointerEventData data;
  data.eventSystem = events;
  data.position = screen;
  events->raycastAll(data, hits);
  return hits;
}

// Climbs from the hit towards the root, so a press on a button's label or icon counts as a press
// on the button.
bool Inside(const engine::Object& hit, const engine::Object& target) {
  for (const engine::Transform* t = &hit.transform(); t; t = t->parent())
    if (&t->object() == &target) return true;
  return false;
}
}  // namespace

UiSight::UiSight(std::shared_ptr<di::SignalBus> sceneBus) {
  // A scene without a local window layer has no windows to see.
  if (!sceneBus || !sceneBus->isDeclared<simple_ui::signals::SignalActiveWindow>(simple_ui::EWindowLayer::Local)) return;
  _mapper = std::make_shared<simple_ui::UiMapperManager>(std::move(sceneBus), simple_ui::EWindowLayer::Local);
  _mapper->initialize();
  _ownMapper = true;
}

// _ownMapper stays false here, so the destructor leaves the scene's mapper undisposed.
UiSight::UiSight(std::shared_ptr<simple_ui::UiMapperManager> sceneMapper) : _mapper(std::move(sceneMapper)) {}

UiSight::~UiSight() {
  if (_mapper && _ownMapper) _mapper->dispose();
}

std::string UiSight::ActiveWindow() const {
  const simple_ui::WindowData* data = _mapper ? _mapper->GetWindowData() : nullptr;
  return data ? data->Name() : std::string();
}

simple_ui::abstracts::IUiElement* UiSight::Element(const std::string& window, const std::string& element) const {
  const simple_ui::WindowData* data = _mapper ? _mapper->GetWindowData() : nullptr;
  if (!data || data->Name() != window) return nullptr;
  try {
    return data->GetElement(element).Get();
  } catch (const std::out_of_range&) {
  }
  // A pop-up's view comes alive after its window opened, with no elements mapped then: map again.
  _mapper->Refresh();
  // Asked for again after the refresh rather than relying on the pointer taken before it.
  data = _mapper->GetWindowData();
  try {
    return data ? data->GetElement(element).Get() : nullptr;
  } catch (const std::out_of_range&) {
    return nullptr;  // the window has no such element (yet)
  }
}

std::optional<engine::Vec2> UiSight::ButtonCentre(const std::string& window, const std::string& element) const {
  auto* found = dynamic_cast<engine::Component*>(Element(window, element));
  if (!found || !found->object().activeInHierarchy()) return std::nullopt;
  engine::ui::RectTransform* rect = engine::ui::rectOf(found->object());
  if (!rect) return std::nullopt;
  const auto corners = rect->worldCorners();
  // The mean of two opposite corners is the centre wherever the pivot lies: (0, 0) and (200, 100)
  // give (100, 50).
  const engine::Vec3 centre = (corners[0] + corners[2]) * 0.5f;
  const engine::Vec2 screen = engine::ui::worldToScreen(centre);
  const auto hits = HitsAt(screen);
  // Only the front hit counts: with a pop-up lying over the button the answer is none, although
  // the button is active.
  if (hits.empty() || !hits.front().object || !Inside(*hits.front().object, found->object())) return std::nullopt;
  return screen;
}

std::optional<std::string> UiSight::LabelBeside(const std::string& window, const std::string& element,
                                                const std::string& label) const {
  auto* found = dynamic_cast<engine::Component*>(Element(window, element));
  if (!found) return std::nullopt;
  auto* view = found->object().getComponentInParent<simple_ui::abstracts::UiView>(true);
  if (!view) return std::nullopt;
  std::optional<std::string> text;
  view->object().walk(
      [&](engine::Object& o) {
        // The walk goes on after a match, so this test keeps the first text found. An object with
        // the right name but no Text component is passed over.
        if (text || o.name() != label) return;
        if (auto* t = o.getComponent<engine::ui::Text>()) text = t->text();
      },
      true);
  return text;
}

std::optional<engine::Vec2> UiSight::FreeSpot() const {
  const float w = static_cast<float>(engine::Screen::width()), h = static_cast<float>(engine::Screen::height());
  for (const auto& spot : SPOTS) {
    // The spots are fractions of the screen: on 1080 by 1920 the first one is (540, 1440).
    const engine::Vec2 at(spot[0] * w, spot[1] * h);
    const auto hits = HitsAt(at);
    if (hits.empty() || !hits.front().object) continue;  // nothing there to press on
    // What takes the press there: it must be something that hears a finger, and no control.
    engine::Object* taker = engine::ui::events::handlerInParents<engine::ui::IPointerDownHandler>(hits.front().object);
    // Both ends are checked, because the object hit may belong to a control while the handler that
    // takes the press sits higher up and is none.
    if (taker && !taker->getComponent<engine::ui::Selectable>() &&
        !hits.front().object->getComponentInParent<engine::ui::Selectable>(true))
      return at;
  }
  return std::nullopt;
}

}  // namespace app::autoplay
