#pragma once
// Instances of templates and copies of live objects.
#include <memory>

#include "engine/core/assets.hpp"
#include "engine/core/object.hpp"

namespace engine {

// Builds the template under `parent` (or as a root of the active scene), runs the before-awake hooks
// (injection), then wakes it if active. Raises LoadError for a bad template; nothing stays behind.
Object* instantiate(const TemplateAsset& tpl, Transform* parent = nullptr, bool worldPositionStays = false);
Object* instantiate(const TemplateAsset& tpl, const Vec3& position, const Quat& rotation, Transform* parent = nullptr);
Object* instantiate(std::string_view templatePath, Transform* parent = nullptr);
// Copies a live object with its subtree and components.
Object* instantiate(const Object& original, Transform* parent = nullptr, bool worldPositionStays = false);
Object* instantiate(const Object& original, const Vec3& position, const Quat& rotation, Transform* parent = nullptr);

}  // namespace engine
