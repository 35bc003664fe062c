// A level left in the middle and picked up again: the snapshot saved at each trigger passed, the
// question at the next start (resume or restart), a process killed after a save, and snapshots that
// can't be resumed.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

#include "app/autoplay/autoplay_bot.hpp"
#include "app/autoplay/autoplay_run.hpp"
#include "app/level_screens_fixture.hpp"
#include "ecs/save/game_initialize_system.hpp"
#include "ecs/save/game_state.hpp"
#include "engine/core/transform.hpp"
#include "engine/nav/nav_agent.hpp"
#include "game/screens/consent/consent.hpp"
#include "game/screens/hud/in_game_buttons.hpp"
#include "persistence/json/record_codec.hpp"
#include "simple_ui/selectables/custom_button.hpp"

namespace screens_test {
namespace {

using runtime::game::ui::windows::ConsentPopUpTarget;
using runtime::game::ui::windows::InGameButtonsView;
using GameState = runtime::services::game_state::data::GameState;
using SaveState = runtime::services::game_state::data::SaveState;
using Codec = orb_utils::json::RecordCodec<GameState>;

// Level_01: the knight starts at z -42; its triggers stand at z -38, -32 and -14 with a reach of 2.5.
constexpr float TRIGGER_02_Z = -32.f, TRIGGER_REACH = 2.5f, START_Z = -42.f;

const SaveState* KnightRecord(const GameState& s) {
  for (const auto& r : s.SaveState)
    if (r.Prefab == "Player") return &r;
  return nullptr;
}

class ResumeTest : public LevelScreensTest {
 protected:
  static std::filesystem::path SnapshotPath() { return engine::Application::persistentDataPath() / "gameState"; }
  static std::string ReadText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static std::optional<GameState> SnapshotOnDisk() {
    try {
      const std::string text = ReadText(SnapshotPath());
      if (text.empty()) return std::nullopt;
      return Codec::Read(text);
    } catch (const std::exception&) {
      return std::nullopt;  // between the rotation's renames
    }
  }
  // Frames until the background saves have landed.
  void WaitForSaves() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (app::autoplay::PendingSaves() > 0 && std::chrono::steady_clock::now() < until) {
      Frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(app::autoplay::PendingSaves(), 0u);
  }
  // The scene object of each identified entity, by identifier (taken while all of them live).
  std::map<int, std::string> NamesByUid() {
    std::map<int, std::string> names;
    auto f = world->filter<entities::Inc<UIdComponent, LinkComponent>>();
    for (size_t i = 0; i < f.count(); ++i)
      if (auto* view = f.get<LinkComponent>(i).View) names[f.get<UIdComponent>(i).Value.Value()] = view->Transform().object().name();
    return names;
  }
  entities::Entity Named(const std::string& name) {
    auto f = world->filter<entities::Inc<LinkComponent>>();
    for (size_t i = 0; i < f.count(); ++i)
      if (auto* view = f.get<LinkComponent>(i).View; view && view->Transform().object().name() == name) return f.entity(i);
    return {};
  }
  bool Spent(const std::string& trigger) {
    entities::Entity e = Named(trigger);
    return e.isNull() || e.has<IsDelayCleanUpComponent>();
  }

  // Plays Level_01 to its second trigger, taking one blow on the way: the snapshot then on disk.
  std::string PlayToSecondTrigger() {
    Load("Level_01");
    names = NamesByUid();
    auto npcs = world->filter<entities::Inc<NpcComponent, LinkComponent>>();
    for (size_t i = 0; i < npcs.count(); ++i) {
      auto* npc = npcs.get<LinkComponent>(i).Get<ecs::views::NpcView>();
      enemyStartHp[npc->Transform().object().name()] = npc->GetStartHp();
    }
    Click(View<InGameButtonsView>()->StartToPlay);
    EXPECT_TRUE(RunUntil([&] { return Spent("Trigger_01"); }, 600));
    WaitForSaves();
    first = SnapshotOnDisk();
    EXPECT_TRUE(RunUntil([&] { return KnightHp() == 2; }, 1200)) << "the first enemy's blow lands";
    entities::Entity enemy = First<CurrentNpcComponent>();
    EXPECT_TRUE(enemy.isAlive());
    if (enemy.isAlive()) enemy.get<EventTakeDamageComponent>().Value = 100;
    EXPECT_TRUE(RunUntil([&] { return Spent("Trigger_02"); }, 1200));
    WaitForSaves();
    return ReadText(SnapshotPath());
  }

