// Collections adding, pooling, resizing, keying and clearing views made from a template.
#include <functional>

#include "engine/core/instantiate.hpp"
#include "simple_ui/collections/template_pool.hpp"
#include "simple_ui/collections/ui_list_collection.hpp"
#include "simple_ui/collections/ui_static_collection.hpp"
#include "simple_ui/collections/ui_unique_collection.hpp"
#include "sui_fixture.hpp"

namespace sui_test {
namespace {

using namespace simple_ui::collections;

struct Greeting {
  std::string text;
};

// Serves as both template and item. In awake it notes whether the greeting is already there, which
// tells injection before waking from injection after it; key and label show which creation values
// arrived.
class ItemView : public UiView, public IParametrizedViewOf<int, std::string>, public IUniqueView<int>,
                 public di::IInjectable {
 public:
  int key = -1;
  std::string label;
  std::shared_ptr<Greeting> greeting;
  bool injectedBeforeAwake = false;
  void Parametrize(int k, std::string l) override {
    key = k;
    label = std::move(l);
  }
  int Key() const override { return key; }
  void injectFields(di::FieldInjector& in) override { in.optional(greeting); }
  void awake() override { injectedBeforeAwake = greeting != nullptr; }
};

class CollectionsTest : public SuiTest {
 protected:
  void SetUp() override {
    SuiTest::SetUp();
    auto& reg = ComponentRegistry::instance();
    // SetUp runs for each test but the registry is shared between them, so the type is added only
    // when it is not there yet.
    if (!reg.find("SuiItemView")) reg.add<ItemView>("SuiItemView");
    Object* t = Object::createWith<RectTransform>("ItemTemplate", &canvas->transform());
    t->setActive(false);  // templates are kept inactive
    templ = &t->addComponent<ItemView>();
    root = Object::createWith<RectTransform>("Root", &canvas->transform());
    ctx = &context([](di::Container& c) { c.bindInstance(std::make_shared<Greeting>(Greeting{"hi"})); });
  }
  // Puts the collection on an object of its own and gives it the fixture's template, root and
  // container by hand, before anything is created. Views go under the shared root, not under the
  // collection's object, unless a test changes collectionRoot.
  template <class C>
  C& make() {
    Object* o = Object::createWith<RectTransform>("Collection", &canvas->transform());
    auto& c = o->addComponent<C>();
    c.templateView = templ;
    c.collectionRoot = &root->transform();
    c.Container = &ctx->container();
    return c;
  }
  // A WeakRef reads as null once its view is gone, so it can be asked after a frame in which a
  // plain pointer may have been left dangling.
  static bool alive(const WeakRef<ItemView>& v) { return v.get() != nullptr; }
  ItemView* templ = nullptr;
  Object* root = nullptr;
  di::Context* ctx = nullptr;
};

TEST_F(CollectionsTest, ListCreatesParametrisedShownViewsUnderTheRoot) {
  auto& list = make<UiListCollection<ItemView, int, std::string>>();
  ItemView* a = list.Create(1, "a");
  ItemView* b = list.Create(2, "b");
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Item(1), b);
  EXPECT_EQ(a->label, "a");
  EXPECT_TRUE(a->IsShow());
  EXPECT_TRUE(a->object().activeInHierarchy());
  EXPECT_EQ(a->transform().parent(), &root->transform());
  EXPECT_TRUE(a->injectedBeforeAwake);  // the container injected the copy before it woke
  EXPECT_EQ(a->greeting->text, "hi");
  // Taken before anything is removed. The second Remove of a comes ahead of the next frame, while
  // the plain pointer can still be used.
  WeakRef<ItemView> wa(a), wb(b);
  list.Remove(a);
  EXPECT_THROW(list.Remove(a), std::invalid_argument);  // no longer in the list
  EXPECT_THROW(list.RemoveAt(5), std::out_of_range);
  EXPECT_THROW(list.Item(-1), std::out_of_range);
  list.Clear();
  engine_->runFrame();
  EXPECT_FALSE(alive(wa));
  EXPECT_FALSE(alive(wb));
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(CollectionsTest, PooledViewsAreReusedAndNeverPooledTwice) {
  auto& pool = make<UiPooledCollection<ItemView>>();
  ItemView* a = pool.Create();
  ItemView* b = pool.Create();
  pool.Despawn(a);
  pool.Despawn(a);  // not live any more: ignored
  EXPECT_EQ(pool.PoolCount(), 1);
  EXPECT_FALSE(a->IsShow());
  EXPECT_EQ(pool.Count(), 1);
  // Moved away while still shown as pooled or spare work would be: Create has to put a reused view
  // back under the root, not just show it.
  a->transform().setParent(nullptr);
  EXPECT_EQ(pool.Create(), a);  // the same object again, shown and re-parented
  EXPECT_TRUE(a->IsShow());
  EXPECT_EQ(a->transform().parent(), &root->transform());
  // Clearing returns views to the pool instead of destroying them. Both a and b are live here and
  // the pool is empty, so it ends up with two, and b is merely inactive.
  pool.Clear();
  engine_->runFrame();
  EXPECT_EQ(pool.Count(), 0);
  EXPECT_EQ(pool.PoolCount(), 2);
  EXPECT_FALSE(b->object().activeSelf());
  EXPECT_TRUE(alive(WeakRef<ItemView>(b)));
}

TEST_F(CollectionsTest, ResizeGrowsShrinksOldestFirstAndClampsAtZero) {
  auto& list = make<UiResizableListCollection<ItemView>>();
  list.Resize(3);
  ASSERT_EQ(list.Count(), 3);
  WeakRef<ItemView> first(list.Item(0)), second(list.Item(1)), third(list.Item(2));
  // Going from 3 to 1 takes items 0 and 1 away, so the third view moves to index 0. Code that
  // holds an index across a resize would then be looking at another view.
  list.Resize(1);
  engine_->runFrame();
  EXPECT_FALSE(alive(first));
  EXPECT_FALSE(alive(second));
  EXPECT_EQ(list.Item(0), third.get());
  list.Resize(-2);
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(CollectionsTest, KeyedCollectionsRefuseDuplicatesBeforeCreating) {
  auto& keyed = make<UiUniqueCollection<int, ItemView, std::string>>();
  keyed.Create(7, "seven");
  // Counted before the refused Create, because a duplicate noticed only after the view was built
  // would leave a stray child under the root.
  size_t children = root->transform().childCount();
  EXPECT_THROW(keyed.Create(7, "again"), std::invalid_argument);
  EXPECT_EQ(root->transform().childCount(), children);  // no view was made
  EXPECT_EQ(keyed.Count(), 1);
  EXPECT_EQ(keyed.Item(7)->label, "seven");
  EXPECT_THROW(keyed.Item(8), std::out_of_range);
  keyed.Remove(8);  // a missing key is a no-op
  EXPECT_TRUE(keyed.Contains(7));
  keyed.Remove(7);
  EXPECT_FALSE(keyed.Contains(7));

  auto& ordered = make<UiUniqueOrderedCollection<int, ItemView, std::string>>();
  for (int k : {5, 1, 3}) ordered.Create(k, std::to_string(k));
  std::vector<int> keys;
  for (ItemView* v : ordered.GetEnumerator()) keys.push_back(v->Key());
  EXPECT_EQ(keys, (std::vector<int>{5, 1, 3}));  // creation order, whatever the keys
  // A missing key gives null here, while the unordered collection throws, so a caller moving from
  // one to the other has to change how it handles that case.
  EXPECT_EQ(ordered.Item(9), nullptr);
  EXPECT_THROW(ordered.Create(1, "dup"), std::invalid_argument);
  ordered.Remove(9);
  ordered.Remove(1);
  EXPECT_EQ(ordered.Count(), 2);
  ordered.Clear();
  EXPECT_EQ(ordered.Count(), 0);
}

TEST_F(CollectionsTest, StaticCollectionsForgetOrDestroyEditorMembers) {
  Object* holder = Object::createWith<RectTransform>("Static", &canvas->transform());
  auto& list = holder->addComponent<UiStaticCollection<ItemView>>();
  std::vector<WeakRef<ItemView>> members;
  for (int i = 0; i < 3; ++i) {
    Object* o = Object::createWith<RectTransform>(tagged("M", i), &holder->transform());
    auto& v = o->addComponent<ItemView>();
    v.key = i;
    list.Views.push_back(&v);
    members.emplace_back(&v);
  }
  // RemoveAt destroys its member, while Clear only lets go of the others, so after one frame just
  // the first weak reference is empty. The two survivors are used again below.
  list.RemoveAt(0);
  list.Clear();
  engine_->runFrame();
  EXPECT_FALSE(alive(members[0]));
  EXPECT_TRUE(alive(members[1]));  // cleared, not destroyed
  EXPECT_TRUE(alive(members[2]));
  EXPECT_EQ(list.Count(), 0);

  Object* keyedHolder = Object::createWith<RectTransform>("KeyedStatic", &canvas->transform());
  // Kept inactive until views has been filled, since the look-up by key is built from that list on
  // waking.
  keyedHolder->setActive(false);
  auto& keyed = keyedHolder->addComponent<UiUniqueStaticCollection<int, ItemView>>();
  keyed.views = {members[1].get(), members[2].get()};
  keyedHolder->setActive(true);  // builds the look-up when it wakes
  EXPECT_EQ(keyed.Item(2), members[2].get());
  // No member has key 5, so nothing happens; removing key 1 destroys its view, which the weak
  // reference shows after the next frame.
  keyed.Remove(5);
  keyed.Remove(1);
  engine_->runFrame();
  EXPECT_FALSE(alive(members[1]));
  EXPECT_EQ(keyed.Count(), 1);
}

TEST_F(CollectionsTest, ACopiedCollectionKeepsItsOwnViews) {
  auto& reg = ComponentRegistry::instance();
  using List = UiListCollection<ItemView, int, std::string>;
  if (!reg.find("SuiItemList")) reg.add<List>("SuiItemList");
  auto& list = make<List>();
  // The root is moved inside the collection's own object so that its views are copied along with
  // it and the copy can refer to its own. Under the fixture's shared root they would lie outside
  // the copied tree, as the template does.
  Object* ownRoot = Object::createWith<RectTransform>("OwnRoot", &list.transform());
  list.collectionRoot = &ownRoot->transform();
  list.Create(1, "a");
  list.Create(2, "b");
  Object* copyObject = instantiate(list.object(), &canvas->transform());
  auto* copy = copyObject->getComponent<List>();
  ASSERT_EQ(copy->Count(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_NE(copy->Item(i), list.Item(i));
    EXPECT_TRUE(copy->Item(i)->transform().isChildOf(&copyObject->transform()));
    EXPECT_EQ(copy->Item(i)->label, list.Item(i)->label);
  }
  EXPECT_EQ(copy->templateView.get(), templ);  // outside the copied tree: the same template
  // If the copy still referred to the original's views, this would destroy them and the checks on
  // the original would fail.
  copy->Clear();
  engine_->runFrame();
  EXPECT_EQ(list.Count(), 2);
  EXPECT_TRUE(list.Item(0)->object().activeInHierarchy());
}

// Views destroyed elsewhere (the object or the view component, flushed or still pending) leave every
// collection and the pool: counts, look-ups, enumeration and clear stay right and touch no freed view.
TEST_F(CollectionsTest, ViewsDestroyedElsewhereAreDropped) {
  // Gives each kind of collection the same few operations, so that one loop can test them all
  // whatever their type.
  struct Ops {
    std::vector<ItemView*> views;  // three, the second is destroyed from outside
    std::function<int()> count;
    std::function<std::vector<ItemView*>()> enumerate;
    std::function<void()> clear;
  };
  // The functions hold the collection by reference. That works because it is a component on an
  // object under the canvas, which outlives the call that made it.
  auto asOps = [](auto& c, std::vector<ItemView*> v) {
    return Ops{std::move(v), [&c] { return c.Count(); }, [&c] { return c.GetEnumerator(); }, [&c] { c.Clear(); }};
  };
  auto created = [](auto& c) {
    std::vector<ItemView*> v;
    for (int k = 1; k <= 3; ++k) v.push_back(c.Create(k, tagged("v", k)));
    return v;
  };
  // Static collections are given existing views instead of creating them, so these are made by
  // hand with the same keys, 1 to 3, that the created ones get.
  auto members = [this](Object* holder) {
    std::vector<ItemView*> v;
    for (int k = 1; k <= 3; ++k) {
      Object* o = Object::createWith<RectTransform>(tagged("M", k), &holder->transform());
      v.push_back(&o->addComponent<ItemView>());
      v.back()->key = k;
    }
    return v;
  };
  struct Kind {
    const char* name;
    std::function<Ops()> make;
  };
  std::vector<std::shared_ptr<TemplatePool<ItemView>>> pools;
  const Kind kinds[] = {
      {"list", [&] { auto& c = make<UiListCollection<ItemView, int, std::string>>(); return asOps(c, created(c)); }},
      {"pooled",
       [&] {
         auto& c = make<UiPooledCollection<ItemView, int, std::string>>();
         auto v = created(c);
         c.Despawn(v[2]);  // one spare in the pool
         // Takes the spare out again. The pool hands back the same object, so v still lists the
         // three live views and the count is 3, as it is for the other kinds.
         c.Create(3, "again");
         return asOps(c, v);
       }},
      {"keyed", [&] { auto& c = make<UiUniqueCollection<int, ItemView, std::string>>(); return asOps(c, created(c)); }},
      {"keyed in order",
       [&] { auto& c = make<UiUniqueOrderedCollection<int, ItemView, std::string>>(); return asOps(c, created(c)); }},
      {"static",
       [&] {
         Object* holder = Object::createWith<RectTransform>("Static", &canvas->transform());
         auto& c = holder->addComponent<UiStaticCollection<ItemView>>();
         auto v = members(holder);
         for (ItemView* m : v) c.Views.emplace_back(m);
         return asOps(c, v);
       }},
      {"keyed static",
       [&] {
         Object* holder = Object::createWith<RectTransform>("KeyedStatic", &canvas->transform());
         holder->setActive(false);
         auto& c = holder->addComponent<UiUniqueStaticCollection<int, ItemView>>();
         auto v = members(holder);
         for (ItemView* m : v) c.views.emplace_back(m);
         holder->setActive(true);
         return asOps(c, v);
       }},
      {"template pool",
       [&] {
         auto pool = std::make_shared<TemplatePool<ItemView>>(templ, &root->transform(), 3);
         pools.push_back(pool);
         std::vector<ItemView*> v;
         for (int i = 0; i < 3; ++i) {
           v.push_back(pool->GetFirstAvailable());
           // A copy counts as free while it is inactive, so each one is activated before the next
           // is asked for; otherwise the same copy could be handed out again.
           v.back()->object().setActive(true);
         }
         return Ops{v, [pool] { return static_cast<int>(pool->Size()); }, [pool] { return pool->GetActiveTemplates(); },
                    [pool] { pool->ReleaseAll(); }};
       }},
  };
  for (const auto& k : kinds) {
    // Each kind runs four times. Flushed means that a frame has carried out the destruction;
    // pending means that it has only been requested, so the view still exists but already has to
    // be left out.
    for (bool flushed : {true, false}) {
      for (bool componentOnly : {false, true}) {
        SCOPED_TRACE(std::string(k.name) + (flushed ? ", flushed" : ", pending") +
                     (componentOnly ? ", view component removed" : ", object destroyed"));
        Ops ops = k.make();
        ASSERT_EQ(ops.count(), 3);
        // In the flushed runs this pointer dangles after the frame, so from then on only its
        // address is compared.
        ItemView* gone = ops.views[1];
        if (componentOnly) gone->object().removeComponent(*gone);
        else gone->object().destroy();
        if (flushed) engine_->runFrame();
        EXPECT_EQ(ops.count(), 2);
        auto live = ops.enumerate();
        EXPECT_EQ(live.size(), 2u);
        for (ItemView* v : live) {
          ASSERT_NE(v, nullptr);
          EXPECT_NE(v, gone);
          EXPECT_FALSE(v->destroyed());
        }
        ops.clear();
        engine_->runFrame();
        // The frame before this has carried out whatever the first clear asked for, so the second
        // one meets a collection that is already empty.
        ops.clear();  // twice: the same request again is harmless
        EXPECT_TRUE(ops.enumerate().empty());
      }
    }
  }
}

// Storage and factory of the same creation values are one interface; a list or pool is also an IUiCollection.
TEST_F(CollectionsTest, JoinedInterfacesCreateAndStore) {
  auto& list = make<UiListCollection<ItemView, int, std::string>>();
  auto& pooled = make<UiPooledCollection<ItemView, int, std::string>>();
  auto& keyed = make<UiUniqueCollection<int, ItemView, std::string>>();
  IUiListCollection<ItemView, int, std::string>& asList = list;
  IUiPooledCollection<ItemView, int, std::string>& asPooled = pooled;
  IUiUniqueCollection<int, ItemView, std::string>& asKeyed = keyed;
  // All three convert to the same base interface, so the loop can create and count without knowing
  // which collection keeps the view.
  std::vector<IUiCollection<ItemView, int, std::string>*> plain = {&asList, &asPooled, &asKeyed};
  for (auto* c : plain) {
    ItemView* v = c->Create(4, "four");
    EXPECT_EQ(v->label, "four");
    EXPECT_EQ(c->Count(), 1);
  }
  EXPECT_EQ(asList.Item(0)->Key(), 4);
  asPooled.Despawn(asPooled.GetEnumerator().front());
  EXPECT_EQ(asPooled.Count(), 0);
  EXPECT_TRUE(asKeyed.Contains(4));
  // The pooled collection is already empty after its despawn, while the other two hold one view
  // each; Clear has to manage both states.
  for (auto* c : plain) c->Clear();
  for (auto* c : plain) EXPECT_EQ(c->Count(), 0);
}

TEST_F(CollectionsTest, TemplatePoolHandsOutInactiveCopiesAndGrows) {
  Object* t = Object::createWith<RectTransform>("PoolTemplate", &canvas->transform());
  auto& tv = t->addComponent<ItemView>();
  // The template is passed in while active and is switched off by the pool, which makes two copies
  // at once.
  TemplatePool<ItemView> pool(&tv, &root->transform(), 2);
  EXPECT_FALSE(t->activeSelf());
  EXPECT_EQ(pool.Size(), 2u);
  ItemView* a = pool.GetFirstAvailable();
  EXPECT_FALSE(a->object().activeSelf());  // the caller activates it
  // The pool tells a free copy from a used one by its active flag. Without this line the next
  // request could return a again, and no third copy would be needed further down.
  a->object().setActive(true);
  ItemView* b = pool.GetFirstAvailable();
  EXPECT_NE(a, b);
  b->object().setActive(true);
  ItemView* c = pool.GetFirstAvailable();  // both in use: a third copy, active
  EXPECT_TRUE(c->object().activeSelf());
  EXPECT_EQ(pool.Size(), 3u);
  EXPECT_EQ(pool.GetActiveTemplates().size(), 3u);
  c->transform().setLocalScale(Vec3(2.f));
  pool.SetAllToScaleOne();
  EXPECT_EQ(c->transform().localScale(), Vec3(1.f));
  pool.Release(&tv);  // not a pooled copy: left alone
  pool.Release(a);
  EXPECT_EQ(pool.GetActiveTemplates().size(), 2u);
  pool.ReleaseAll();
  EXPECT_TRUE(pool.GetActiveTemplates().empty());
}

}  // namespace
}  // namespace sui_test
