#pragma once
// The base of the creating collections: a template view, the root its copies go under, and the
// container that injects them.
#include <stdexcept>
#include <string>

#include "di/container.hpp"
#include "di/inject.hpp"
#include "engine/core/field_reader.hpp"
#include "engine/core/object.hpp"
#include "simple_ui/abstracts/ui_view.hpp"
#include "simple_ui/collections/ui_collection_interfaces.hpp"

namespace simple_ui::collections {

namespace detail {
// A copy of a live template object, or an instance of a template file, under `parent`; the
// container (if any) injects its components before they wake.
engine::Object* InstantiateView(di::Container* container, const engine::Object* templateObject,
                                const std::string& templatePath, engine::Transform* parent);
[[noreturn]] void MissingView(engine::Object* made, const std::string& view);
}  // namespace detail

template <class TView>
class UiCollectionBase : public engine::Component, public di::IInjectable {
  static_assert(std::is_base_of_v<abstracts::IUiView, TView> && std::is_base_of_v<engine::Component, TView>,
                "collection views are UI view components");

 public:
  engine::WeakRef<TView> templateView;  // a live template (kept inactive), or
  std::string templatePath;             // a template file
  engine::Transform* collectionRoot = nullptr;  // none: this object
  di::Container* Container = nullptr;

  TView* templateRead = nullptr;  // as read from a file; bound weakly on wake

  void injectFields(di::FieldInjector& in) override { in(Container); }
  void awake() override {
    if (templateRead) templateView = templateRead;
    templateRead = nullptr;
  }
  // A copy of the collection's object points at the copies of its template, root and views.
  void onCloned(const engine::CloneMap& map) override {
    templateView = map.map(templateView.get());
    collectionRoot = map.map(collectionRoot);
    RemapViews(map);
  }

  virtual int Count() const = 0;
  virtual void Clear() = 0;

  // Fields of every creating collection: "template" (a component reference), "templatePath",
  // "collectionRoot" (an object reference).
  static void ReadFields(UiCollectionBase& c, const engine::FieldReader& r) {
    r.readComponent("template", c.templateRead);
    r("templatePath", c.templatePath);
    r.readTransform("collectionRoot", c.collectionRoot);
  }

 protected:
  virtual void RemapViews(const engine::CloneMap& map) = 0;
  engine::Transform* Root() const { return collectionRoot ? collectionRoot : &transform(); }

  TView* NewView() {
    const TView* tpl = templateView.get();
    if (!tpl && templatePath.empty())
      throw std::logic_error("[UiCollection] '" + object().name() + "' has no template view");
    engine::Object* made =
        detail::InstantiateView(Container, tpl ? &tpl->object() : nullptr, templatePath, Root());
    TView* view = made->getComponent<TView>();
    if (!view) view = made->getComponentInChildren<TView>(true);
    if (!view) detail::MissingView(made, di::typeName<TView>());
    return view;
  }

  // Re-parents the new view under the root (keeping its local placement) and shows it.
  virtual void OnCreated(TView* view) {
    view->SetParent(Root());
    view->Show();
  }
};

}  // namespace simple_ui::collections
