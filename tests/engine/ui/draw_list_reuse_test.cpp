// A draw list rebuilt into last frame's list keeps the placement and spans of elements that stood still.
// After a quiet frame, every kind of change must show in the kept list exactly as in a list made fresh.
#include <functional>
#include <sstream>

#include "ui_fixture.hpp"

namespace ui_test {
namespace {

// Every field a renderer reads (not the list's own bookkeeping), so two lists compare as pictures.
std::string dump(const DrawList& list) {
  // The stream keeps its default precision of six significant digits, so floats that agree that
  // far print alike and count as the same picture.
  std::ostringstream o;
  for (const DrawLayer& l : list.layers) {
    o << "layer cam=" << l.camera << " depth=" << l.cameraDepth << " order=" << l.sortingOrder << "\n";
    for (const DrawItem& i : l.items) {
      // Enums are cast to int because scoped enums have no stream output. The object is named
      // through its pointer, so it must still be alive when the list is dumped.
      o << " kind=" << static_cast<int>(i.kind) << " obj=" << i.object->name() << " scale=" << i.scale;
      for (const Vec2& c : i.corners) o << " (" << c.x << "," << c.y << ")";
      o << " bounds=" << i.bounds.min.x << "," << i.bounds.min.y << "," << i.bounds.size.x << "," << i.bounds.size.y
        << " color=" << i.color.r << "," << i.color.g << "," << i.color.b << "," << i.color.a;
      // The clip rectangle is printed only for clipped items, so leftover numbers in an unclipped
      // item cannot make two equal pictures differ.
      if (i.clipped) o << " clip=" << i.clip.min.x << "," << i.clip.min.y << "," << i.clip.size.x << "," << i.clip.size.y;
      o << " sprite=" << i.sprite << " sliced=" << i.sliced << " border=" << i.border.x << "," << i.border.y << ","
        << i.border.z << "," << i.border.w << " fillCenter=" << i.fillCenter << " filled=" << i.filled
        << " method=" << static_cast<int>(i.fillMethod) << " origin=" << i.fillOrigin << " amount=" << i.fillAmount
        << " cw=" << i.fillClockwise << " aspect=" << i.preserveAspect << " visible=" << i.visibleCharacters
        << " fontSize=" << i.fontSize << " font=" << i.font << " style=" << static_cast<int>(i.fontStyle)
        << " align=" << static_cast<int>(i.alignment) << " h=" << static_cast<int>(i.horizontalOverflow)
        << " v=" << static_cast<int>(i.verticalOverflow) << " spacing=" << i.lineSpacing;
      // Spans are printed in list order with their first character and count, so a text whose
      // visible letters are the same but whose styling is cut differently still gives another
      // string.
      for (const TextSpan& s : i.spans) {
        o << " [" << s.text << " b=" << s.bold << " i=" << s.italic << " size=" << s.size << " first=" << s.firstChar
          << " n=" << s.charCount;
        // A span's colour is optional. It is read only when set, and its absence leaves a
        // different string from any explicit colour.
        if (s.color) o << " c=" << s.color->r << "," << s.color->g << "," << s.color->b << "," << s.color->a;
        o << "]";
      }
      o << "\n";
    }
  }
  return o.str();
}

// Holds one draw list across the frames of a test. The framework makes a new fixture object for
// each test, so the list starts out empty and is then rebuilt in place by every call of frame().
class DrawListReuseTest : public UiTest {
 protected:
  // One frame into the kept list; it must match a list made from nothing.
  std::string frame(const char* what) {
    // The engine frame comes first so that pending edits are applied before either list is built.
    // Both lists then describe the same state of the scene.
    engine_->runFrame();
    buildDrawList(kept);
    std::string got = dump(kept);
    // The fresh list is the reference: anything wrongly carried over in the kept list shows up as
    // a difference between the strings. A mismatch is reported with the name of the change, and
    // the test goes on.
    EXPECT_EQ(got, dump(buildDrawList())) << what;
    return got;
  }
  DrawList kept;
};

TEST_F(DrawListReuseTest, EveryChangeAfterAQuietFrameShows) {
  Object* panel = box("Panel", canvas, {-100, 200}, {300, 120});
  auto& panelGroup = panel->addComponent<CanvasGroup>();
  Object* icon = box("Icon", panel, {-80, 0}, {60, 60});
  // The references img, fill and text are used by the changes below, so their components have to
  // live until the loop ends. The one object destroyed there is Inside, and no later change
  // touches it.
  auto& img = *icon->getComponent<Image>();
  img.sprite = "icon_heart";
  Object* bar = box("Bar", panel, {40, -30}, {160, 20});
  auto& fill = *bar->getComponent<Image>();
  fill.type = ImageType::Filled;
  fill.setFillAmount(0.5f);
  Object* label = makeRect("Label", panel, Vec2(0.5f), Vec2(0.5f), Vec2(0.5f), {40, 20}, {160, 40});
  auto& text = label->addComponent<Text>();
  text.setText("Score <b>10</b>");
  Object* other = box("Other", canvas, {100, -200}, {200, 200});
  Object* view = box("View", canvas, {0, -500}, {200, 100});
  view->getComponent<Image>()->color = {0, 0, 1, 0.5f};
  // Inside is 300 units wide in a View of 200, so it sticks out and a mask on View has something
  // to cut off.
  Object* inside = box("Inside", view, {0, 0}, {300, 50});
  Object* second = makeCanvas("Second", 5);
  box("Top", second, {0, 0}, {50, 50});

  // One edit of the scene and the name printed when a check fails. The functions capture the
  // test's locals by reference and run only while the test body is active.
  struct Change {
    const char* what;
    std::function<void()> apply;
  };
  // The order matters, since the edits pile up and many undo or rely on an earlier one. The scaler
  // case needs the earlier screen size: at 600 × 900 the width scale is 600/1080 = 0.556 and the
  // height scale 900/1920 = 0.469, so switching the match changes the canvas from 1080 × 1620 to
  // 1280 × 1920 units. Likewise, the colour tag case shows the same eight letters, "Score 11", as
  // the text before it, so only the spans differ.
  const Change changes[] = {
      {"anchored position", [&] { rt(icon).setAnchoredPosition({-70, 5}); }},
      {"size delta", [&] { rt(icon).setSizeDelta({64, 50}); }},
      {"pivot", [&] { rt(icon).setPivot({0, 0}); }},
      {"anchors", [&] { rt(bar).setAnchors({0, 0}, {1, 0.2f}); }},
      {"parent moved", [&] { rt(panel).setAnchoredPosition({-90, 210}); }},
      {"parent resized (stretched child)", [&] { rt(panel).setSizeDelta({320, 140}); }},
      {"rotation", [&] { rt(icon).setLocalRotation(math::euler({0, 0, 30})); }},
      {"scale", [&] { rt(panel).setLocalScale({1.5f, 1.5f, 1}); }},
      {"screen size", [&] { Screen::setSize(600, 900); }},
      {"sibling order", [&] { rt(icon).setAsLastSibling(); }},
      {"object inactive", [&] { bar->setActive(false); }},
      {"object active again", [&] { bar->setActive(true); }},
      {"graphic disabled", [&] { img.setEnabled(false); }},
      {"graphic enabled", [&] { img.setEnabled(true); }},
      {"colour", [&] { img.color = {1, 0, 0, 1}; }},
      {"fully transparent", [&] { img.setAlpha(0); }},
      {"visible again", [&] { img.setAlpha(1); }},
      {"tint", [&] { img.crossFadeColor({0.5f, 0.5f, 0.5f, 1}, 0); }},
      {"sprite", [&] { img.sprite = "icon_coin"; }},
      {"no sprite", [&] { img.sprite.clear(); }},
      {"sliced with border", [&] { img.type = ImageType::Sliced, img.border = Vec4(8.f); }},
      {"border", [&] { img.border = Vec4(4.f); }},
      {"fill centre", [&] { img.fillCenter = false; }},
      {"preserve aspect", [&] { img.preserveAspect = true; }},
      {"fill amount", [&] { fill.setFillAmount(0.8f); }},
      {"fill empty", [&] { fill.setFillAmount(0); }},
      {"fill back", [&] { fill.setFillAmount(0.3f); }},
      {"fill method and origin", [&] { fill.fillMethod = FillMethod::Radial360, fill.fillOrigin = 2; }},
      {"fill direction", [&] { fill.fillClockwise = false; }},
      {"text", [&] { text.setText("Score <b>11</b>"); }},
      {"text same length, other colour tag", [&] { text.setText("<color=#ff0000>Score</color> 11"); }},
      {"rich text off", [&] { text.richText = false; }},
      {"rich text on", [&] { text.richText = true; }},
      {"type-writer", [&] { text.setMaxVisibleCharacters(3); }},
      {"type-writer none shown", [&] { text.setMaxVisibleCharacters(0); }},
      {"type-writer all", [&] { text.setMaxVisibleCharacters(-1); }},
      {"font size", [&] { text.fontSize = 24; }},
      {"font and style", [&] { text.font = "mono", text.fontStyle = FontStyle::Italic; }},
      {"alignment and overflow",
       [&] {
         text.alignment = TextAnchor::LowerRight, text.horizontalOverflow = HorizontalOverflow::Overflow;
         text.verticalOverflow = VerticalOverflow::Overflow;
       }},
      {"line spacing", [&] { text.lineSpacing = 1.5f; }},
      {"text colour", [&] { text.color = {0, 1, 0, 1}; }},
      {"text becomes an image", [&] { text.setEnabled(false), label->addComponent<Image>(); }},
      {"group alpha", [&] { panelGroup.alpha = 0.5f; }},
      {"group hidden", [&] { panelGroup.alpha = 0; }},
      {"group shown", [&] { panelGroup.alpha = 1; }},
      {"mask added", [&] { view->addComponent<RectMask>(); }},
      {"mask moved", [&] { rt(view).setAnchoredPosition({20, -480}); }},
      {"mask removed", [&] { view->getComponent<RectMask>()->setEnabled(false); }},
      {"reparented", [&] { other->transform().setParent(&panel->transform(), false); }},
      {"canvas sorting order", [&] { second->getComponent<Canvas>()->sortingOrder = -1; }},
      {"scaler", [&] { canvas->getComponent<CanvasScaler>()->matchWidthOrHeight = 1.f; }},
      {"object destroyed", [&] { inside->destroy(); }},
      {"element created", [&] { box("New", panel, {0, 0}, {20, 20}); }},
  };
  // The first frame fills the empty kept list and gives the string that the first quiet frame is
  // compared with.
  std::string before = frame("first frame");
  for (const Change& c : changes) {
    // Nothing was edited since the last frame, so the picture must be the same. This also puts the
    // kept list in a settled state right before the edit, where reuse is most tempting.
    EXPECT_EQ(frame(c.what), before) << "a quiet frame before " << c.what;
    c.apply();
    std::string after = frame(c.what);
    // Guards the table itself: an edit with no effect on the picture would pass the comparison in
    // frame() without testing anything.
    EXPECT_NE(after, before) << c.what << " did not change the list";
    before = frame(c.what);  // scaler edits and destruction land by the end of the frame
  }
}

}  // namespace
}  // namespace ui_test
