// The UI pass reuses an element's vertices and a text's layout between frames: every change that shows
// must still show in the next frame, and a frame at rest must give the same vertices as a fresh pass.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/core/camera.hpp"
#include "engine/core/object.hpp"
#include "engine/render/ui/ui_pass.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "render_fixture.hpp"

using namespace engine;
using namespace engine::render;

namespace {
// Draws one frame and flattens each vertex into eight floats, so two frames can be compared
// exactly with ==. The values are copied out because the caller keeps them across later renders.
std::vector<float> uiVertices(Renderer& r) {
  r.render(320, 240);
  const auto& v = r.ui().painter().lastVertices();
  std::vector<float> out;
  for (const UiVertex& x : v) out.insert(out.end(), {x.x, x.y, x.u, x.v, x.r, x.g, x.b, x.a});
  return out;
}

// Anchored to the parent's top-left corner, so y is negative going down: {100, -60} lies 100 to
// the right and 60 below it.
Object* element(const char* name, Transform* parent, Vec2 pos, Vec2 size) {
  Object* o = Object::createWith<ui::RectTransform>(name, parent);
  auto* rt = ui::rectOf(*o);
  rt->setAnchors({0, 1}, {0, 1});
  rt->setSizeDelta(size);
  rt->setAnchoredPosition(pos);
  return o;
}
}  // namespace

TEST_F(RenderTest, ReusedUiVerticesFollowEveryChange) {
  Object::create("Camera")->addComponent<Camera>();
  Object* canvas = Object::createWith<ui::RectTransform>("HUD");
  canvas->addComponent<ui::Canvas>();
  Object* panel = element("Panel", &canvas->transform(), {100, -60}, {120, 40});
  auto& img = panel->addComponent<ui::Image>();
  img.type = ui::ImageType::Filled;
  img.setFillAmount(0.5f);
  Object* label = element("Label", &canvas->transform(), {100, -120}, {160, 30});
  auto& text = label->addComponent<ui::Text>();
  text.setText("Score <b>10</b>");
  text.fontSize = 20;
  auto& group = canvas->addComponent<ui::CanvasGroup>();

  auto& r = session_->renderer();
  const std::vector<float> start = uiVertices(r);
  ASSERT_FALSE(start.empty());
  EXPECT_EQ(uiVertices(r), start) << "a frame at rest";

  // Each undo must restore exactly the value set up above, because every change is measured
  // against the same start vertices.
  struct Change {
    const char* what;
    std::function<void()> apply, undo;
  };
  // Some cases change very little. The <i> text has the same length and the same visible letters
  // as the <b> one, so comparing lengths or plain letters would miss it. Sibling order moves no
  // element and only changes which one's vertices come first; the panel was created before the
  // label, so making it the first sibling restores the start.
  const Change changes[] = {
      {"image colour", [&] { img.color = {1, 0, 0, 1}; }, [&] { img.color = Color::white(); }},
      {"fill amount", [&] { img.setFillAmount(0.8f); }, [&] { img.setFillAmount(0.5f); }},
      {"element moved", [&] { ui::rectOf(*panel)->setAnchoredPosition({110, -60}); },
       [&] { ui::rectOf(*panel)->setAnchoredPosition({100, -60}); }},
      {"text", [&] { text.setText("Score <b>11</b>"); }, [&] { text.setText("Score <b>10</b>"); }},
      {"font size", [&] { text.fontSize = 24; }, [&] { text.fontSize = 20; }},
      {"text rect resized", [&] { ui::rectOf(*label)->setSizeDelta({60, 30}); },
       [&] { ui::rectOf(*label)->setSizeDelta({160, 30}); }},
      {"text colour", [&] { text.color = {0, 1, 0, 1}; }, [&] { text.color = Color::white(); }},
      {"rich text off", [&] { text.richText = false; }, [&] { text.richText = true; }},
      {"same length, other tag", [&] { text.setText("Score <i>10</i>"); }, [&] { text.setText("Score <b>10</b>"); }},
      {"sprite", [&] { img.sprite = "icon_coin"; }, [&] { img.sprite.clear(); }},
      {"rotated", [&] { ui::rectOf(*panel)->setLocalRotation(math::euler({0, 0, 20})); },
       [&] { ui::rectOf(*panel)->setLocalRotation(Quat(1, 0, 0, 0)); }},
      {"sibling order", [&] { ui::rectOf(*panel)->setAsLastSibling(); }, [&] { ui::rectOf(*panel)->setAsFirstSibling(); }},
      {"group alpha", [&] { group.alpha = 0.5f; }, [&] { group.alpha = 1.f; }},
  };
  for (const Change& c : changes) {
    c.apply();
    // A result equal to start here would mean that old vertices were reused despite the change.
    EXPECT_NE(uiVertices(r), start) << c.what;
    c.undo();
    // Catches the opposite mistake, where vertices made for the changed state outlive the undo.
    EXPECT_EQ(uiVertices(r), start) << c.what << " undone";
  }
  // A pass that never saw a frame before makes the same vertices.
  UiPass fresh;
  // The snapshot comes before the render, which uses the same 320 by 240 size as the start
  // vertices so that the two can be compared.
  fresh.snapshot();
  fresh.render(nullptr, 320, 240);
  r.render(320, 240);
  std::vector<float> again;
  for (const UiVertex& x : fresh.painter().lastVertices()) again.insert(again.end(), {x.x, x.y, x.u, x.v, x.r, x.g, x.b, x.a});
  EXPECT_EQ(again, start);
}