  // A new run of the game on the same files, from the splash.
  void StartAgain() {
    MakeEngine();
    _engine->scenes().loadScene("SplashScene");
    Project();
    Frames(1);
  }
  std::shared_ptr<ConsentPopUpTarget> Question() {
    di::SceneContext* splash = di::SceneContext::find("[SPLASH CONTEXT]");
    return splash ? splash->context()->container().tryResolve<ConsentPopUpTarget>() : nullptr;
  }
  bool Asked() {
    auto q = Question();
    return q && q->IsShow();
  }
  // Answers the question once the pop-up has settled, then lets the level load.
  void Answer(bool resume) {
    auto q = Question();
    ASSERT_TRUE(q && q->IsShow());
    ASSERT_TRUE(RunUntil([&] { return !q->blockMouse->activeSelf(); }, 120));
    Click(resume ? q->Yes : q->No);
    // The answer comes once the pop-up has faded out; the level loads from there.
    ASSERT_TRUE(RunUntil([&] { return Manager()->IsLoading(); }, 60));
    ASSERT_TRUE(FinishChange());
    Rebind();
    ASSERT_NE(world, nullptr);
  }
  void LetTheLevelLoad() {
    ASSERT_TRUE(FinishChange());
    Rebind();
    ASSERT_NE(world, nullptr);
  }
  bool Restored() { return Resolve<ecs::game::systems::GameInitializeSystem>()->Restored(); }
  engine::Vec3 KnightAt() { return KnightView()->Transform().position(); }
  // The saved money; the default record's when none was written yet.
  int32_t MoneyOnDisk() {
    if (!std::filesystem::exists(RecordPath())) return 300;
    const std::string r = RecordOnDisk();
    const auto at = r.find("\"Money\":");
    return at == std::string::npos ? -1 : std::stoi(r.substr(at + 8));
  }
  static bool AnySnapshotFile() {
    for (const char* suffix : {"", ".new", ".old"})
      if (std::filesystem::exists(SnapshotPath().string() + suffix)) return true;
    return false;
  }

