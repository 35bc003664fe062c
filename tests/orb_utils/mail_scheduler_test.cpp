// Mail links through a real opener program, and one-shot scheduling under the fixed step.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <thread>

#include "engine/core/app.hpp"
#include "engine/core/time.hpp"
#include "orb_utils/mail/mail_service.hpp"
#include "orb_utils/scheduled_executor/scheduled_executor_service.hpp"
#include "persistence/support.hpp"
#include "services/services_settings.hpp"
#include "support/headless_engine_test.hpp"

namespace {

using orb_utils::mail_service::Mail;
using orb_utils::mail_service::MailService;
using orb_utils::scheduled_executor_service::impl::ScheduledExecutorService;
using orb_utils::scheduled_executor_service::impl::ScheduledExecutorServiceEmpty;

// Unreserved characters pass through and the rest is escaped byte by byte, so the two UTF-8 bytes
// of é become %C3%A9. A literal plus must become %2B, and empty fields still keep their keys in
// the link.
TEST(MailService, EscapesEachFieldWithSpacesAsPercentTwenty) {
  struct Case {
    Mail mail;
    const char* link;
  } cases[] = {
      {{"a@b.test", "two words", "x"}, "mailto:a%40b.test?subject=two%20words&body=x"},
      {{"", "1+1", ""}, "mailto:?subject=1%2B1&body="},
      {{"", "é", ""}, "mailto:?subject=%C3%A9&body="},
      {{"", "&?=#%", ""}, "mailto:?subject=%26%3F%3D%23%25&body="},
      {{"", "AZaz09-._~", ""}, "mailto:?subject=AZaz09-._~&body="},
      {{"", "", ""}, "mailto:?subject=&body="},
      {{"", "", "line\nbreak"}, "mailto:?subject=&body=line%0Abreak"},
  };
  for (const auto& c : cases) EXPECT_EQ(MailService::BuildLink(c.mail), c.link) << c.mail.Subject;
}

TEST(MailService, TheOpenerSettingReceivesTheLinkAsItsOneArgument) {
  test_support::TempDir dir;
  auto out = dir / "argv.txt";
  auto script = dir / "opener.sh";
  // The script writes its argument count and then each argument. It writes to a temporary name and
  // renames it, so the polling loop below can't find a half-written file.
  test_support::WriteFile(script, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" + out.string() + ".tmp\"\nmv \"" +
                                      out.string() + ".tmp\" \"" + out.string() + "\"\n");
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  const char* noOpen = std::getenv("BULWARK_NO_OPEN_URL");
  // Copied because unsetenv may invalidate the pointer from getenv. Afterwards noOpen only tells
  // whether there was a value to put back.
  std::string saved = noOpen ? noOpen : "";
  unsetenv("BULWARK_NO_OPEN_URL");
  services::ServicesSettings settings;
  settings.urlOpener = script.string();
  services::ServicesSettings::SetCurrent(settings);

  // Subject and body carry shell syntax. If a shell ever interpreted the link, the backticks would
  // create the file that the last check looks for.
  Mail mail{"me@example.test", "\"; $(rm -rf ~)", "`touch " + (dir / "pwned").string() + "`"};
  MailService().Open(mail);
  // The opener runs as a separate process, so the test polls for its output for about five seconds
  // at most.
  for (int i = 0; i < 500 && !std::filesystem::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  services::ServicesSettings::Reset();
  engine::Application::setUrlOpener("xdg-open");
  if (noOpen) setenv("BULWARK_NO_OPEN_URL", saved.c_str(), 1);

  EXPECT_EQ(test_support::ReadFile(out), "1\n" + MailService::BuildLink(mail) + "\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
}

class SchedulerTest : public HeadlessEngineTest {};

TEST_F(SchedulerTest, FiresOnceAfterTheDelayInUnscaledTimeAndLeavesThePendingSet) {
  struct Case {
    const char* name;
    float delay;
    int notBefore;  // frames after which it has not fired yet
    int byFrame;    // frames after which it has fired
  } cases[] = {
      {"zero", 0.f, 0, 1},
      {"half a second", 0.5f, 28, 31},
      {"NaN", std::nanf(""), 0, 1},
      {"negative", -3.f, 0, 1},
  };
  engine::Time::setTimeScale(0.f);  // a paused game: the timer runs on unscaled time
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScheduledExecutorService scheduler;
    int runs = 0;
    scheduler.Schedule([&] { ++runs; }, c.delay);
    EXPECT_EQ(runs, 0);  // never inside Schedule
    EXPECT_EQ(scheduler.PendingCount(), 1u);
    frames(c.notBefore);
    EXPECT_EQ(runs, 0);
    frames(c.byFrame - c.notBefore);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(scheduler.PendingCount(), 0u);
    // These 40 frames outlast the longest delay in the table, so an action that repeated would
    // show up.
    frames(40);
    EXPECT_EQ(runs, 1);
  }
  engine::Time::setTimeScale(1.f);
}

TEST_F(SchedulerTest, DisposedFirstNeverRunsAndHugeDelaysSaturate) {
  int runs = 0;
  {
    ScheduledExecutorService scheduler;
    scheduler.Schedule([&] { ++runs; }, 0.f);
    scheduler.Schedule(nullptr, 0.f);  // a missing action is skipped
    scheduler.Schedule([&] { ++runs; }, std::numeric_limits<float>::max());
    scheduler.Schedule([&] { ++runs; }, std::numeric_limits<float>::infinity());
    frames(2);
    EXPECT_EQ(runs, 1);
    // Only the maximum and infinite delays are still waiting; the null action no longer counts.
    // The 0.1 second action added next is still pending at Dispose, and the 30 frames after the
    // scope would have reached it.
    EXPECT_EQ(scheduler.PendingCount(), 2u);
    scheduler.Schedule([&] { ++runs; }, 0.1f);
    scheduler.Dispose();
  }
  frames(30);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(ScheduledExecutorService::DelaySeconds(0.0004f), 0.0);  // millisecond resolution
}

TEST_F(SchedulerTest, AnActionMayScheduleAgainAndTheEmptyVariantRunsInsideSchedule) {
  ScheduledExecutorService scheduler;
  int runs = 0;
  // Both lambdas capture locals of the test, which outlive them. The inner action is added while
  // the outer one is running, so the scheduler must cope with its pending set growing during
  // delivery.
  scheduler.Schedule([&] {
    ++runs;
    scheduler.Schedule([&] { ++runs; }, 0.f);
  }, 0.f);
  frames(3);
  EXPECT_EQ(runs, 2);
  ScheduledExecutorServiceEmpty empty;
  int direct = 0;
  // The delay of 100 seconds is ignored: the action has already run when Schedule returns, with no
  // frame in between.
  empty.Schedule([&] { ++direct; }, 100.f);
  EXPECT_EQ(direct, 1);
}

}  // namespace
