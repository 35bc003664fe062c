// Re-laying out and ray casting a screen of 200 UI elements after a resize, against the same rect
// arithmetic and point tests on a plain array.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/screen.hpp"
#include "engine/ui/ui.hpp"

namespace {

using namespace engine;
using namespace engine::ui;

constexpr int kPanels = 20;
constexpr int kPerPanel = 9;  // 20 panels + 180 children = 200 elements
constexpr int kPoints = 16;

struct Element {
  // Index into the same vector. A parent must come before its children, since both benchmarks look
  // it up among the elements already handled.
  int parent;  // -1: the canvas
  Vec2 amin, amax, pivot, pos, size;
};

// The screen: a column of stretched rows, each with a 3 × 3 grid of centred buttons.
std::vector<Element> screenLayout() {
  std::vector<Element> s;
  for (int p = 0; p < kPanels; ++p) {
    // Each row takes an equal band of the height: with 20 panels, p = 3 spans 0.15 to 0.2.
    float y0 = static_cast<float>(p) / kPanels, y1 = static_cast<float>(p + 1) / kPanels;
    s.push_back({-1, {0, y0}, {1, y1}, {0.5f, 0.5f}, {0, 0}, {-20, -8}});
    // Taken right after the row is pushed, while the row is still the last element; the children
    // pushed next refer to it.
    int parent = static_cast<int>(s.size()) - 1;
    for (int c = 0; c < kPerPanel; ++c) {
      // Centres of nine equal columns: c = 0 gives 0.5 / 9, about 0.056, and c = 8 gives about
      // 0.944. The children differ only in x; their y anchor is always 0.5.
      float x = (static_cast<float>(c) + 0.5f) / kPerPanel;
      s.push_back({parent, {x, 0.5f}, {x, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 60}});
    }
  }
  return s;
}

// Spreads the points over a 4 × 4 grid from 7% to 93% of each side: i % 4 picks the column and the
// integer division i / 4 the row. For i = 5 both are 1, so the point lies at about 0.357 of each
// side, or (192.6, 342.4) on a 540 × 960 screen.
std::vector<Vec2> points(Vec2 screen) {
  std::vector<Vec2> pts;
  for (int i = 0; i < kPoints; ++i)
    pts.push_back({screen.x * (0.07f + 0.86f * static_cast<float>(i % 4) / 3.f),
                   screen.y * (0.07f + 0.86f * static_cast<float>(i / 4) / 3.f)});
  return pts;
}

const Vec2 kSizes[2] = {{540, 960}, {1080, 1920}};

void BM_UiLayoutAndRaycast(benchmark::State& state) {
  log::setEcho(false);
  registerUiTypes();
  EngineConfig cfg;
  cfg.seed = 1;
  auto eng = std::make_unique<Engine>(cfg);
  Object* canvas = Object::createWith<RectTransform>("Canvas");
  canvas->addComponent<Canvas>();
  canvas->addComponent<CanvasScaler>();
  canvas->addComponent<GraphicRaycaster>();
  auto& es = Object::create("EventSystem")->addComponent<EventSystem>();
  // Holds the objects in layout order, so that an element's parent index finds its object here.
  std::vector<Object*> made;
  for (const Element& s : screenLayout()) {
    Transform* parent = s.parent < 0 ? &canvas->transform() : &made[static_cast<size_t>(s.parent)]->transform();
    Object* o = Object::createWith<RectTransform>("E", parent);
    auto* rt = rectOf(*o);
    rt->setAnchors(s.amin, s.amax);
    rt->setPivot(s.pivot);
    rt->setSizeDelta(s.size);
    rt->setAnchoredPosition(s.pos);
    o->addComponent<Image>();
    made.push_back(o);
  }
  std::vector<RaycastResult> hits;
  PointerEventData d;
  size_t total = 0;
  int flip = 0;
  for (auto _ : state) {
    // flip runs 1, 0, 1, ..., so the first pass uses 1080 × 1920 and the next 540 × 960. The size
    // thus changes between passes, and a layout from the previous pass can't be reused.
    Vec2 size = kSizes[flip ^= 1];
    Screen::setSize(static_cast<int>(size.x), static_cast<int>(size.y));
    for (Vec2 p : points(size)) {
      d.position = p;
      es.raycastAll(d, hits);
      total += hits.size();
    }
  }
  benchmark::DoNotOptimize(total);
  // Averaged over the iterations, this is the number of hits for all 16 points of one pass; the
  // baseline reports the same counter, so the two can be compared.
  state.counters["hits"] = benchmark::Counter(static_cast<double>(total), benchmark::Counter::kAvgIterations);
  eng.reset();
}

// The same layout arithmetic and point tests over a flat array: parents before children, a scale
// and translation per element instead of transforms, hits sorted front to back.
void BM_UiLayoutAndRaycast_Baseline(benchmark::State& state) {
  std::vector<Element> desc = screenLayout();
  struct Laid {
    Rect rect;     // local, relative to the pivot
    Vec2 origin;   // world position of the pivot
  };
  std::vector<Laid> laid(desc.size());
  struct Hit {
    int index;
    Vec2 screen;
  };
  std::vector<Hit> hits;
  size_t total = 0;
  int flip = 0;
  for (auto _ : state) {
    Vec2 screen = kSizes[flip ^= 1];
    float scale = matchWidthOrHeightScale(screen, {1080, 1920}, 0.f);
    // The canvas rect is in unscaled units and centred on its pivot: its min is minus half its
    // size. The matching origin is the middle of the screen in pixels.
    Rect canvasRect{-screen / scale * 0.5f, screen / scale};
    Vec2 canvasOrigin = screen * 0.5f;
    for (size_t i = 0; i < desc.size(); ++i) {
      const Element& s = desc[i];
      // The parent's entry was already rewritten in this pass because parents have lower indices;
      // in another order it would still hold the layout of the other screen size.
      const Rect& pr = s.parent < 0 ? canvasRect : laid[static_cast<size_t>(s.parent)].rect;
      Vec2 po = s.parent < 0 ? canvasOrigin : laid[static_cast<size_t>(s.parent)].origin;
      RectLayout l = layoutRect(pr, s.amin, s.amax, s.pivot, s.size);
      laid[i] = {l.rect, po + (l.anchorReference + s.pos) * scale};
    }
    for (Vec2 p : points(screen)) {
      hits.clear();
      // Flips y, as the layout counts it from the opposite edge to the points: on a 960 high
      // screen, 67.2 becomes 892.8.
      Vec2 w(p.x, screen.y - p.y);
      // Walks from the last element to the first, so children come before their parents and the
      // hits need no sorting. The test runs before the decrement, so the unsigned index visits 0
      // and then stops.
      for (size_t i = laid.size(); i-- > 0;) {
        Rect r{laid[i].origin + laid[i].rect.min * scale, laid[i].rect.size * scale};
        if (r.contains(w)) hits.push_back({static_cast<int>(i), p});
      }
      total += hits.size();
    }
  }
  benchmark::DoNotOptimize(total);
  state.counters["hits"] = benchmark::Counter(static_cast<double>(total), benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_UiLayoutAndRaycast);
BENCHMARK(BM_UiLayoutAndRaycast_Baseline);

}  // namespace