  std::map<int, std::string> names;
  std::map<std::string, int32_t> enemyStartHp;
  std::optional<GameState> first;
};

TEST_F(ResumeTest, EachTriggerPassedSavesHealthSpentTriggersAndWhereTheKnightStands) {
  const GameState second = Codec::Read(PlayToSecondTrigger());
  ASSERT_TRUE(first.has_value()) << "saved at the first trigger";
  for (const GameState* s : {static_cast<const GameState*>(&*first), &second}) {
    EXPECT_EQ(s->Scene, "Level_01");
    EXPECT_EQ(s->Version, GameState::CURRENT_VERSION);
  }
  auto record = [&](const GameState& s, const std::string& name) -> const SaveState* {
    for (const auto& r : s.SaveState)
      if (r.Uid && names[r.Uid->Value()] == name) return &r;
    return nullptr;
  };
  ASSERT_NE(record(*first, "Trigger_01"), nullptr);
  EXPECT_TRUE(record(*first, "Trigger_01")->Spent);
  EXPECT_FALSE(record(*first, "Trigger_02")->Spent);
  EXPECT_EQ(KnightRecord(*first)->Hp, 3);

  // At the second: both triggers spent, the fallen enemy gone, the blow taken in the health.
  ASSERT_NE(record(second, "Trigger_01"), nullptr);
  EXPECT_TRUE(record(second, "Trigger_01")->Spent);
  ASSERT_NE(record(second, "Trigger_02"), nullptr);
  EXPECT_TRUE(record(second, "Trigger_02")->Spent);
  EXPECT_FALSE(record(second, "Trigger_03")->Spent);
  const SaveState* knight = KnightRecord(second);
  ASSERT_NE(knight, nullptr);
  EXPECT_EQ(knight->Hp, 2);
  ASSERT_TRUE(knight->Position.has_value());
  EXPECT_LE(std::abs(knight->Position->z - TRIGGER_02_Z), TRIGGER_REACH + 0.1f);
  int enemies = 0, fallen = 0;
  for (const auto& [name, startHp] : enemyStartHp) {
    const SaveState* r = record(second, name);
    ++enemies;
    if (!r)
      ++fallen;
    else
      EXPECT_EQ(r->Hp, startHp) << name;
  }
  EXPECT_EQ(enemies, 4);
  EXPECT_EQ(fallen, 1);
  EXPECT_EQ(Errors(), 0u);
}

// The real executable plays from the splash and is killed after the save at the second trigger;
// the next start asks, and resuming stands the knight there with the saved health and money.
TEST_F(ResumeTest, AfterAKillTheNextStartResumesAtTheTriggerWithTheSavedHealthAndMoney) {
  const std::filesystem::path appFolder = engine::Application::persistentDataPath().parent_path();
  std::filesystem::create_directories(RecordPath().parent_path());
  // The headless run is fast: the test may be descheduled between seeing the snapshot and the
  // kill, and a run that outpaced it (level won, money paid) is started again. The child is
  // stopped at once when the snapshot shows, so what is on disk is what the kill leaves.
  std::optional<GameState> saved;
  int32_t money = 0;
  for (int attempt = 0; attempt < 5 && !saved; ++attempt) {
    std::filesystem::remove(SnapshotPath());
    WriteRecord("{\"Level\":3,\"Money\":450}");
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      execl(BULWARK_EXE, BULWARK_EXE, "--headless", "--autoplay", "--levels", "1", "--seed", "5", "--data-dir",
            appFolder.c_str(), "--assets", BULWARK_TEST_ASSETS, static_cast<char*>(nullptr));
      _exit(127);
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = 0;
    bool exited = false;
    std::optional<GameState> seen;
    while (std::chrono::steady_clock::now() < until) {
      if (auto s = SnapshotOnDisk(); s && KnightRecord(*s) && KnightRecord(*s)->Position &&
                                     KnightRecord(*s)->Position->z >= TRIGGER_02_Z - TRIGGER_REACH - 0.1f) {
        ::kill(pid, SIGSTOP);
        seen = SnapshotOnDisk();  // read again now that the run stands still
        break;
      }
      if (waitpid(pid, &status, WNOHANG) == pid) {
        exited = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (!exited) {
      ::kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
    money = MoneyOnDisk();
    const bool killedMidLevel = !exited && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    if (killedMidLevel && seen && KnightRecord(*seen) && money == 450) saved = seen;
  }
  ASSERT_TRUE(saved.has_value()) << "no run was killed after its save at the second trigger and before its end";
  EXPECT_EQ(money, 450);
  const SaveState knight = *KnightRecord(*saved);
  ASSERT_TRUE(knight.Hp.has_value());

  StartAgain();
  ASSERT_TRUE(Asked());
  Answer(true);
  ASSERT_TRUE(Restored());
  Frames(1);
  const engine::Vec3 at = KnightAt();
  EXPECT_NEAR(at.x, knight.Position->x, 0.05f);
  EXPECT_NEAR(at.z, knight.Position->z, 0.05f);
  EXPECT_EQ(KnightHp(), *knight.Hp);
  EXPECT_EQ(Data()->GetData().Money, money);
  EXPECT_EQ(MoneyOnDisk(), money);
  EXPECT_EQ(Stage(), EGameStage::Play);
  // Picked up in the middle, the level is under way: no start button, the health bar shows.
  Frames(1);
  EXPECT_FALSE(View<InGameButtonsView>()->StartToPlay->object().activeSelf());
  EXPECT_TRUE(View<InGameButtonsView>()->UiBox->object().activeSelf());
  // The first trigger stays spent; the second fires again and its stretch is fought anew.
  EXPECT_TRUE(Spent("Trigger_01"));
  EXPECT_TRUE(RunUntil([&] { return !First<CurrentNpcComponent>().isNull(); }, 120));
  // and the knight's agent stands there too, so the knight stays put while it fights
  const engine::Vec3 agent = KnightView()->GetAgent()->nextPosition();
  EXPECT_NEAR(agent.z, knight.Position->z, 0.05f);
  Frames(60);
  EXPECT_NEAR(KnightAt().z, knight.Position->z, 0.05f);
  // With the stretch's enemies down, the knight walks on towards the finish.
  EXPECT_TRUE(RunUntil(
      [&] {
        if (entities::Entity e = First<CurrentNpcComponent>(); !e.isNull() && !e.has<DeadComponent>())
          e.get<EventTakeDamageComponent>().Value = 100;
        return KnightAt().z > knight.Position->z + 1.f;
      },
      1200));
  EXPECT_EQ(Errors(), 0u);
}

// The bot, started on files left in the middle of a level, answers the question as a returning
// player would: it resumes and plays the level out.
TEST_F(ResumeTest, TheBotResumesALevelLeftInTheMiddle) {
  PlayToSecondTrigger();
  MakeEngine();
  app::autoplay::AutoplaySettings settings;
  settings.levels = 1;
  app::autoplay::AutoplayBot bot(settings);  // there from the first frame, as in `bulwark --autoplay`
  _engine->scenes().loadScene("SplashScene");
  Project();
  ASSERT_TRUE(RunUntil([&] { return Manager()->IsLoading(); }, 600)) << "the question was never answered";
  LetTheLevelLoad();
  EXPECT_TRUE(Restored());
  ASSERT_TRUE(RunUntil([&] { return bot.Done(); }, 60 * 120));
  ASSERT_EQ(bot.Report().levels.size(), 1u);
  EXPECT_TRUE(bot.Report().levels[0].won);
  EXPECT_EQ(bot.Report().levels[0].scene, "Level_01");
  EXPECT_EQ(Errors(), 0u);
}

TEST_F(ResumeTest, RestartRemovesTheSnapshotAndTheLevelStartsAfresh) {
  PlayToSecondTrigger();
  StartAgain();
  ASSERT_TRUE(Asked());
  Answer(false);
  EXPECT_FALSE(Restored());
  EXPECT_FALSE(AnySnapshotFile());
  EXPECT_NEAR(KnightAt().z, START_Z, 0.05f);
  EXPECT_EQ(KnightHp(), 3);
  EXPECT_FALSE(Spent("Trigger_01"));
  EXPECT_EQ(MoneyOnDisk(), 300);
  EXPECT_EQ(Errors(), 0u);
}

// A won or lost level leaves nothing to resume; a fresh start of the level drops its old snapshot.
TEST_F(ResumeTest, TheLevelsEndRemovesItsSnapshot) {
  PlayToSecondTrigger();
  ASSERT_TRUE(AnySnapshotFile());
  Knight().get<EventTakeDamageComponent>().Value = 100;
  ASSERT_TRUE(RunUntil([&] { return Stage() == EGameStage::Lose; }, 120));
  WaitForSaves();
  EXPECT_FALSE(AnySnapshotFile());
  StartAgain();
  EXPECT_FALSE(Asked());
  LetTheLevelLoad();
  EXPECT_FALSE(Restored());
}

TEST_F(ResumeTest, ARestartInTheLevelStartsItAfreshAndRemovesTheSnapshot) {
  PlayToSecondTrigger();
  Manager()->ReloadScene();
  ASSERT_TRUE(RunUntil([&] { return Manager()->IsLoading(); }, 5));
  LetTheLevelLoad();
  EXPECT_FALSE(Restored());
  WaitForSaves();
  EXPECT_FALSE(AnySnapshotFile());
  Frames(1);
  EXPECT_NEAR(KnightAt().z, START_Z, 0.05f);
  EXPECT_EQ(KnightHp(), 3);
}

TEST_F(ResumeTest, ASnapshotThatCantBeResumedIsRefusedAndTheLevelStartsAfresh) {
  const std::string good = PlayToSecondTrigger();
  struct Case {
    const char* what;
    std::string (*change)(const std::string&);
    bool asked;         // the question comes (the level finds the misfit), or the splash refuses first
    bool restored;
    const char* error;  // logged
    int32_t hp = 3;     // the knight's at the start
  } cases[] = {
      {"as saved (one blow taken)", [](const std::string& t) { return t; }, true, true, nullptr, 2},
      {"another level than the saved one",
       [](const std::string& t) {
         GameState s = Codec::Read(t);
         s.Scene = "Level_02";
         return Codec::Write(s, orb_utils::json::JsonStyle::Settings);
       },
       false, false, "[SplashScreenViewController] Can't resume"},
      {"a later format",
       [](const std::string& t) {
         GameState s = Codec::Read(t);
         s.Version = GameState::CURRENT_VERSION + 1;
         return Codec::Write(s, orb_utils::json::JsonStyle::Settings);
       },
       false, false, "[SplashScreenViewController] Can't resume"},
      {"a truncated file", [](const std::string& t) { return t.substr(0, t.size() / 2); }, false, false, "Can't read"},
      {"an identifier the level lacks",
       [](const std::string& t) {
         GameState s = Codec::Read(t);
         s.SaveState.back().Uid = ecs::utils::Uid(77);
         return Codec::Write(s, orb_utils::json::JsonStyle::Settings);
       },
       true, false, "[GameInitializeSystem] The snapshot does not fit"},
      {"an old file without the new members",
       [](const std::string& t) {
         GameState s = Codec::Read(t);
         s.Version = 0;
         for (auto& r : s.SaveState) {
           r.Hp.reset();
           r.Spent = false;
         }
         return Codec::Write(s, orb_utils::json::JsonStyle::Settings);
       },
       true, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeEngine();
    std::filesystem::create_directories(SnapshotPath().parent_path());
    std::filesystem::remove(SnapshotPath().string() + ".old");
    std::ofstream(SnapshotPath(), std::ios::binary | std::ios::trunc) << c.change(good);
    _engine->scenes().loadScene("SplashScene");
    Project();
    Frames(1);
    EXPECT_EQ(Asked(), c.asked);
    if (c.asked)
      Answer(true);
    else
      LetTheLevelLoad();
    if (HasFatalFailure()) return;
    EXPECT_EQ(Restored(), c.restored);
    if (c.error)
      EXPECT_TRUE(Logged(engine::LogLevel::Error, c.error));
    else
      EXPECT_EQ(Errors(), 0u);
    // It plays, and nothing else was lost.
    EXPECT_EQ(Stage(), EGameStage::Play);
    EXPECT_EQ(MoneyOnDisk(), 300);
    EXPECT_EQ(KnightHp(), c.hp) << "the saved health, or the knight's own where none was saved";
    if (c.restored) {
      EXPECT_NEAR(KnightAt().z, TRIGGER_02_Z, TRIGGER_REACH + 0.1f) << "where it stood";
    } else {
      EXPECT_NEAR(KnightAt().z, START_Z, 0.05f);
    }
  }
}

}  // namespace
}  // namespace screens_test
