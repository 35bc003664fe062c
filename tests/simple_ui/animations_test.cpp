// Tween animations laid out on a timeline, their warnings and errors, the players, and the UI helpers.
#include <functional>

#include "engine/core/instantiate.hpp"
#include "engine/core/time.hpp"
#include "simple_ui/animations/zarn_anim.hpp"
#include "simple_ui/extensions/ui_extensions.hpp"
#include "sui_fixture.hpp"
#include "tween/sequence.hpp"

namespace sui_test {
namespace {

using namespace simple_ui::animations;
using namespace simple_ui::extensions;

// Adds a factory for targets under the canvas and one for linear x-moves, which the tests turn
// into other tweener types by changing a few fields.
class AnimationTest : public SuiTest {
 protected:
  Object* target(const std::string& name = "T") { return Object::createWith<RectTransform>(name, &canvas->transform()); }
  // The ease is set to Linear so that positions can be worked out by hand: a move from 0 to 100
  // over 1 s stands near 50 after 0.5 s.
  static TweenerPreset move(Object* o, Anchor anchor, float duration, float to = 100.f) {
    TweenerPreset p;
    p.tweenerType = TweenerType::LocalMoveX;
    p.target = o;
    p.anchor = anchor;
    p.duration = duration;
    p.endValue = to;
    p.ease = tween::Ease::Linear;
    return p;
  }
  // Turns seconds into whole frames at 60 a second, so 0.5 gives 30 frames and 0.6 gives 36. Tests
  // that wait for an end run somewhat longer than the tween, so that rounding cannot leave it a
  // frame short.
  void seconds(float s) { engine_->runFrames(static_cast<int>(std::lround(s * 60.f))); }
};

TEST_F(AnimationTest, TimelineAnchors) {
  // There is one start for each preset that makes a tween. An interval makes none, so the second
  // case has three presets but two starts.
  struct Case {
    const char* name;
    std::vector<std::pair<Anchor, float>> presets;  // anchor and duration (or interval)
    std::vector<float> starts;
    float end;
  };
  // Append starts at the end of the sequence so far, Join together with the tween before it, and
  // Follow where that tween ends. In the first case the 0.5 s join starts at 0, so the follow
  // starts at 0.5 and ends at 1.5, past the first tween's end at 1. In the last, the insert at 2
  // ends at 2.5, where the append starts, which gives 3.5.
  const Case cases[] = {
      {"append, join, follow", {{Anchor::Append, 1.f}, {Anchor::Join, 0.5f}, {Anchor::Follow, 1.f}}, {0, 0, 0.5f}, 1.5f},
      {"interval between appends", {{Anchor::Append, 1.f}, {Anchor::AppendInterval, 0.5f}, {Anchor::Append, 1.f}},
       {0, 1.5f}, 2.5f},
      {"insert then join", {{Anchor::Insert, 0.5f}, {Anchor::Join, 0.25f}, {Anchor::Append, 1.f}}, {2, 2, 2.5f}, 3.5f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TweenAnimation anim;
    for (auto [anchor, d] : c.presets) {
      TweenerPreset p = move(target(), anchor, d);
      // The case's number is used as the duration or as the interval, depending on the anchor. An
      // insert needs a place as well, and 2 s is used for it throughout.
      if (anchor == Anchor::AppendInterval) p.interval = d;
      if (anchor == Anchor::Insert) p.insertAt = 2.f;
      anim.tweenerPresets.push_back(p);
    }
    auto seq = anim.PlaySequence();
    ASSERT_TRUE(seq);
    ASSERT_EQ(anim.LastTimeline().size(), c.starts.size());
    for (size_t i = 0; i < c.starts.size(); ++i) EXPECT_FLOAT_EQ(anim.LastTimeline()[i].start, c.starts[i]) << i;
    EXPECT_FLOAT_EQ(anim.LastHook().sequenceEnd, c.end);
    EXPECT_FLOAT_EQ(seq->duration(), c.end);  // the library's timeline agrees
    // Looks into the sequence's own items to check where the tweens were really placed, apart from
    // what LastTimeline reports. The items are compared in order of start time, hence the sorted
    // copy of the expected starts.
    auto* core = static_cast<tween::detail::SequenceCore*>(seq->core());
    std::vector<float> placed;
    for (auto& item : core->items) placed.push_back(item.at);
    std::vector<float> expected = c.starts;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(placed, expected);
    anim.StopSequence(false);
  }
}

TEST_F(AnimationTest, PlayingTwiceAndStoppingIdleWarn) {
  TweenAnimation anim;
  Object* o = target();
  anim.tweenerPresets.push_back(move(o, Anchor::Append, 0.5f));
  LogCapture log;
  anim.StopSequence(true);
  EXPECT_TRUE(log.contains(LogLevel::Warning, "Attempt to stop animation while none is playing."));
  ASSERT_TRUE(anim.PlaySequence());
  EXPECT_TRUE(anim.isPlaying());
  // A play refused because one is running returns an empty sequence and must leave the running one
  // alone: the move still reaches 100 within the 36 frames that follow.
  EXPECT_FALSE(anim.PlaySequence());
  EXPECT_TRUE(log.contains(LogLevel::Warning, "Attempt to play animation while it is playing."));
  seconds(0.6f);
  EXPECT_FALSE(anim.isPlaying());  // completion killed it
  EXPECT_FLOAT_EQ(o->transform().localPosition().x, 100.f);
  EXPECT_TRUE(anim.PlaySequence());  // idle again
}

TEST_F(AnimationTest, UnsetEaseIsOutQuadAndLoopsAndTimeScaleApply) {
  TweenAnimation anim;
  Object* o = target();
  TweenerPreset p = move(o, Anchor::Append, 1.f);
  p.ease = tween::Ease::Unset;
  anim.tweenerPresets.push_back(p);
  anim.PlaySequence();
  seconds(0.5f);
  // Out-quad is 1 - (1 - t)^2, so t = 0.5 gives 0.75 and x is near 75. A linear ease would give
  // 50, which the tolerance rules out.
  EXPECT_NEAR(o->transform().localPosition().x, 75.f, 1.5f);  // out-quad at half time
  anim.StopSequence(false);

  TweenAnimation looped;
  looped.tweenerPresets.push_back(move(target("L"), Anchor::Append, 1.f));
  looped.loops = 3;
  looped.loopType = tween::LoopType::Yoyo;
  looped.timeScale = 2.f;
  auto seq = looped.PlaySequence();
  EXPECT_EQ(seq->loops(), 3);
  EXPECT_FLOAT_EQ(seq->timeScale(), 2.f);
  // Passing true counts the loops, so three loops of 1 s make 3 s. The time scale of 2 does not
  // shorten this figure.
  EXPECT_FLOAT_EQ(seq->duration(true), 3.f);
}

// A screen that animates over a paused game: the unscaled flag (and a copy of it) plays on at time
// scale 0, a plain animation waits.
TEST_F(AnimationTest, UnscaledPlaysWhileGameTimeStands) {
  TweenAnimation plain, unscaled;
  Object* a = target("A");
  Object* b = target("B");
  plain.tweenerPresets.push_back(move(a, Anchor::Append, 0.5f));
  unscaled.tweenerPresets.push_back(move(b, Anchor::Append, 0.5f));
  unscaled.unscaled = true;
  // The copy takes the unscaled flag with it but owns its list of presets, so giving it another
  // target leaves the original animating b.
  TweenAnimation copy = unscaled;
  Object* c = target("C");
  copy.tweenerPresets[0].target = c;
  engine::Time::setTimeScale(0.f);
  plain.PlaySequence();
  unscaled.PlaySequence();
  copy.PlaySequence();
  seconds(0.6f);
  // The time scale is global, so it is put back before the checks. No frame runs between here and
  // them, so the plain animation is still seen at 0.
  engine::Time::setTimeScale(1.f);
  EXPECT_FLOAT_EQ(a->transform().localPosition().x, 0.f);
  EXPECT_FLOAT_EQ(b->transform().localPosition().x, 100.f);
  EXPECT_FLOAT_EQ(c->transform().localPosition().x, 100.f);
}

TEST_F(AnimationTest, StopWithResetReturnsToTheStart) {
  // Stopping without a reset does not leave the target where it was: it completes the move, so x
  // jumps from about 50 to 100. With a reset, x goes back to 0.
  struct Case {
    bool reset;
    float expectedX;
  };
  for (Case c : {Case{true, 0.f}, Case{false, 100.f}}) {
    SCOPED_TRACE(c.reset);
    Object* o = target();
    TweenAnimation anim;
    anim.tweenerPresets.push_back(move(o, Anchor::Append, 1.f));
    // The handle is kept to show that stopping ends the sequence itself and not just the
    // animation's record of it.
    auto seq = anim.PlaySequence();
    seconds(0.5f);
    EXPECT_NEAR(o->transform().localPosition().x, 50.f, 2.f);
    anim.StopSequence(c.reset);
    EXPECT_FALSE(anim.isPlaying());
    EXPECT_FALSE(seq->isActive());
    EXPECT_FLOAT_EQ(o->transform().localPosition().x, c.expectedX);
    // Twelve more frames show that nothing is still driving the target after the stop.
    seconds(0.2f);
    EXPECT_FLOAT_EQ(o->transform().localPosition().x, c.expectedX);
  }
}

// Each tweener type animates its own component and property to the preset's end value.
TEST_F(AnimationTest, EveryTweenerTypeReachesItsEndValue) {
  using Values = std::vector<float>;
  auto v3 = [](Vec3 v) { return Values{v.x, v.y, v.z}; };
  auto v2 = [](Vec2 v) { return Values{v.x, v.y}; };
  auto rgba = [](const Color& c) { return Values{c.r, c.g, c.b, c.a}; };
  // Single-number types take endValue, vector types take endVector, and Color uses the colour set
  // in the loop below. The read function returns the whole property as floats, so one comparison
  // serves each type and also catches a component that should have stayed still.
  struct Case {
    TweenerType type;
    float endValue;
    Vec3 endVector;
    std::function<Values(Object*)> read;
    Values expected;
  };
  auto pos = [&](Object* o) { return v3(o->transform().localPosition()); };
  auto scale = [&](Object* o) { return v3(o->transform().localScale()); };
  auto anchored = [&](Object* o) { return v2(rectOf(*o)->anchoredPosition()); };
  auto pivot = [&](Object* o) { return v2(rectOf(*o)->pivot()); };
  auto size = [&](Object* o) { return v2(rectOf(*o)->sizeDelta()); };
  const Vec3 none(0.f);
  // Expected values include the parts a tweener must not touch: ScaleX to 3 gives {3, 1, 1}, and
  // PivotX to 0 leaves y at 0.5. AnchorPos is given {5, 6, 7} and uses only the first two. In the
  // SizeDeltaX and SizeDeltaY rows, the 100 is the size the target already had.
  const Case cases[] = {
      {TweenerType::LocalMoveX, 30, none, pos, {30, 0, 0}},
      {TweenerType::LocalMoveY, -20, none, pos, {0, -20, 0}},
      {TweenerType::LocalMove, 0, {1, 2, 3}, pos, {1, 2, 3}},
      {TweenerType::ScaleUniformly, 2, none, scale, {2, 2, 2}},
      {TweenerType::ScaleX, 3, none, scale, {3, 1, 1}},
      {TweenerType::ScaleY, 0.5f, none, scale, {1, 0.5f, 1}},
      {TweenerType::Scale, 0, {2, 3, 4}, scale, {2, 3, 4}},
      {TweenerType::PunchScale, 0, {0.5f, 0.5f, 0}, scale, {1, 1, 1}},  // a punch comes back
      {TweenerType::LocalRotate, 0, {0, 0, 90}, [&](Object* o) { return v3(o->transform().localEulerAngles()); },
       {0, 0, 90}},
      {TweenerType::AnchorPosX, 40, none, anchored, {40, 0}},
      {TweenerType::AnchorPosY, -40, none, anchored, {0, -40}},
      {TweenerType::AnchorPos, 0, {5, 6, 7}, anchored, {5, 6}},
      {TweenerType::PivotX, 0, none, pivot, {0, 0.5f}},
      {TweenerType::PivotY, 1, none, pivot, {0.5f, 1}},
      {TweenerType::Pivot, 0, {1, 0, 0}, pivot, {1, 0}},
      {TweenerType::SizeDelta, 0, {300, 200, 0}, size, {300, 200}},
      {TweenerType::SizeDeltaX, 300, none, size, {300, 100}},
      {TweenerType::SizeDeltaY, 250, none, size, {100, 250}},
      {TweenerType::FadeCanvas, 0.25f, none, [](Object* o) { return Values{o->getComponent<CanvasGroup>()->alpha}; },
       {0.25f}},
      {TweenerType::FadeImage, 0.5f, none, [&](Object* o) { return rgba(o->getComponent<Image>()->color); },
       {1, 1, 1, 0.5f}},
      {TweenerType::Color, 0, none, [&](Object* o) { return rgba(o->getComponent<Image>()->color); },
       {0.2f, 0.4f, 0.6f, 0.8f}},
      {TweenerType::FadeText, 0.5f, none,
       [&](Object* o) { return rgba(o->transform().child(0)->object().getComponent<Text>()->color); },
       {0, 0, 0, 0.5f}},
      {TweenerType::DoText, 0, none,
       [](Object* o) {
         // The two numbers differ because of the tags: "<b>Hello</b>" shows 5 characters but
         // stores 12. The reveal has to work through the visible count and leave the stored string
         // as it was.
         auto* t = o->transform().child(0)->object().getComponent<Text>();
         return Values{static_cast<float>(t->visibleCharacterCount()), static_cast<float>(t->text().size())};
       },
       {5, 12}},
  };
  for (const Case& c : cases) {
    Object* o = target(std::to_string(static_cast<int>(c.type)));
    o->addComponent<Image>();
    o->addComponent<CanvasGroup>();
    Object* label = Object::createWith<RectTransform>("Label", &o->transform());
    auto& text = label->addComponent<Text>();
    text.color = Color(0, 0, 0, 1);
    text.setText("<b>Hello</b>");
    // The text is on a child, apart from the image, so these two types must be aimed at the label.
    // Their read functions still receive the parent and go down to child 0.
    bool onLabel = c.type == TweenerType::FadeText || c.type == TweenerType::DoText;
    TweenerPreset p = move(onLabel ? label : o, Anchor::Append, 0.2f, c.endValue);
    p.tweenerType = c.type;
    p.endValueVector = c.endVector;
    p.endValueColor = {0.2f, 0.4f, 0.6f, 0.8f};
    TweenAnimation anim;
    anim.tweenerPresets.push_back(p);
    ASSERT_TRUE(anim.PlaySequence()) << static_cast<int>(c.type);
    // The tween takes 12 frames and 18 are run, so the animation must have ended by itself before
    // the value is read.
    seconds(0.3f);
    EXPECT_FALSE(anim.isPlaying());
    Values got = c.read(o);
    ASSERT_EQ(got.size(), c.expected.size());
    for (size_t i = 0; i < got.size(); ++i)
      EXPECT_NEAR(got[i], c.expected[i], 1e-3f) << "type " << static_cast<int>(c.type) << " [" << i << "]";
    o->destroy();
    // The frame carries out the destroy, so the next type starts without this target under the
    // canvas.
    engine_->runFrame();
  }
}

TEST_F(AnimationTest, BadPresetsAreRefusedOrSkipped) {
  // An unknown type is thrown back to the caller. An unsuitable target, tested further down, costs
  // only a warning and the one preset.
  TweenerPreset unknown;
  unknown.tweenerType = static_cast<TweenerType>(99);
  unknown.target = target();
  try {
    (void)unknown.CreateTweener();
    ADD_FAILURE() << "made a tween of an unknown type";
  } catch (const NotImplementedError& e) {
    EXPECT_EQ(std::string(e.what()), "TweenerType '99' is not implemented yet.");
  }
  // Targets without the needed component, or with none at all, are skipped; the rest plays.
  Object* plain = Object::create("Plain");
  struct Case {
    TweenerType type;
    Object* on;
  };
  TweenAnimation anim;
  // Each of the five lacks something its type needs: a CanvasGroup, a Text, a RectTransform, an
  // Image, and in the last case the target itself. That accounts for the five warnings, and leaves
  // the good move alone on the timeline.
  for (Case c : {Case{TweenerType::FadeCanvas, target()}, Case{TweenerType::DoText, target()},
                 Case{TweenerType::AnchorPosX, plain}, Case{TweenerType::Color, target()},
                 Case{TweenerType::FadeImage, nullptr}}) {
    TweenerPreset p = move(c.on, Anchor::Append, 0.2f);
    p.tweenerType = c.type;
    anim.tweenerPresets.push_back(p);
  }
  Object* good = target("Good");
  anim.tweenerPresets.push_back(move(good, Anchor::Append, 0.2f));
  // A disabled preset is left out without a warning. Had it been appended, it would start at 0.2 s
  // and be pulling x from 100 towards -50 by the time x is checked.
  TweenerPreset off = move(good, Anchor::Append, 5.f, -50.f);
  off.disabled = true;
  anim.tweenerPresets.push_back(off);
  LogCapture log;
  auto seq = anim.PlaySequence();
  ASSERT_TRUE(seq);
  EXPECT_EQ(log.count(LogLevel::Warning), 5u);
  EXPECT_EQ(anim.LastTimeline().size(), 1u);
  seconds(0.3f);
  EXPECT_FLOAT_EQ(good->transform().localPosition().x, 100.f);
}

TEST_F(AnimationTest, TypeWriterKilledHalfWayKeepsTheTextWhole) {
  Object* o = target();
  auto& text = o->addComponent<Text>();
  text.setText("Hello <b>World</b>");
  auto& anim = o->addComponent<ZarnAnim>();
  // Switched off here and on again below because playing starts on enable, and the preset has to
  // be in the list by then.
  o->setActive(false);
  TweenerPreset p = move(o, Anchor::Append, 1.f);
  p.tweenerType = TweenerType::DoText;
  anim.animation.tweenerPresets.push_back(p);
  o->setActive(true);  // plays on enable
  seconds(0.5f);
  // Kept for comparison with the replay: one frame after the restart fewer characters must show
  // than now, which proves that the reveal begins again instead of going on from here.
  int halfWay = text.visibleCharacterCount();
  EXPECT_GT(halfWay, 0);
  EXPECT_LT(halfWay, text.characterCount());
  o->setActive(false);  // killed without completing
  EXPECT_EQ(text.text(), "Hello <b>World</b>");
  o->setActive(true);  // a fresh reveal of the whole text
  EXPECT_TRUE(anim.animation.isPlaying());
  engine_->runFrame();
  EXPECT_LT(text.visibleCharacterCount(), halfWay);
  seconds(1.1f);
  EXPECT_EQ(text.visibleCharacterCount(), text.characterCount());
  // "Hello World" with its space makes 11; the tags around the second word are not counted.
  EXPECT_EQ(text.characterCount(), 11);
  o->setActive(false);  // its sequence finished already: killing it is safe
  EXPECT_FALSE(anim.animation.isPlaying());
}

TEST_F(AnimationTest, ACopiedPlayerPlaysItsOwnSequence) {
  Object* o = target();
  auto& anim = o->addComponent<ZarnAnim>();
  o->setActive(false);
  anim.animation.tweenerPresets.push_back(move(o, Anchor::Append, 1.f));
  o->setActive(true);
  ASSERT_TRUE(anim.animation.isPlaying());
  // The original is copied in mid-play. The copy is active, so it starts a sequence of its own; if
  // the two shared a handle, switching the copy off would stop the original as well.
  Object* copy = instantiate(*o, &canvas->transform());
  auto* copied = copy->getComponent<ZarnAnim>();
  EXPECT_TRUE(copied->animation.isPlaying());
  EXPECT_FALSE(copied->currentTween() == anim.currentTween());
  copy->setActive(false);  // stops the copy's sequence only
  EXPECT_TRUE(anim.animation.isPlaying());
  seconds(1.1f);
  EXPECT_FLOAT_EQ(o->transform().localPosition().x, 100.f);
}

TEST_F(AnimationTest, PlayTweenChecksItsIndexBeforeKilling) {
  Object* o = target();
  auto& player = o->addComponent<ZarnAnimBase>();
  player.animations.resize(2);
  player.animations[0].tweenerPresets.push_back(move(o, Anchor::Append, 1.f));
  player.animations[1].tweenerPresets.push_back(move(o, Anchor::Append, 1.f, -100.f));
  player.PlayTween(0);
  // Keeps hold of the first sequence, because currentTween is replaced by the next successful
  // play.
  tween::Sequence first = player.currentTween;
  // With two animations the valid indices are 0 and 1, so 2 is the first one past the end. The
  // index has to be checked before the running sequence is killed, or a bad call would stop it and
  // start nothing.
  for (int bad : {-1, 2, 7}) EXPECT_THROW(player.PlayTween(bad), std::out_of_range) << bad;
  EXPECT_TRUE(first.isActive());  // nothing was killed
  // With this flag set, the kill finishes the running move. No frame has run since it began, so x
  // = 100 below can come only from that completion, and the second move has not yet been advanced.
  player.isCompleteIfKillTween = true;
  player.PlayTween(1);  // the first is completed, then the second plays
  EXPECT_FALSE(first.isActive());
  EXPECT_FLOAT_EQ(o->transform().localPosition().x, 100.f);
  EXPECT_TRUE(player.animations[1].isPlaying());
  EXPECT_FALSE(player.animations[0].isPlaying());
  // Wired from data: the registry's operation takes the index.
  EXPECT_TRUE(ComponentRegistry::instance().invoke(player, "PlayTween", 0));
  EXPECT_TRUE(player.animations[0].isPlaying());
}

TEST_F(AnimationTest, FillAmountTweenClampsItsEndValue) {
  struct Case {
    float end, expected;
  };
  // The fill starts at 0.5, so each case has to move it: 1.7 is held to 1, -0.2 is held to 0, and
  // 0.4 is within the range and used as it is.
  for (Case c : {Case{1.7f, 1.f}, Case{-0.2f, 0.f}, Case{0.4f, 0.4f}}) {
    Object* o = target();
    auto& img = o->addComponent<Image>();
    img.type = ImageType::SlicedFilled;
    img.setFillAmount(0.5f);
    tween::Tween t = UiExtensions::DOFillAmount(img, c.end, 0.1f);
    EXPECT_EQ(t.target(), &img);
    seconds(0.2f);
    EXPECT_FLOAT_EQ(img.fillAmount(), c.expected) << c.end;
  }
}

TEST_F(AnimationTest, ScrollDistancesAndCentring) {
  Object* view = box("View", canvas, {0, 0}, {400, 400});
  auto& scroll = view->addComponent<ScrollRect>();
  Object* content = Object::createWith<RectTransform>("Content", &view->transform());
  auto& crt = *rectOf(*content);
  // Both anchors lie on the view's top edge, so the content's height is its sizeDelta.y alone, and
  // the length that can be scrolled is that height less the view's 400.
  crt.setAnchors({0, 1}, {1, 1});
  crt.setPivot({0.5f, 1});
  scroll.content = content;
  scroll.horizontal = false;
  struct Case {
    float contentHeight, distance, expected;
  };
  // The result is the distance divided by the hidden length. A height of 1200 hides 800, so 100
  // gives 0.125 and -400 gives -0.5. At 400 or 300 nothing is hidden, and the answer has to be 0
  // instead of a division by zero or a sign turned round.
  for (Case c : {Case{1200, 100, 0.125f}, Case{400, 100, 0.f}, Case{300, 100, 0.f}, Case{1200, -400, -0.5f}}) {
    crt.setSizeDelta({0, c.contentHeight});
    EXPECT_NEAR(UiExtensions::NormalizeScrollDistance(scroll, 1, c.distance), c.expected, 1e-5f) << c.contentHeight;
  }
  EXPECT_EQ(UiExtensions::TransformBoundsTo(nullptr, view->transform()).size, Vec3(0.f));
  // A child 500 below the content's top is brought to the middle of the view.
  crt.setSizeDelta({0, 1200});
  scroll.setVerticalNormalizedPosition(1.f);
  Object* item = box("Item", content, {0, 0}, {100, 100});
  rectOf(*item)->setAnchors({0.5f, 1}, {0.5f, 1});
  rectOf(*item)->setAnchoredPosition({0, -500});
  // The view's middle is 200 below its top and the item is 500 down, so the content has to rise by
  // 300. That is within the 800 it can scroll, so no limit gets in the way of exact centring.
  UiExtensions::ScrollToCenter(scroll, *rectOf(*item), 0.2f, 1);
  seconds(0.3f);
  Bounds b = UiExtensions::TransformBoundsTo(rectOf(*item), view->transform());
  EXPECT_NEAR(b.center.y, 0.f, 1.f);
}

}  // namespace
}  // namespace sui_test

namespace sui_test {
namespace {

// A fade killed half-way (its window closed) ends at a defined alpha, and the next play starts from
// the declared start again, never from where the last one stopped.
TEST_F(AnimationTest, FadesKilledHalfWayThenReplayed) {
  // In all four rows the alpha after a kill is 1, though for different reasons: a killed show is
  // taken to its end, while a killed hide goes back to its start, which leaves the next hide an
  // alpha to fade from.
  struct Case {
    const char* name;
    bool from;      // "from" 0 to the current alpha (a show), else to 0
    bool hide;      // declared a hide animation
    bool byPlayer;  // replayed through ZarnAnimBase (else ZarnAnim, on disable and enable)
    float afterKill;
    float replayStart, replayHalf;
  };
  const Case cases[] = {
      {"show from 0, window closed half-way", true, false, false, 1.f, 0.f, 0.5f},
      {"show from 0, replayed by the player", true, false, true, 1.f, 0.f, 0.5f},
      {"hide to 0, window closed half-way", false, true, false, 1.f, 1.f, 0.5f},
      {"hide to 0, replayed by the player", false, true, true, 1.f, 1.f, 0.5f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Object* o = target();
    auto& group = o->addComponent<CanvasGroup>();
    TweenAnimation fade;
    fade.hide = c.hide;
    // The 0 serves both directions: with "from" set it is the value the fade starts at, otherwise
    // the value it ends at.
    TweenerPreset p = move(o, Anchor::Append, 1.f, 0.f);
    p.tweenerType = TweenerType::FadeCanvas;
    p.from = c.from;
    fade.tweenerPresets.push_back(p);
    ZarnAnim* onEnable = nullptr;
    ZarnAnimBase* player = nullptr;
    // The object is inactive during the set-up, so ZarnAnim first plays with its fade already
    // assigned.
    o->setActive(false);
    if (c.byPlayer) {
      player = &o->addComponent<ZarnAnimBase>();
      player->animations.push_back(fade);
    } else {
      onEnable = &o->addComponent<ZarnAnim>();
      onEnable->animation = fade;
    }
    o->setActive(true);
    if (player) player->PlayTween(0);
    seconds(0.5f);
    EXPECT_NEAR(group.alpha, 0.5f, 0.03f);
    if (player) {
      player->PlayTween(0);  // kills the one in play, starts again
      // The kill and the new start happen within one call, so the alpha shows the replay's start
      // at once, before any frame has run: 0 for a show, 1 for a hide.
      EXPECT_FLOAT_EQ(group.alpha, c.replayStart);
    } else {
      o->setActive(false);  // the window closes
      EXPECT_FLOAT_EQ(group.alpha, c.afterKill);
      // A replay must not take this value up as its start or its end. A hide starting from 0.3
      // would be near 0.15 half way, where 0.5 is expected.
      group.alpha = 0.3f;  // moved by hand meanwhile
      o->setActive(true);
    }
    engine_->runFrame();
    EXPECT_NEAR(group.alpha, c.replayStart, 0.03f);
    seconds(0.5f);
    EXPECT_NEAR(group.alpha, c.replayHalf, 0.03f);
    // With the 31 frames since the replay began, these 36 carry it past its 60-frame length, so
    // the last check sees the finished value.
    seconds(0.6f);
    EXPECT_FLOAT_EQ(group.alpha, c.from ? 1.f : 0.f);
  }
}

}  // namespace
}  // namespace sui_test
