#pragma once
// Debug drawing helpers: objects of a context that draw debug GUI or gizmos, called in ascending
// priority during the frame's debug-draw phase by a renderer component. They emit into
// engine::DebugDraw; the renderer shows it when a window exists, headless the phase still runs.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "di/container.hpp"
#include "di/installer.hpp"
#include "engine/core/object.hpp"

namespace di {

class IGuiRenderable {
 public:
  virtual ~IGuiRenderable() = default;
  virtual void guiRender() = 0;
};

class IGizmoRenderable {
 public:
  virtual ~IGizmoRenderable() = default;
  virtual void gizmoRender() = 0;
};

// (type, priority) pairs: a renderable takes the priority of the pairs whose type it is or derives from.
template <class I>
struct RenderPriorities {
  struct Entry {
    std::string typeName;
    std::function<bool(I&)> matches;
    int priority;
  };
  std::vector<Entry> entries;

  template <class T> RenderPriorities& add(int priority) {
    entries.push_back({di::typeName<T>(), [](I& r) { return dynamic_cast<T*>(&r) != nullptr; }, priority});
    return *this;
  }
};

template <class I, void (I::*Render)()>
class RenderableManager {
 public:
  using Inject = di::Inject<All<I>, Opt<RenderPriorities<I>>>;

  // Several different priorities for one renderable are an error.
  RenderableManager(std::vector<std::shared_ptr<I>> renderables, std::shared_ptr<RenderPriorities<I>> priorities) {
    for (auto& r : renderables) {
      int priority = 0;
      const std::string* first = nullptr;
      if (priorities)
        for (auto& e : priorities->entries) {
          if (!e.matches(*r)) continue;
          if (first && e.priority != priority)
            throw std::logic_error("[" + std::string(managerName()) + "] Found multiple priorities for '" +
                                   di::typeName(typeid(*r)) + "' ('" + *first + "' and '" + e.typeName + "')");
          first = &e.typeName;
          priority = e.priority;
        }
      items_.push_back({std::move(r), priority});
    }
    std::stable_sort(items_.begin(), items_.end(), [](auto& a, auto& b) { return a.priority < b.priority; });
  }

  void render() {
    for (auto& item : items_) ((*item.renderable).*Render)();
  }
  size_t size() const { return items_.size(); }

 private:
  static const char* managerName();
  struct Item {
    std::shared_ptr<I> renderable;
    int priority;
  };
  std::vector<Item> items_;
};

using GuiRenderableManager = RenderableManager<IGuiRenderable, &IGuiRenderable::guiRender>;
using GizmoRenderableManager = RenderableManager<IGizmoRenderable, &IGizmoRenderable::gizmoRender>;
template <> inline const char* GuiRenderableManager::managerName() { return "GuiRenderableManager"; }
template <> inline const char* GizmoRenderableManager::managerName() { return "GizmoRenderableManager"; }

// Calls its manager each frame in the debug-draw phase while enabled.
template <class Manager, int Order>
class DebugRenderer : public engine::Component, public IInjectable {
 public:
  void injectFields(FieldInjector& in) override { in(manager_); }
  void onEnable() override;
  void onDisable() override;
  const std::shared_ptr<Manager>& manager() const { return manager_; }

 private:
  std::shared_ptr<Manager> manager_;
  int id_ = 0;
};

using GuiRenderer = DebugRenderer<GuiRenderableManager, 100>;
using GizmoRenderer = DebugRenderer<GizmoRenderableManager, 0>;

// Binds both managers and their renderers (each on a new object, made when the context starts).
class HelpersInstaller : public Installer {
 public:
  void install(Container& c) override;
};

namespace detail {
int addDebugDraw(int order, std::function<void()> f);
void removeDebugDraw(int id);
}  // namespace detail

template <class Manager, int Order>
void DebugRenderer<Manager, Order>::onEnable() {
  if (id_ || !manager_) return;
  std::weak_ptr<Manager> weak = manager_;
  id_ = detail::addDebugDraw(Order, [weak] {
    if (auto m = weak.lock()) m->render();
  });
}

template <class Manager, int Order>
void DebugRenderer<Manager, Order>::onDisable() {
  if (id_) detail::removeDebugDraw(id_);
  id_ = 0;
}

}  // namespace di
