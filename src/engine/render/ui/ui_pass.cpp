/*
 * Turns the UI draw list into batched textured triangles: snapshot() builds the list once per
 * frame, and render() then draws the layers of one camera, or the overlays. Items that belong to
 * an object replay the vertices kept for them, or have drawImage or drawText make new ones. Texts
 * have a second cache below that, holding the glyph quads from layoutText as fractions of the
 * text's rect. Text entries in both caches are tied to the atlas generation, so snapshot(), where
 * the atlas can be freed, has to run before the frame's drawing.
 */
#include "engine/render/ui/ui_pass.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/assets.hpp"
#include "engine/core/engine.hpp"

namespace engine::render {

namespace {
constexpr float kPi = 3.14159265358979f;

// Point on the unit-square boundary hit by a ray from `c` at angle `a` (fraction space).
Vec2 boxHit(Vec2 c, float a) {
  Vec2 d{std::cos(a), std::sin(a)};
  float t = 1e9f;
  // The 1e-6 limits drop an axis the ray doesn't move along. From corner (0, 0) at kPi / 2 the
  // cosine comes out as a tiny negative number, not 0; dividing by it would give t = 0 and
  // collapse the hit onto `c`. Skipping it leaves t = 1 from the y axis, so the hit is (0, 1).
  if (d.x > 1e-6f) t = std::min(t, (1.f - c.x) / d.x);
  if (d.x < -1e-6f) t = std::min(t, -c.x / d.x);
  if (d.y > 1e-6f) t = std::min(t, (1.f - c.y) / d.y);
  if (d.y < -1e-6f) t = std::min(t, -c.y / d.y);
  return c + d * t;
}
}  // namespace

// textures_ places its white block in the atlas while it is constructed, so text_ has to stay
// declared before it.
UiPass::UiPass() : text_(std::make_unique<TextCache>()), textures_(*text_) {
  if (Engine::exists()) textures_.setAssetsRoot(Engine::current().assets().root());
}

void UiPass::snapshot() {
  if (Engine::exists()) {
    const auto& root = Engine::current().assets().root();
    if (root.native() != textures_.assetsRoot().native()) textures_.setAssetsRoot(root);
  }
  // Must come before any drawing of this frame: freeing the atlas moves the generation on, which
  // makes drawCached and drawText rebuild texts whose UVs are stale.
  text_->beginFrame();
  ui::buildDrawList(list_);
  // Layouts of texts not drawn for a while (destroyed, hidden) are dropped.
  if (++frame_ % 256 == 0) {
    // The sweep runs every 256 frames and drops what is older than that. An entry last used in
    // frame 10 survives the sweep at 256 (age 246) and goes at 512 (age 502).
    std::erase_if(layouts_, [&](const auto& e) { return frame_ - e.second.lastFrame > 256; });
    std::erase_if(items_, [&](const auto& e) { return frame_ - e.second.lastFrame > 256; });
    // These point into items_, and the erase may have freed some of them. The next drawing fills
    // the list again.
    byPlace_.clear();
  }
  // Reset per frame and not per render(), so the cameras and the overlays share one running count
  // of places.
  place_ = 0;
}

int UiPass::render(Camera* camera, int w, int h) {
  bool any = false;
  for (auto& layer : list_.layers)
    if (layer.camera == camera && !layer.items.empty()) any = true;
  if (!any) return 0;
  painter_.begin(w, h);
  for (auto& layer : list_.layers) {
    if (layer.camera != camera) continue;
    for (auto& item : layer.items) {
      if (item.clipped) {
        // Rounded outward so partly covered pixels stay: 10.4 to 20.2 becomes 10 to 21. An empty
        // clip skips the item before it takes a place in the drawing order.
        int x0 = static_cast<int>(std::floor(item.clip.min.x)), x1 = static_cast<int>(std::ceil(item.clip.max().x));
        int y0 = static_cast<int>(std::floor(item.clip.min.y)), y1 = static_cast<int>(std::ceil(item.clip.max().y));
        if (x1 <= x0 || y1 <= y0) continue;
        painter_.setClip(ClipRect{x0, y0, x1 - x0, y1 - y0});
      } else {
        painter_.setClip(std::nullopt);
      }
      drawCached(item);
    }
  }
  return painter_.end();
}

int UiPass::renderLabels(const std::vector<Label>& labels, int w, int h) {
  if (labels.empty()) return 0;
  painter_.begin(w, h);
  for (const auto& l : labels) {
    ui::DrawItem item;
    item.kind = ui::DrawKind::Text;
    // A 400x40 pixel box around the point. Both overflow modes are set to Overflow, so a longer
    // text is neither wrapped nor cut and spills evenly on both sides.
    const Vec2 half{200.f, 20.f};
    Vec2 lo = l.position - half, hi = l.position + half;
    item.corners = {Vec2(lo.x, hi.y), Vec2(lo.x, lo.y), Vec2(hi.x, lo.y), Vec2(hi.x, hi.y)};
    item.color = l.color;
    item.fontSize = 16.f;
    item.alignment = ui::TextAnchor::MiddleCenter;
    item.horizontalOverflow = ui::HorizontalOverflow::Overflow;
    item.verticalOverflow = ui::VerticalOverflow::Overflow;
    ui::TextSpan span;
    span.text = l.text;
    span.charCount = static_cast<int>(decodeUtf8(l.text).size());
    item.spans.push_back(span);
    item.visibleCharacters = -1;
    // Bypasses drawCached, so labels don't disturb the places of the list's items.
    drawText(item);
  }
  return painter_.end();
}

namespace {
bool sameSpans(const std::vector<ui::TextSpan>& a, const std::vector<ui::TextSpan>& b);
// Spans copied from the same parse are equal without a look at their strings.
bool sameSpans(const ui::DrawItem& a, const std::vector<ui::TextSpan>& spans, uint64_t version) {
  // Version 0 means no version is known. Differing versions still fall back to comparing the
  // contents, so a new parse of the same text keeps the cached result.
  return (a.spansVersion != 0 && a.spansVersion == version) || sameSpans(a.spans, spans);
}

// Everything of an item its vertices depend on (its clip is batch state, set around them).
bool sameLook(const ui::DrawItem& a, const ui::DrawItem& b) {
  // A field that drawImage or drawText starts to read has to be added here, or drawCached will
  // replay old vertices after it changes.
  return a.kind == b.kind && a.corners == b.corners && a.scale == b.scale && a.color == b.color &&
         a.sprite == b.sprite && a.sliced == b.sliced && a.border == b.border && a.fillCenter == b.fillCenter &&
         a.filled == b.filled && a.fillMethod == b.fillMethod && a.fillOrigin == b.fillOrigin &&
         a.fillAmount == b.fillAmount && a.fillClockwise == b.fillClockwise && a.preserveAspect == b.preserveAspect &&
         a.visibleCharacters == b.visibleCharacters && a.fontSize == b.fontSize && a.font == b.font &&
         a.fontStyle == b.fontStyle && a.alignment == b.alignment && a.horizontalOverflow == b.horizontalOverflow &&
         a.verticalOverflow == b.verticalOverflow && a.lineSpacing == b.lineSpacing &&
         sameSpans(a, b.spans, b.spansVersion);
}
}  // namespace

void UiPass::drawCached(const ui::DrawItem& item) {
  const bool text = item.kind == ui::DrawKind::Text;
  if (!item.object) {
    text ? drawText(item) : drawImage(item);
    return;
  }
  // A HUD at rest looks the same frame after frame: its vertices are kept per element and appended
  // again while nothing they depend on changed (sprites keep their place in the atlas; glyphs keep
  // theirs until the atlas is rebuilt).
  const auto key = reinterpret_cast<uintptr_t>(item.object) | (text ? 1u : 0u);
  const size_t place = place_++;
  ItemVertices* hint = place < byPlace_.size() ? byPlace_[place] : nullptr;
  // The hint is only a guess. When another element now has this place, the map is searched by key
  // and the place is taken over. Pointers to map entries survive rehashing, so only erasing
  // invalidates them.
  if (!hint || hint->key != key) {
    hint = &items_[key];
    hint->key = key;
    if (place < byPlace_.size()) byPlace_[place] = hint;
    else if (place == byPlace_.size() && byPlace_.size() < items_.size()) byPlace_.push_back(hint);
  }
  ItemVertices& c = *hint;
  c.lastFrame = frame_;
  // Images use a constant 0, so a rebuilt glyph atlas doesn't discard their vertices.
  const uint64_t atlas = text ? text_->generation() : 0;
  if (c.valid && c.atlasGeneration == atlas && sameLook(c.look, item)) {
    if (!c.vertices.empty()) {
      painter_.setTexture(c.texture);
      painter_.append(c.vertices);
    }
    return;
  }
  // The painter collects vertices of many items; those from this count onward are the ones this
  // item adds. An invisible item adds none and is cached as an empty list.
  const size_t from = painter_.vertexCount();
  text ? drawText(item) : drawImage(item);
  const auto& made = painter_.lastVertices();
  c.vertices.assign(made.begin() + static_cast<std::ptrdiff_t>(from), made.end());
  c.texture = painter_.texture();
  c.atlasGeneration = atlas;
  c.look = item;
  c.valid = true;
}

namespace {
Frame2D frameOf(const ui::DrawItem& item) {
  const auto& c = item.corners;  // bl, tl, tr, br on screen
  // Origin at bottom left, x toward bottom right, y toward top left. Rotation and skew live in
  // these axes, so the code below can work in plain 0..1 fractions.
  return {c[0], c[3] - c[0], c[1] - c[0]};
}
}  // namespace

void UiPass::drawImage(const ui::DrawItem& item) {
  const ui::DrawItem* img = &item;
  const float scale = std::max(item.scale, 1e-6f);
  Color color = item.color;
  if (color.a <= 0.f) return;
  Frame2D f = frameOf(item);
  float wpx = glm::length(f.ex), hpx = glm::length(f.ey);
  if (wpx <= 0.f || hpx <= 0.f) return;
  const Texture* tex = &textures_.white();
  if (!img->sprite.empty()) tex = &textures_.sprite(img->sprite);
  painter_.setTexture(tex->id);
  // Fractions (x right, y up) to texture coordinates (v down).
  auto uvOf = [tex](Vec2 fr) { return tex->map(Vec2(fr.x, 1.f - fr.y)); };
  Vec2 lo{0.f}, hi{1.f};
  const bool plain = tex == &textures_.white();
  if (img->preserveAspect && !plain && !img->sliced) {
    // A 100x50 sprite (sa = 2) in a 300x100 rect (ra = 3) gives k = 2/3, so x runs from 1/6 to 5/6
    // and the image covers 200x100 pixels, centred.
    float sa = static_cast<float>(tex->width) / tex->height, ra = wpx / hpx;
    if (ra > sa) {
      float k = sa / ra;
      lo.x = 0.5f - k / 2, hi.x = 0.5f + k / 2;
    } else {
      float k = ra / sa;
      lo.y = 0.5f - k / 2, hi.y = 0.5f + k / 2;
    }
  }
  // A sub-rect of the image, in fractions, with matching UVs, optionally cut by a linear fill.
  float fill = img->filled ? img->fillAmount : 1.f;
  bool radial = img->filled && img->fillMethod != ui::FillMethod::Horizontal && img->fillMethod != ui::FillMethod::Vertical;
  auto linearCut = [&](Vec2& a, Vec2& b, Vec2& ua, Vec2& ub) -> bool {
    if (!img->filled || radial) return true;
    int axis = img->fillMethod == ui::FillMethod::Horizontal ? 0 : 1;
    float limLo = 0.f, limHi = 1.f;
    // Origin 0 fills from the left or bottom, any other from the right or top. With fill 0.25 the
    // kept range is 0 to 0.25 or 0.75 to 1, and the UVs are cut in the same proportion.
    if (img->fillOrigin == 0) limHi = fill; else limLo = 1.f - fill;
    float nlo = std::max(a[axis], limLo), nhi = std::min(b[axis], limHi);
    // Also catches pieces of zero width, such as a missing border, before the division by `span`.
    if (nhi <= nlo) return false;
    float span = b[axis] - a[axis];
    float t0 = (nlo - a[axis]) / span, t1 = (nhi - a[axis]) / span;
    float u0 = ua[axis], u1 = ub[axis];
    ua[axis] = u0 + (u1 - u0) * t0;
    ub[axis] = u0 + (u1 - u0) * t1;
    a[axis] = nlo;
    b[axis] = nhi;
    return true;
  };
  auto piece = [&](Vec2 a, Vec2 b, Vec2 ta, Vec2 tb) {
    Vec2 ua = ta, ub = tb;
    if (!linearCut(a, b, ua, ub)) return;
    // Pieces are given in fractions of the image; lo and hi then fit them into the part of the
    // rect left by preserveAspect.
    Vec2 fa = lo + (hi - lo) * a, fb = lo + (hi - lo) * b;
    painter_.quad(f, fa, fb, uvOf(ua), uvOf(ub), color);
  };
  if (radial && fill <= 0.f) return;
  if (img->sliced && !plain) {
    // Borders come in screen pixels; the texture has one sprite pixel per canvas unit.
    Vec4 px = img->border;
    // Dividing by the canvas scale gives the border in sprite pixels for the UVs, while `px` sizes
    // it on screen. A 16 px border at scale 2 is 8 sprite pixels: a quarter of a 32 px sprite, but
    // 0.16 of a 100 px rect.
    Vec4 b = px / scale;
    float l = px.x / wpx, bo = px.y / hpx, r = px.z / wpx, t = px.w / hpx;
    // Borders that don't fit shrink together instead of crossing. Left and right of 0.8 each give
    // k = 0.625 and end at 0.5, leaving the middle column empty.
    float k = std::min({1.f, 1.f / std::max(l + r, 1e-6f), 1.f / std::max(bo + t, 1e-6f)});
    if (l + r > 1.f) l *= k, r *= k;
    if (bo + t > 1.f) bo *= k, t *= k;
    float tl_ = b.x / tex->width, tb_ = b.y / tex->height, tr_ = b.z / tex->width, tt_ = b.w / tex->height;
    const float xs[4] = {0, l, 1 - r, 1}, ys[4] = {0, bo, 1 - t, 1};
    const float us[4] = {0, tl_, 1 - tr_, 1}, vs[4] = {0, tb_, 1 - tt_, 1};
    if (!radial) {
      for (int yi = 0; yi < 3; ++yi)
        for (int xi = 0; xi < 3; ++xi) {
          if (xi == 1 && yi == 1 && !img->fillCenter) continue;
          // Each of the nine pieces is cut on its own, so a partly filled bar shows its borders
          // undistorted.
          piece({xs[xi], ys[yi]}, {xs[xi + 1], ys[yi + 1]}, {us[xi], vs[yi]}, {us[xi + 1], vs[yi + 1]});
        }
      return;
    }
  } else if (!radial) {
    piece({0, 0}, {1, 1}, {0, 0}, {1, 1});
    return;
  }
  if (fill >= 1.f) {
    piece({0, 0}, {1, 1}, {0, 0}, {1, 1});
    return;
  }
  // Radial fills: a fan from the centre (360), an edge midpoint (180) or a corner (90).
  Vec2 c{0.5f};
  float start = 0.f, range = 2 * kPi;
  int o = img->fillOrigin & 3;
  switch (img->fillMethod) {
    case ui::FillMethod::Radial90: {
      const Vec2 corners[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
      // Each start is the lower end of the quarter turn facing into the image: corner 0 is bottom
      // left and spans 0 to kPi / 2, corner 1 is top left and spans -kPi / 2 to 0.
      const float starts[4] = {0.f, -kPi / 2, kPi, kPi / 2};
      c = corners[o];
      start = starts[o];
      range = kPi / 2;
      break;
    }
    case ui::FillMethod::Radial180: {
      const Vec2 mids[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
      const float starts[4] = {0.f, -kPi / 2, kPi, kPi / 2};
      c = mids[o];
      start = starts[o];
      range = kPi;
      break;
    }
    default: {
      const float starts[4] = {-kPi / 2, 0.f, kPi / 2, kPi};
      start = starts[o];
      break;
    }
  }
  // Clockwise sweeps run toward decreasing angles (y up). Radial 90/180 starts are the
  // counter-clockwise end, so flip them for clockwise fills.
  float dir = img->fillClockwise ? -1.f : 1.f;
  // For the bottom left corner at fill 0.5, a clockwise sweep begins at kPi / 2 and ends at kPi /
  // 4; a counter-clockwise one runs from 0 to kPi / 4.
  if (img->fillMethod != ui::FillMethod::Radial360 && img->fillClockwise) start += range;
  float sweep = range * fill;
  std::vector<float> angles;
  const int steps = 32;
  for (int i = 0; i <= steps; ++i) angles.push_back(start + dir * sweep * i / steps);
  // The image's corners inside the sweep become fan points as well, as a triangle spanning a
  // corner would cut it off.
  for (Vec2 corner : {Vec2(0, 0), Vec2(1, 0), Vec2(1, 1), Vec2(0, 1)}) {
    Vec2 d = corner - c;
    if (glm::length(d) < 1e-5f) continue;
    float a = std::atan2(d.y, d.x);
    for (int k = -2; k <= 2; ++k) {
      // atan2 gives only -kPi to kPi, while a sweep may run outside that, so whole turns are
      // tried. From the top (kPi / 2) clockwise at fill 0.5, the corners at kPi / 4 and -kPi / 4
      // are added.
      float aa = a + k * 2 * kPi;
      float rel = (aa - start) * dir;
      if (rel > 0 && rel < sweep) angles.push_back(aa);
    }
  }
  // Ordered along the sweep, whichever way it turns, so neighbours in the list form the triangles.
  std::sort(angles.begin(), angles.end(), [&](float x, float y) { return (x - start) * dir < (y - start) * dir; });
  Vec2 center = lo + (hi - lo) * c;
  for (size_t i = 0; i + 1 < angles.size(); ++i) {
    Vec2 a = boxHit(c, angles[i]), b = boxHit(c, angles[i + 1]);
    Vec2 fa = lo + (hi - lo) * a, fb = lo + (hi - lo) * b;
    const Vec2 p[3] = {f.at(center.x, center.y), f.at(fa.x, fa.y), f.at(fb.x, fb.y)};
    const Vec2 uv[3] = {uvOf(c), uvOf(a), uvOf(b)};
    painter_.triangle(p, uv, color);
  }
}

namespace {
bool sameSpans(const std::vector<ui::TextSpan>& a, const std::vector<ui::TextSpan>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const ui::TextSpan &x = a[i], &y = b[i];
    if (x.text != y.text || x.bold != y.bold || x.italic != y.italic || x.size != y.size ||
        x.firstChar != y.firstChar || x.charCount != y.charCount || x.color.has_value() != y.color.has_value())
      return false;
    if (x.color && (x.color->r != y.color->r || x.color->g != y.color->g || x.color->b != y.color->b ||
                    x.color->a != y.color->a))
      return false;
  }
  return true;
}
}  // namespace

bool UiPass::TextLayout::matches(const ui::DrawItem& item, float w, float h, uint64_t atlas) const {
  // Sizes are compared exactly. Span colours count as well, since layoutText copies them into the
  // quads.
  return w == width && h == height && atlas == atlasGeneration && item.scale == scale && item.fontSize == fontSize &&
         item.fontStyle == fontStyle && item.alignment == alignment && item.horizontalOverflow == horizontalOverflow &&
         item.verticalOverflow == verticalOverflow && item.lineSpacing == lineSpacing &&
         sameSpans(item, spans, spansVersion);
}

void UiPass::drawText(const ui::DrawItem& item) {
  Color base = item.color;
  if (base.a <= 0.f) return;
  Frame2D f = frameOf(item);
  float wpx = glm::length(f.ex), hpx = glm::length(f.ey);
  if (wpx <= 0.f || hpx <= 0.f) return;
  // Laid out again only when the text, its font settings or its rect's size changed (or the glyph atlas
  // was rebuilt); moving the rect or changing the colour or the visible count reuses the layout.
  TextLayout scratch;
  TextLayout* layout = &scratch;
  const uint64_t atlas = text_->generation();
  if (item.object) {
    layout = &layouts_[item.object];
    // A text replayed by drawCached doesn't get here, so its layout can age out while it is still
    // shown; its next change then lays it out afresh.
    layout->lastFrame = frame_;
  }
  if (!item.object || !layout->valid || !layout->matches(item, wpx, hpx, atlas)) {
    layoutText(item, wpx, hpx, layout->quads);
    layout->valid = true;
    layout->width = wpx;
    layout->height = hpx;
    layout->atlasGeneration = atlas;
    layout->scale = item.scale;
    layout->fontSize = item.fontSize;
    layout->fontStyle = item.fontStyle;
    layout->alignment = item.alignment;
    layout->horizontalOverflow = item.horizontalOverflow;
    layout->verticalOverflow = item.verticalOverflow;
    layout->lineSpacing = item.lineSpacing;
    if (item.object) {
      layout->spans = item.spans;
      layout->spansVersion = item.spansVersion;
    }
  }
  const int visible = item.visibleCharacters;
  painter_.setTexture(text_->texture());
  for (const GlyphQuad& q : layout->quads) {
    // A count of 3 shows indices 0 to 2 and a negative one shows all. The layout covers the hidden
    // characters too, so revealing text step by step doesn't move it.
    if (visible >= 0 && q.index >= visible) continue;
    // A span's colour replaces the base colour but still fades with it: alpha 0.5 under a base of
    // 0.5 gives 0.25.
    const Color c = q.ownColor ? Color{q.color.r, q.color.g, q.color.b, q.color.a * base.a} : base;
    painter_.quad(f, q.f0, q.f1, q.uv0, q.uv1, c);
  }
}

void UiPass::layoutText(const ui::DrawItem& item, float wpx, float hpx, std::vector<GlyphQuad>& out) {
  out.clear();
  const ui::DrawItem* text = &item;
  const float scale = item.scale;

  struct Ch {
    uint32_t cp;
    int style, size;
    Color color;  // the span's own, when it has one
    bool ownColor;
    int index;
    float x = 0, adv = 0;
  };
  std::vector<Ch> chars;
  int fontStyle = static_cast<int>(text->fontStyle);
  for (auto& span : item.spans) {
    int style = fontStyle | (span.bold ? 1 : 0) | (span.italic ? 2 : 0);
    // Only a span's own size is multiplied by the scale: 20 at scale 1.5 is 30 pixels. The item's
    // fontSize is taken as pixels already.
    int size = std::max(1, static_cast<int>(std::lround(span.size > 0 ? span.size * scale : text->fontSize)));
    const bool own = span.color.has_value();
    const Color c = own ? *span.color : Color{};
    int idx = span.firstChar;
    for (uint32_t cp : decodeUtf8(span.text)) chars.push_back({cp, style, size, c, own, idx++});
  }
  // Lines: explicit breaks, then greedy word wrap.
  struct Line {
    size_t from, to;
    float width = 0;
    int lineSkip = 0, ascent = 0;
  };
  std::vector<Line> lines;
  const bool wrap = text->horizontalOverflow == ui::HorizontalOverflow::Wrap;
  size_t i = 0;
  // The `<=` gives an empty text one line and a text ending in a newline an empty last line.
  while (i <= chars.size()) {
    Line line{i, i};
    float x = 0;
    size_t lastSpace = SIZE_MAX;
    uint32_t prev = 0;
    size_t j = i;
    for (; j < chars.size() && chars[j].cp != '\n'; ++j) {
      Ch& ch = chars[j];
      const Glyph& g = text_->glyph(ch.style, ch.size, ch.cp);
      float k = prev ? static_cast<float>(text_->kerning(ch.style, ch.size, prev, ch.cp)) : 0.f;
      // `j > i` puts at least one character on each line, so the loop advances however narrow the
      // rect is. Spaces may hang over the edge. With advances of 10 and a width of 35, "aa bb"
      // reaches 40 at the first b, goes back to the space, and "bb" starts the next line.
      if (wrap && x + k + g.advance > wpx + 0.5f && j > i && ch.cp != ' ') {
        if (lastSpace != SIZE_MAX && lastSpace > i) {
          j = lastSpace;  // break at the last space; it is swallowed
          break;
        }
        break;  // a word longer than the line breaks mid-word
      }
      ch.x = x + k;
      ch.adv = static_cast<float>(g.advance);
      x = ch.x + ch.adv;
      if (ch.cp == ' ') lastSpace = j;
      prev = ch.cp;
    }
    line.to = j;
    // Width without trailing spaces.
    line.width = 0;
    // Hanging spaces would otherwise shift centred and right-aligned lines.
    for (size_t q = line.from; q < line.to; ++q)
      if (chars[q].cp != ' ') line.width = std::max(line.width, chars[q].x + chars[q].adv);
    int baseSize = std::max(1, static_cast<int>(std::lround(text->fontSize)));
    // The item's base font sets the minimum, so an empty line still has a height.
    FontMetrics m = text_->metrics(fontStyle, baseSize);
    line.lineSkip = m.lineSkip;
    line.ascent = m.ascent;
    for (size_t q = line.from; q < line.to; ++q) {
      FontMetrics cm = text_->metrics(chars[q].style, chars[q].size);
      line.lineSkip = std::max(line.lineSkip, cm.lineSkip);
      line.ascent = std::max(line.ascent, cm.ascent);
    }
    lines.push_back(line);
    if (j >= chars.size()) break;
    i = j + 1;  // past the break (newline or wrapping space)
    if (j < chars.size() && chars[j].cp != '\n' && chars[j].cp != ' ') i = j;  // mid-word break keeps the char
  }
  // Vertical layout.
  std::vector<float> tops;
  float y = 0;
  for (auto& l : lines) {
    tops.push_back(y);
    y += l.lineSkip * text->lineSpacing;
  }
  size_t shown = lines.size();
  if (text->verticalOverflow == ui::VerticalOverflow::Truncate) {
    shown = 0;
    // A line is kept when at least its upper half fits. With a skip of 20 and spacing 1.5 the tops
    // are 0, 30 and 60; a height of 45 keeps two lines, as 30 + 10 fits and 60 + 10 doesn't.
    for (size_t q = 0; q < lines.size(); ++q)
      if (tops[q] + lines[q].lineSkip * 0.5f <= hpx) shown = q + 1;
  }
  float total = 0;
  // The last line counts without the extra spacing, here 30 + 20 = 50, so spacing doesn't push the
  // block off centre.
  if (shown > 0) total = tops[shown - 1] + lines[shown - 1].lineSkip;
  int a = static_cast<int>(text->alignment);
  // Column and row of a 3x3 grid: value 5 gives hFrac 1 and vFrac 0.5, right and middle.
  float hFrac = (a % 3) * 0.5f, vFrac = (a / 3) * 0.5f;
  float y0 = (hpx - total) * vFrac;
  for (size_t q = 0; q < shown; ++q) {
    const Line& l = lines[q];
    float x0 = (wpx - l.width) * hFrac;
    for (size_t c = l.from; c < l.to; ++c) {
      const Ch& ch = chars[c];
      const Glyph& g = text_->glyph(ch.style, ch.size, ch.cp);
      // Nothing to draw, but its advance was already counted in the line.
      if (!g.valid) continue;
      FontMetrics cm = text_->metrics(ch.style, ch.size);
      // Glyph bitmaps start at their font's ascent line; align baselines across sizes.
      float gx = x0 + ch.x + g.offsetX;
      float gy = y0 + tops[q] + (l.ascent - cm.ascent);
      // Pixels run down from the rect's top and fractions run up, so `fa` is the glyph's bottom
      // left and pairs with v1. Storing fractions lets the quads follow the rect when it moves or
      // turns.
      Vec2 fa{gx / wpx, 1.f - (gy + g.height) / hpx}, fb{(gx + g.width) / wpx, 1.f - gy / hpx};
      out.push_back({fa, fb, {g.u0, g.v1}, {g.u1, g.v0}, ch.color, ch.ownColor, ch.index});
    }
  }
}

}  // namespace engine::render
