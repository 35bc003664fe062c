/*
 * Tells the component registry about the UI types: a name for each, a reader that fills its fields
 * from a file where it has any, and named operations for some of them. Plain fields are read in
 * place. Values behind a setter go through a local that starts with the present value, so a key
 * that leaves the local alone changes nothing. References to objects and components land in raw
 * "Read" fields; selectables and scroll views turn theirs into weak references when they wake.
 */
#include "engine/ui/register.hpp"

#include "engine/core/registry.hpp"
#include "engine/ui/ui.hpp"

namespace engine::ui {
namespace {

// The raycast flag sits behind a setter, so it is read into a local first. Image and Text leave
// both of these keys out of their own readers.
void readGraphic(Graphic& g, const FieldReader& r) {
  r("color", g.color);
  bool target = g.raycastTarget();
  r("raycastTarget", target);
  g.setRaycastTarget(target);
}

void readColors(ColorBlock& c, const FieldReader& r) {
  // Without a "colors" block the whole colour set stays as the component has it.
  if (!r.valid()) return;
  r("normal", c.normalColor);
  r("highlighted", c.highlightedColor);
  r("pressed", c.pressedColor);
  r("selected", c.selectedColor);
  r("disabled", c.disabledColor);
  r("colorMultiplier", c.colorMultiplier);
  r("fadeDuration", c.fadeDuration);
}

void readSelectable(Selectable& s, const FieldReader& r) {
  bool interactable = s.interactable();
  r("interactable", interactable);
  // Setting the value it already has returns at once, and a component without an object skips the
  // tint, so this can run during loading.
  s.setInteractable(interactable);
  r("transition", s.transition);
  readColors(s.colors, r.child("colors"));
  r.readComponent("targetGraphic", s.targetGraphicRead);
  if (FieldReader n = r.child("navigation"); n.valid()) {
    n("mode", s.navigation.mode);
    n("wrapAround", s.navigation.wrapAround);
    // The index order up, down, left, right is a contract with Selectable::awake, which pairs the
    // same indices with its slots. Change both together.
    n.readComponent("up", s.explicitRead[0]);
    n.readComponent("down", s.explicitRead[1]);
    n.readComponent("left", s.explicitRead[2]);
    n.readComponent("right", s.explicitRead[3]);
  }
}

}  // namespace

void registerUiTypes() {
  auto& reg = ComponentRegistry::instance();
  // Canvas stands for the whole set: once it is known, a second call leaves before it adds
  // anything twice.
  if (reg.find("Canvas")) return;

  ComponentRegistry::TransformKind rect;
  rect.make = [](Object* o) -> std::unique_ptr<Transform> { return std::make_unique<RectTransform>(o); };
  rect.type = typeid(RectTransform);
  rect.read = [](Transform& t, const FieldReader& r) {
    auto& rt = static_cast<RectTransform&>(t);
    Vec2 amin = rt.anchorMin(), amax = rt.anchorMax(), pivot = rt.pivot(), size = rt.sizeDelta();
    Vec2 pos = rt.anchoredPosition();
    r("anchorMin", amin);
    r("anchorMax", amax);
    r("pivot", pivot);
    r("sizeDelta", size);
    r("anchoredPosition", pos);
    bool stretch = false;
    r("stretch", stretch);
    // Stretch wins over anchorMin and anchorMax from the same file. Under an 800x600 parent, a
    // size delta of (-20, -10) then gives a rect of 780x590.
    if (stretch) {
      // Stretched over the parent: exactly its size unless the file says by how much to differ.
      amin = Vec2(0.f);
      amax = Vec2(1.f);
      if (!r.has("sizeDelta")) size = Vec2(0.f);
    }
    rt.setAnchors(amin, amax);
    rt.setPivot(pivot);
    rt.setSizeDelta(size);
    // The position goes last because it is measured from a reference point that the anchors
    // decide.
    rt.setAnchoredPosition(pos);
  };
  // The casts are unchecked, so both transforms must be of the "rect" kind.
  rect.copy = [](const Transform& from, Transform& to) {
    static_cast<RectTransform&>(to).copyLayoutFrom(static_cast<const RectTransform&>(from));
  };
  reg.addTransformKind("rect", std::move(rect));

  reg.add<Canvas>("Canvas", [](Canvas& c, const FieldReader& r) {
    r("renderMode", c.renderMode);
    r.readComponent("camera", c.cameraRead);
    r("planeDistance", c.planeDistance);
    r("overrideSorting", c.overrideSorting);
    r("sortingOrder", c.sortingOrder);
  });
  reg.op<Canvas>("refreshLayout", &Canvas::refreshLayout);
  reg.add<CanvasScaler>("CanvasScaler", [](CanvasScaler& s, const FieldReader& r) {
    r("uiScaleMode", s.uiScaleMode);
    r("referenceResolution", s.referenceResolution);
    r("matchWidthOrHeight", s.matchWidthOrHeight);
    r("scaleFactor", s.scaleFactor);
  });
  reg.add<CanvasGroup>("CanvasGroup", [](CanvasGroup& g, const FieldReader& r) {
    r("alpha", g.alpha);
    r("interactable", g.interactable);
    r("blocksRaycasts", g.blocksRaycasts);
    r("ignoreParentGroups", g.ignoreParentGroups);
  });
  reg.op<CanvasGroup>("setAlpha", &CanvasGroup::setAlpha);
  reg.add<RectMask>("RectMask");
  reg.add<GraphicRaycaster>("GraphicRaycaster",
                            [](GraphicRaycaster& g, const FieldReader& r) { r("ignoreTransparent", g.ignoreTransparent); });
  reg.add<EventSystem>("EventSystem", [](EventSystem& e, const FieldReader& r) {
    r("pixelDragThreshold", e.pixelDragThreshold);
    r("sendNavigationEvents", e.sendNavigationEvents);
    r.readObject("firstSelected", e.firstSelectedRead);
  });
  reg.add<InputModule>("InputModule");

  reg.add<Graphic>("Graphic", readGraphic);
  reg.op<Graphic>("setAlpha", &Graphic::setAlpha);
  // The second template argument names the base type. It ties Image to Graphic, whose reader
  // handles color and raycastTarget; Text does the same, and Button does it with Selectable.
  reg.add<Image, Graphic>("Image", [](Image& i, const FieldReader& r) {
    r("sprite", i.sprite);
    r("imageType", i.type);  // "type" names the component
    r("fillMethod", i.fillMethod);
    r("fillOrigin", i.fillOrigin);
    float amount = i.fillAmount();
    r("fillAmount", amount);
    i.setFillAmount(amount);
    r("fillClockwise", i.fillClockwise);
    r("fillCenter", i.fillCenter);
    r("border", i.border);
    r("preserveAspect", i.preserveAspect);
  });
  reg.op<Image>("setFillAmount", &Image::setFillAmount);
  reg.add<Text, Graphic>("Text", [](Text& t, const FieldReader& r) {
    std::string text = t.text();
    r("text", text);
    t.setText(text);
    r("fontSize", t.fontSize);
    r("font", t.font);
    r("fontStyle", t.fontStyle);
    r("alignment", t.alignment);
    r("horizontalOverflow", t.horizontalOverflow);
    r("verticalOverflow", t.verticalOverflow);
    r("lineSpacing", t.lineSpacing);
    r("richText", t.richText);
    int visible = t.maxVisibleCharacters();
    r("maxVisibleCharacters", visible);
    t.setMaxVisibleCharacters(visible);
  });
  reg.op<Text>("setText", &Text::setText);
  reg.op<Text>("setMaxVisibleCharacters", &Text::setMaxVisibleCharacters);

  reg.add<Selectable>("Selectable", readSelectable);
  reg.op<Selectable>("select", &Selectable::select);
  reg.op<Selectable>("setInteractable", &Selectable::setInteractable);
  // The event is filled here but bound to its targets later, in Button::awake.
  reg.add<Button, Selectable>("Button", [](Button& b, const FieldReader& r) { readUiEvent(r, "onClick", b.onClick); });
  reg.op<Button>("press", &Button::press);

  // A file may leave out the viewport: the scroll view then uses its own object as the view.
  reg.add<ScrollRect>("ScrollRect", [](ScrollRect& s, const FieldReader& r) {
    r.readObject("content", s.contentRead);
    r.readObject("viewport", s.viewportRead);
    r("horizontal", s.horizontal);
    r("vertical", s.vertical);
    r("movementType", s.movementType);
    r("elasticity", s.elasticity);
    r("inertia", s.inertia);
    r("decelerationRate", s.decelerationRate);
  });
  // The value is a fraction of the hidden length: 0 lines up the left edges of content and view, 1
  // the right edges. Vertically, 0 is the bottom and 1 the top.
  reg.op<ScrollRect>("setHorizontalNormalizedPosition", &ScrollRect::setHorizontalNormalizedPosition);
  reg.op<ScrollRect>("setVerticalNormalizedPosition", &ScrollRect::setVerticalNormalizedPosition);
}

}  // namespace engine::ui
