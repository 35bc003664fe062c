// Signal bus delivery rules, identifiers, streams and the ends of subscriptions.
#include <gtest/gtest.h>

#include "di/container.hpp"
#include "di/signal_bus.hpp"
#include "engine/core/log.hpp"
#include "reactive/disposable.hpp"

namespace {

// Small payload structs are sent through a signal bus while lambdas record what they hear in local
// variables, and the tests compare that record with the expected order or count. A signal has to
// be declared before it is fired or subscribed to, or the bus throws std::logic_error. An
// identifier such as a Layer value makes a separate signal of the same type. Buses can be chained
// to a parent, in which case a signal is handled by the nearest bus that declares it.
struct SignalHp {
  int hp = 0;
};
struct SignalOpenWindow {
  std::string name;
};
// The numeric values show up in log text: the warning test expects "Layer(0)" for Local, so
// renumbering breaks it.
enum class Layer { Local = 0, Project = 1 };

TEST(SignalBus, DeliversInSubscriptionOrderWithReentryAtOnce) {
  di::SignalBus bus;
  bus.declareSignal<SignalHp>();
  std::vector<std::string> log;
  bus.subscribe<SignalHp>([&](const SignalHp& s) {
    log.push_back("a" + std::to_string(s.hp));
    // The guard ends the recursion: the nested fire carries 2, which does not fire again.
    if (s.hp == 1) bus.fire(SignalHp{2});  // re-enters before b hears 1
  });
  bus.subscribe<SignalHp>([&](const SignalHp& s) { log.push_back("b" + std::to_string(s.hp)); });
  bus.fire(SignalHp{1});
  // The fire of 1 logs a1, the nested fire runs to its end with a2 and b2, and only then does the
  // outer fire reach b with b1. Queued delivery would give a1, b1, a2, b2 instead.
  EXPECT_EQ(log, (std::vector<std::string>{"a1", "a2", "b2", "b1"}));
}

TEST(SignalBus, SubscribeAndUnsubscribeDuringDelivery) {
  di::SignalBus bus;
  bus.declareSignal<SignalHp>();
  std::vector<std::string> log;
  // Declared ahead of the first subscriber because that lambda captures it by reference; it is
  // filled in below, before anything is fired.
  rx::Disposable second;
  bus.subscribe<SignalHp>([&](const SignalHp& s) {
    log.push_back("first" + std::to_string(s.hp));
    if (s.hp == 1) {
      second.dispose();  // hears nothing more, not even this fire
      // Subscribing in the middle of a fire must not disturb the delivery under way, and the new
      // subscriber starts with the next fire. The hp == 1 guard keeps this to one late subscriber.
      bus.subscribe<SignalHp>([&](const SignalHp& t) { log.push_back("late" + std::to_string(t.hp)); });
    }
  });
  second = bus.subscribe<SignalHp>([&](const SignalHp& s) { log.push_back("second" + std::to_string(s.hp)); });
  bus.fire(SignalHp{1});
  bus.fire(SignalHp{2});
  // Neither "second1" nor "late1" may appear: second was disposed before its turn, and late joined
  // after the fire of 1 had begun.
  EXPECT_EQ(log, (std::vector<std::string>{"first1", "first2", "late2"}));
}

TEST(SignalBus, IdentifiersIsolateTwoWindowLayers) {
  di::SignalBus bus;
  bus.declareSignal<SignalOpenWindow>(Layer::Local).requireSubscriber();
  bus.declareSignal<SignalOpenWindow>(Layer::Project).requireSubscriber();
  std::vector<std::string> local, project;
  bus.subscribe<SignalOpenWindow>([&](const SignalOpenWindow& s) { local.push_back(s.name); }, Layer::Local);
  // For a stream the identifier is given to getStream, whereas a direct subscription takes it as
  // the last argument of subscribe.
  auto p = bus.getStream<SignalOpenWindow>(Layer::Project).subscribe([&](const SignalOpenWindow& s) {
    project.push_back(s.name);
  });
  bus.fire(SignalOpenWindow{"Hud"}, Layer::Local);
  bus.fire(SignalOpenWindow{"BlackScreen"}, Layer::Project);
  EXPECT_EQ(local, (std::vector<std::string>{"Hud"}));
  EXPECT_EQ(project, (std::vector<std::string>{"BlackScreen"}));
  // Without an identifier it is another signal, and not declared.
  EXPECT_THROW(bus.fire(SignalOpenWindow{"x"}), std::logic_error);
  p.dispose();
  // The signal is still declared, so firing it with nobody left does not throw even though it
  // requires a subscriber; the list just stays at one entry.
  bus.fire(SignalOpenWindow{"Again"}, Layer::Project);
  EXPECT_EQ(project.size(), 1u);
}

TEST(SignalBus, RequiredSignalWithoutSubscriberWarns) {
  engine::LogCapture capture;
  di::SignalBus bus;
  bus.declareSignal<SignalOpenWindow>(Layer::Local).requireSubscriber();
  bus.declareSignal<SignalHp>();
  // This signal was declared without requireSubscriber, so having no listener is silent. The count
  // is checked before the next fire, which does warn.
  bus.fire(SignalHp{1});
  EXPECT_EQ(capture.count(engine::LogLevel::Warning), 0u);
  bus.fire(SignalOpenWindow{"Hud"}, Layer::Local);
  EXPECT_TRUE(capture.contains(engine::LogLevel::Warning, "[SignalBus]")) << capture.lines().size();
  EXPECT_TRUE(capture.contains("SignalOpenWindow"));
  EXPECT_TRUE(capture.contains("Layer(0)"));
}

TEST(SignalBus, UndeclaredOrTwiceDeclaredIsAnError) {
  di::SignalBus bus;
  EXPECT_THROW(bus.fire(SignalHp{}), std::logic_error);
  EXPECT_THROW(bus.subscribe<SignalHp>([](const SignalHp&) {}), std::logic_error);
  bus.declareSignal<SignalHp>();
  // Declaring the same type again with the same identifier throws; the two Layer declarations
  // above are allowed because their identifiers differ.
  EXPECT_THROW(bus.declareSignal<SignalHp>(), std::logic_error);
}

TEST(SignalBus, ChildBusSeesParentDeclarationsAndEndsItsSubscriptions) {
  di::Container project;
  di::declareSignal<SignalHp>(project);
  di::Container scene(&project);
  // Gives the scene container a bus of its own instead of the one it would share with the project.
  auto& sceneBus = di::ownSignalBus(scene);
  auto projectBus = project.resolve<di::SignalBus>();
  EXPECT_NE(&sceneBus, projectBus.get());
  std::vector<int> heard;
  // The scene bus does not declare SignalHp itself, so the subscription is held by the project
  // bus. That is why a fire on either bus reaches it and why the project bus counts one
  // subscriber.
  sceneBus.subscribe<SignalHp>([&](const SignalHp& s) { heard.push_back(s.hp); });
  projectBus->fire(SignalHp{3});
  sceneBus.fire(SignalHp{4});
  EXPECT_EQ(heard, (std::vector<int>{3, 4}));
  EXPECT_EQ(projectBus->subscriberCount<SignalHp>(), 1u);
  // A signal declared in the scene stays in the scene.
  di::declareSignal<SignalOpenWindow>(scene, Layer::Local);
  // Lookup goes from child to parent only, so a scene's declaration is invisible to the project.
  EXPECT_FALSE(projectBus->isDeclared<SignalOpenWindow>(Layer::Local));
}

TEST(SignalBus, SubscriptionsEnd) {
  auto parent = std::make_shared<di::SignalBus>();
  parent->declareSignal<SignalHp>();
  int heard = 0;
  auto count = [&](const SignalHp&) { ++heard; };
  {
    di::SignalBus child(parent);
    child.subscribe<SignalHp>(count);
    // Destroyed before the child at the closing brace, being declared after it; each ends only its
    // own subscription.
    rx::CompositeDisposable group;
    parent->subscribe<SignalHp>(count).addTo(group);
    parent->fire(SignalHp{});
    EXPECT_EQ(heard, 2);
  }  // the group and the child bus end theirs
  parent->fire(SignalHp{});
  EXPECT_EQ(heard, 2);
  // A zero count shows that the entries were removed, not merely silenced.
  EXPECT_EQ(parent->subscriberCount<SignalHp>(), 0u);
  auto d = parent->subscribe<SignalHp>(count);
  d.dispose();
  // Disposing twice must be harmless.
  d.dispose();
  parent->fire(SignalHp{});
  EXPECT_EQ(heard, 2);
}

}  // namespace

