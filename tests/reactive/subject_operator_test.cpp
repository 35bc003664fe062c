/*
 * Pushes values by hand into subjects and compares what the observers recorded with what was
 * expected. A table drives the operators: a row builds a derived stream from one source subject,
 * feeds it the input, then checks the values, early completion and, where the row completes, that
 * the source was released. The other tests work on the subjects directly, covering changes during
 * delivery, throwing handlers, completion, merging, replay of a current value and disposable
 * groups. Delivery is synchronous throughout, so results are checked straight after onNext without
 * running a frame.
 */
#include <functional>
#include <string>
#include <vector>

#include "reactive/rx.hpp"
#include "rx_fixture.hpp"

using rx::Observable;
using rx::Subject;

namespace {

// The handlers capture this, so a Recorder must stay in place for as long as its subscription can
// still deliver. Dropping the handle that attach returns does not end the subscription; several
// tests ignore it and still expect values.
struct Recorder {
  std::vector<int> values;
  bool completed = false;
  rx::Disposable attach(const Observable<int>& o) {
    return o.subscribe([this](int v) { values.push_back(v); }, [this] { completed = true; });
  }
};

struct OperatorCase {
  const char* name;
  std::function<Observable<int>(Observable<int>)> build;
  std::vector<int> input;
  std::vector<int> expected;
  bool completes;  // before the source completes
};

class Operators : public RxTest, public ::testing::WithParamInterface<OperatorCase> {};

TEST_P(Operators, TransformTheStreamAsTabled) {
  const auto& c = GetParam();
  Subject<int> s;
  Recorder r;
  r.attach(c.build(s.asObservable()));
  for (int v : c.input) s.onNext(v);
  EXPECT_EQ(r.values, c.expected) << c.name;
  // The source is not completed in this test, so a recorded completion can come only from the
  // operator itself.
  EXPECT_EQ(r.completed, c.completes) << c.name;
  // Operators that complete early let go of their source.
  if (c.completes) {
    EXPECT_FALSE(s.hasObservers()) << c.name;
  }
}

// In "skip then take" the skip drops 1, and take passes 2 and 3 and completes, so 4 is not
// recorded. "merge with itself" subscribes to one source twice, the plain stream first, so the
// input 1 gives 1 and then -1 before 2 is sent.
INSTANTIATE_TEST_SUITE_P(
    Table, Operators,
    ::testing::Values(
        OperatorCase{"where", [](Observable<int> o) { return o.where([](int v) { return v % 2 == 0; }); },
                     {1, 2, 3, 4}, {2, 4}, false},
        OperatorCase{"select", [](Observable<int> o) { return o.select([](int v) { return v * 10; }); },
                     {1, 2}, {10, 20}, false},
        OperatorCase{"select to other type and back",
                     [](Observable<int> o) {
                       // The input 5 becomes "5x" with length 2, and 12 becomes "12x" with length
                       // 3, so the final ints show that the strings passed between the two
                       // selects.
                       return o.select<std::string>([](int v) { return std::to_string(v) + "x"; })
                           .select([](const std::string& s) { return static_cast<int>(s.size()); });
                     },
                     {5, 12}, {2, 3}, false},
        OperatorCase{"take", [](Observable<int> o) { return o.take(2); }, {7, 8, 9}, {7, 8}, true},
        OperatorCase{"take zero", [](Observable<int> o) { return o.take(0); }, {7}, {}, true},
        OperatorCase{"skip", [](Observable<int> o) { return o.skip(2); }, {1, 2, 3, 4}, {3, 4}, false},
        OperatorCase{"first", [](Observable<int> o) { return o.first(); }, {4, 5}, {4}, true},
        OperatorCase{"first matching", [](Observable<int> o) { return o.first([](int v) { return v > 4; }); },
                     {4, 5, 6}, {5}, true},
        OperatorCase{"take while", [](Observable<int> o) { return o.takeWhile([](int v) { return v < 3; }); },
                     {1, 2, 3, 1}, {1, 2}, true},
        OperatorCase{"distinct until changed", [](Observable<int> o) { return o.distinctUntilChanged(); },
                     {1, 1, 2, 2, 1}, {1, 2, 1}, false},
        OperatorCase{"skip then take", [](Observable<int> o) { return o.skip(1).take(2); }, {1, 2, 3, 4},
                     {2, 3}, true},
        OperatorCase{"merge with itself", [](Observable<int> o) { return rx::merge(o, o.select([](int v) { return -v; })); },
                     {1, 2}, {1, -1, 2, -2}, false}),
    [](const auto& info) {
      std::string n = info.param.name;
      // GoogleTest accepts only letters, digits and underscores in these names, so "take zero"
      // becomes take_zero. Rows must still differ after the replacement, as duplicate names are
      // refused. The cast matters because isalnum is undefined for negative char values.
      for (auto& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

class Subjects : public RxTest {};

TEST_F(Subjects, DeliveryOrderAndChangesDuringDelivery) {
  Subject<int> s;
  std::vector<std::string> log;
  // Appending, not "a" + std::to_string(v): GCC 12 at -O2 warns (-Wrestrict) about that form here.
  auto heard = [&](const char* who, int v) { log.push_back(std::string(who).append(std::to_string(v))); };
  // Both handles are declared ahead of the first handler, which captures them by reference, and
  // second is assigned before any value is sent.
  rx::Disposable second;
  rx::Disposable late;
  s.subscribe([&](int v) {
    heard("a", v);
    if (v == 1) {
      second.dispose();  // removed during the delivery: hears nothing more
      late = s.subscribe([&](int w) { heard("late", w); });
    }
  });
  second = s.subscribe([&](int v) { heard("b", v); });
  s.onNext(1);
  s.onNext(2);
  // On 1, "a" runs first and disposes "b" before its turn, so there is no b1. The observer added
  // during that delivery does not hear the 1 either, so there is no late1. On 2 it runs after "a",
  // in subscription order.
  EXPECT_EQ(log, (std::vector<std::string>{"a1", "a2", "late2"}));
}

TEST_F(Subjects, ThrowingHandlerIsLoggedAndOthersStillHear) {
  engine::LogCapture logs;
  Subject<int> s;
  int heard = 0;
  s.subscribe([](int) { throw std::runtime_error("boom"); });
  s.subscribe([&](int) { ++heard; });
  s.onNext(1);
  s.onNext(2);
  EXPECT_EQ(heard, 2);
  // One error for each of the two values: the throwing handler stays subscribed after its first
  // exception.
  EXPECT_EQ(logs.count(engine::LogLevel::Error), 2u);
  EXPECT_TRUE(logs.contains("boom"));
}

TEST_F(Subjects, DisposeAndCompletion) {
  Subject<int> s;
  Recorder r;
  auto d = r.attach(s.asObservable());
  EXPECT_TRUE(s.hasObservers());
  s.onNext(1);
  d.dispose();
  EXPECT_TRUE(d.isDisposed());
  EXPECT_FALSE(s.hasObservers());
  s.onNext(2);
  EXPECT_EQ(r.values, std::vector<int>{1});

  Recorder r2;
  auto d2 = r2.attach(s.asObservable());
  s.onCompleted();
  EXPECT_TRUE(r2.completed);
  // Nobody disposes d2 by hand; completing the subject ends the subscription.
  EXPECT_TRUE(d2.isDisposed());
  s.onNext(3);
  EXPECT_TRUE(r2.values.empty());
  Recorder r3;
  r3.attach(s.asObservable());
  EXPECT_TRUE(r3.completed);  // subscribing to a completed subject completes at once
}

TEST_F(Subjects, MergeCompletesWhenEverySourceHasAndDisposesThemAll) {
  struct Case {
    size_t sources;
    size_t completeFirst;  // sources completed before the check
    bool completed;
  };
  // With no sources the merge completes inside subscribe. With three sources and two completed it
  // must stay open, and the dispose below then has to release the third.
  for (Case c : {Case{0, 0, true}, Case{1, 1, true}, Case{3, 2, false}, Case{3, 3, true}}) {
    std::vector<Subject<int>> subjects(c.sources);
    std::vector<Observable<int>> streams;
    for (auto& s : subjects) streams.push_back(s.asObservable());
    Recorder r;
    auto d = r.attach(rx::merge(streams));
    for (size_t i = 0; i < c.sources; ++i) subjects[i].onNext(static_cast<int>(i));
    for (size_t i = 0; i < c.completeFirst; ++i) subjects[i].onCompleted();
    EXPECT_EQ(r.completed, c.completed) << c.sources << "/" << c.completeFirst;
    // Each source sent exactly one value before any of them completed, so the count equals the
    // number of sources, zero included.
    EXPECT_EQ(r.values.size(), c.sources);
    d.dispose();
    for (auto& s : subjects) EXPECT_FALSE(s.hasObservers());
  }
}

TEST_F(Subjects, BehaviorSubjectGivesCurrentValueThenChanges) {
  rx::BehaviorSubject<int> b(5);
  Recorder r;
  r.attach(b.asObservable());
  EXPECT_EQ(r.values, std::vector<int>{5});
  b.onNext(6);
  EXPECT_EQ(b.value(), 6);
  Recorder r2;
  // The value replayed on subscription counts towards take: 6 arrives at once and 7 is the second
  // and last.
  r2.attach(b.asObservable().take(2));
  b.onNext(7);
  EXPECT_EQ(r.values, (std::vector<int>{5, 6, 7}));
  EXPECT_EQ(r2.values, (std::vector<int>{6, 7}));
  EXPECT_TRUE(r2.completed);
  // take(1) on a behaviour subject completes inside subscribe and leaves no observer behind.
  Recorder r3;
  auto d = r3.attach(b.asObservable().first());
  EXPECT_EQ(r3.values, std::vector<int>{7});
  EXPECT_TRUE(d.isDisposed());
  b.onNext(8);
  EXPECT_EQ(r3.values, std::vector<int>{7});
}

TEST_F(Subjects, ReactivePropertyNotifiesOnlyChanges) {
  rx::ReactiveProperty<int> p(1);
  std::vector<int> seen;
  p.subscribe([&](int v) { seen.push_back(v); });
  p.setValue(1);
  p.setValue(2);
  p.setValue(2);
  p.setValueAndForceNotify(2);
  // The 1 is the current value given on subscription. Setting 1 again is silent, the first 2 is a
  // change, the second 2 is silent, and the forced call sends 2 once more although nothing
  // changed.
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 2}));
}

TEST_F(Subjects, UnitStreamsTakeHandlersWithoutArguments) {
  Subject<rx::Unit> clicks;
  int n = 0;
  clicks.subscribe([&] { ++n; });
  clicks.asObservable().select([](rx::Unit) { return 1; }).subscribe([&](int v) { n += v; });
  clicks.onNext({});
  // One click adds 1 through the handler without arguments and 1 through the select that maps the
  // click to an int.
  EXPECT_EQ(n, 2);
}

TEST_F(Subjects, CompositeDisposesTogetherAndLater) {
  Subject<int> s;
  int n = 0;
  {
    rx::CompositeDisposable group;
    s.subscribe([&](int) { ++n; }).addTo(group);
    // The free function and the member form must tie a subscription to the group in the same way,
    // so both are used before the shared clear.
    rx::addTo(s.subscribe([&](int) { ++n; }), group);
    s.onNext(0);
    EXPECT_EQ(n, 2);
    group.clear();  // ends the contents, stays usable
    s.onNext(0);
    EXPECT_EQ(n, 2);
    group.add(s.subscribe([&](int) { ++n; }));
    s.onNext(0);
    EXPECT_EQ(n, 3);
  }  // the group's end disposes what it holds
  EXPECT_FALSE(s.hasObservers());
  rx::CompositeDisposable done;
  done.dispose();
  auto d = s.subscribe([&](int) { ++n; });
  done.add(d);  // added after dispose: disposed at once
  EXPECT_TRUE(d.isDisposed());
}

}  // namespace
