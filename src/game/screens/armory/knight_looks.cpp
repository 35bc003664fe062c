/*
 * Checks on each update whether the level has a knight with a view and tints that view's shield
 * and sword from the worn looks. Polling continues after the first success, so a different view
 * appearing later is dressed too.
 */
#include "game/screens/armory/knight_looks.hpp"

#include "ecs/game/components/components.hpp"
#include "ecs/utils/ecs_extensions.hpp"
#include "engine/core/object.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/scene/mesh_renderer.hpp"
#include "game/combat/player/player_view.hpp"
#include "reactive/timers.hpp"

namespace runtime::game::armory {

void TintPart(engine::Transform* part, const char* child, const engine::Color& tint) {
  if (!part) return;
  engine::Transform* mesh = part->find(child);
  if (!mesh) return;
  if (auto* renderer = mesh->object().getComponent<engine::render::MeshRenderer>()) renderer->color = tint;
}

void KnightLooks::initialize() {
  // The callback holds a plain this, so the subscription must end before the object does; the
  // destructor disposes it.
  _poll = rx::everyUpdate().subscribe([this](int64_t) { Apply(); });
}

void KnightLooks::Apply() {
  entities::Entity knight = ecs::utils::EcsExtensions::GetEntity<ecs::game::components::PlayerComponent>(*_world);
  if (!knight.isAlive() || !knight.has<ecs::game::components::LinkComponent>()) return;
  auto* view = knight.get<ecs::game::components::LinkComponent>().Get<ecs::views::PlayerView>();
  if (!view || view == _dressed) return;
  // Kept only for comparison by address. A look changed while this view stays is not applied to
  // it.
  _dressed = view;
  TintPart(view->Shield(), SHIELD_MESH, _armory->Worn(EArmoryPart::Shield).Tint);
  TintPart(view->Sword(), SWORD_MESH, _armory->Worn(EArmoryPart::Sword).Tint);
}

}  // namespace runtime::game::armory
