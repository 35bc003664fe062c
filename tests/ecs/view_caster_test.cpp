// The contract cast reused per most-derived type: alternating kinds, misses and nulls.
#include <gtest/gtest.h>

#include "ecs/views/linkable_view.hpp"
#include "ecs/views/view_caster.hpp"
#include "engine/core/engine.hpp"

namespace {

// Checks that ViewCaster returns the same pointer as a plain dynamic_cast over a mixed run of
// views. ILinkable is a virtual base here, so the offset to IWithValue depends on the most-derived
// type.
class IWithValue : public virtual ecs::views::ILinkable {
 public:
  virtual int Value() const = 0;
};
// Non-empty and polymorphic, so as a first base it shifts the bases that follow.
class Padding {
 public:
  virtual ~Padding() = default;
  long pad[3] = {};
};
class OneView : public ecs::views::LinkableView, public IWithValue {
 public:
  int Value() const override { return 1; }
};
class OtherView : public Padding, public ecs::views::LinkableView, public IWithValue {  // another offset
 public:
  int Value() const override { return 2; }
};
class PlainView : public ecs::views::LinkableView {};

TEST(ViewCasterTest, SameAnswersAsACastWhateverTheOrder) {
  engine::Engine eng;
  auto* a = &engine::Object::create("A")->addComponent<OneView>();
  auto* a2 = &engine::Object::create("A2")->addComponent<OneView>();
  auto* b = &engine::Object::create("B")->addComponent<OtherView>();
  auto* p = &engine::Object::create("P")->addComponent<PlainView>();
  ecs::views::ViewCaster<IWithValue> cast;
  // Mixes repeats, changes of type, misses in a row and a null, so an answer remembered for one
  // type and wrongly given to another would show.
  ecs::views::ILinkable* order[] = {a, a2, b, a, p, p, b, b, nullptr, a2, p, a};
  for (ecs::views::ILinkable* v : order) {
    IWithValue* expected = v ? dynamic_cast<IWithValue*>(v) : nullptr;
    EXPECT_EQ(cast(v), expected);
    if (expected) {
      EXPECT_EQ(cast(v)->Value(), expected->Value());
    }
  }
}

}  // namespace