namespace {
// A subscriber that throws is reported with the signal's name; the others still hear it, whether they
// subscribed directly or through a stream.
TEST(SignalBus, AThrowingSubscriberIsReportedAndTheOthersStillHear) {
  for (bool throwerIsStream : {false, true}) {
    SCOPED_TRACE(throwerIsStream ? "stream thrower" : "direct thrower");
    di::SignalBus bus;
    bus.declareSignal<SignalHp>();
    std::vector<std::string> heard;
    engine::LogCapture logs;
    auto thrower = [](const SignalHp&) { throw std::runtime_error("boom"); };
    // The thrower subscribes first, so both recorders come after it and would miss the signal if
    // its exception stopped the delivery.
    rx::Disposable a = throwerIsStream ? bus.getStream<SignalHp>().subscribe(thrower)
                                       : bus.subscribe<SignalHp>(thrower);
    rx::Disposable b = bus.subscribe<SignalHp>([&](const SignalHp& s) { heard.push_back("direct " + std::to_string(s.hp)); });
    rx::Disposable c = bus.getStream<SignalHp>().subscribe([&](const SignalHp& s) { heard.push_back("stream " + std::to_string(s.hp)); });
    bus.fire(SignalHp{1});
    bus.fire(SignalHp{2});
    EXPECT_EQ(heard, (std::vector<std::string>{"direct 1", "stream 1", "direct 2", "stream 2"}));
    // One error per fire: the thrower stays subscribed after its first exception.
    EXPECT_EQ(logs.count(engine::LogLevel::Error), 2u);
    ASSERT_FALSE(logs.lines().empty());
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(logs.lines().front().text.rfind("[SignalBus] A subscriber of '", 0), 0u) << logs.lines().front().text;
    EXPECT_TRUE(logs.contains(engine::LogLevel::Error, "SignalHp' threw: boom")) << logs.lines().front().text;
  }
}
// Fires are looked up fast after the first; a declaration made later on the firing bus, between it
// and the declaring parent, or of another type still takes effect at once.
TEST(SignalBus, ALaterDeclarationShadowsWhatEarlierFiresFound) {
  auto root = std::make_shared<di::SignalBus>();
  auto middle = std::make_shared<di::SignalBus>(root);
  di::SignalBus leaf(middle);
  root->declareSignal<SignalHp>();
  std::vector<std::string> heard;
  // The inner lambda copies the who pointer, since the parameter is gone once hear returns; the
  // string literals passed in outlive the test.
  auto hear = [&](const char* who) { return [&heard, who](const SignalHp& s) { heard.push_back(who + std::to_string(s.hp)); }; };
  root->subscribe<SignalHp>(hear("root"));
  leaf.fire(SignalHp{1});
  leaf.fire(SignalHp{2});
  // The leaf has already resolved SignalHp to the root twice, so a remembered result must give way
  // to this nearer declaration.
  middle->declareSignal<SignalHp>();
  middle->subscribe<SignalHp>(hear("middle"));
  leaf.fire(SignalHp{3});
  leaf.declareSignal<SignalHp>();
  leaf.subscribe<SignalHp>(hear("leaf"));
  leaf.fire(SignalHp{4});
  root->fire(SignalHp{5});
  // Each fire reaches one bus only: 1 and 2 the root, 3 the middle, 4 the leaf. Firing 5 on the
  // root ignores the declarations below it.
  EXPECT_EQ(heard, (std::vector<std::string>{"root1", "root2", "middle3", "leaf4", "root5"}));
  EXPECT_THROW(leaf.fire(SignalOpenWindow{}), std::logic_error);  // a type never declared, after others were found
  // The failed lookup just before must not be remembered either.
  root->declareSignal<SignalOpenWindow>();
  EXPECT_NO_THROW(leaf.fire(SignalOpenWindow{}));
}

}  // namespace
