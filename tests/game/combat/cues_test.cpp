// The wind-up mark: it drops on the enemy in the frame its "SwingStart" clip event fires (the sword
// trail's moment), at every wind-up, and goes after its time; other enemies' clips and events add none.
// The fight's sounds: each parry, perfect parry, blow taken and landed counter is heard while sound
// effects are on, and shown by its own caption instead while they are off; neither changes the play.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/core/random.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/transform.hpp"
#include "game/combat/combat_fixture.hpp"
#include "game/combat/cues/fight_sound_cues.hpp"
#include "game/combat/cues/wind_up_cue.hpp"
#include "game/screens/settings/game_settings.hpp"
#include "orb_utils/audio/orb_audio_sources.hpp"

namespace combat_test {
namespace {

using game::combat::cues::EFightCue;
using game::combat::cues::FightSoundCues;
using game::combat::cues::WindUpCue;

class CuesTest : public CombatFixture {
 protected:
  engine::Transform* Mark(entities::Entity enemy) {
    auto* view = enemy.get<LinkComponent>().Get<ecs::views::NpcView>();
    return view ? view->Transform().find(WindUpCue::MARK_NAME) : nullptr;
  }
};

TEST_F(CuesTest, AMarkFromEachSwingStartForItsTime) {
  Load();
  std::vector<int64_t> swingStarts;
  const int sub = engine::anim::Animator::anyEventFired().subscribe([&](const engine::anim::FiredClipEvent& e) {
    if (e.name == WindUpCue::EVENT_NAME) swingStarts.push_back(Frame());
  });
  ASSERT_TRUE(RunUntil([&] { return !swingStarts.empty(); }, 60 * 20));
  const entities::Entity enemy = Current();
  ASSERT_FALSE(enemy.isNull());
  engine::Transform* mark = Mark(enemy);
  ASSERT_NE(mark, nullptr) << "in the frame of the event";
  EXPECT_GT(mark->localPosition().y, 2.f);
  Frames(static_cast<int>(WindUpCue::MARK_SECONDS * 60) + 2);
  EXPECT_EQ(Mark(enemy), nullptr) << "gone after its time";
  // The next wind-up marks again (no finger: the blow lands and the enemy swings anew).
  const size_t seen = swingStarts.size();
  ASSERT_TRUE(RunUntil([&] { return swingStarts.size() > seen; }, 60 * 20));
  if (Current() == enemy) {
    EXPECT_NE(Mark(enemy), nullptr);
  }
  engine::anim::Animator::anyEventFired().unsubscribe(sub);
  EXPECT_EQ(Errors(), 0u) << ErrorText();
}

// ---- the fight's sounds and their captions ----

class FightCuesTest : public CuesTest {
 protected:
  // The frame whose run judges the first enemy's first blow, untouched (a run repeats frame for frame).
  int64_t JudgedBlowFrame() {
    static int64_t found = 0;
    if (found) return found;
    Restart();
    EXPECT_TRUE(RunUntil([&] { return !Current().isNull() && CurrentState() == ENpcState::AttackConsequence; },
                         60 * 20));
    return found = Frame();
  }
  void Start(bool sound) {
    Restart();
    context->container().resolve<runtime::game::settings::IGameSettings>()->SetSoundFxOn(sound);
    _enemy = {};
  }
  // Plays to frame `until`, touching as the script says; remembers the first enemy and whether any
  // one-shot sounded on the way.
  void Play(int64_t blow, const std::vector<Touch>& script, int64_t until) {
    PlayScript(blow, script, until, [this] {
      if (_enemy.isNull()) _enemy = Current();
      if (Fx().oneShotCount() > 0) sounded = true;
    });
  }
  static engine::audio::AudioSource& Fx() {
    auto* sources = engine::scenes().findObjectOfType<orb_utils::orb_audio::OrbAudioSources>();
    EXPECT_NE(sources, nullptr);
    return *sources->uiAndFxAudioSource;
  }
  // The newest one-shot's clip name without its folder; empty when none sounds.
  static std::string NewestSound() {
    const auto clips = Fx().oneShotClips();
    if (clips.empty()) return {};
    const std::string& name = clips.back()->name();
    return name.substr(name.rfind('/') + 1);
  }
  // The captions on the knight and on the first enemy, in cue order.
  std::vector<std::string> Captions() {
    std::vector<std::string> shown;
    engine::Transform* knight = &KnightView()->Transform();
    engine::Transform* enemy = _enemy.isAlive() && ViewOf(_enemy) ? &ViewOf(_enemy)->Transform() : nullptr;
    for (EFightCue cue : {EFightCue::Parry, EFightCue::PerfectParry, EFightCue::HitTaken, EFightCue::CounterLanded}) {
      const char* name = FightSoundCues::LookOf(cue).name;
      engine::Transform* on = cue == EFightCue::CounterLanded ? enemy : knight;
      if (engine::Transform* c = on ? on->find(name) : nullptr; c && !c->object().destroyRequested()) shown.push_back(name);
    }
    return shown;
  }
  int Shown(const char* name) {
    const std::vector<std::string> shown = Captions();
    return static_cast<int>(std::count(shown.begin(), shown.end(), name));
  }
  entities::Entity _enemy;
  bool sounded = false;
};

struct CueCase {
  const char* name;
  std::vector<Touch> script;
  int judged;           // frames after the judged blow whose run tells the cue
  EFightCue cue;
};

void PrintTo(const CueCase& c, std::ostream* os) { *os << c.name; }

class FightCueCases : public FightCuesTest, public ::testing::WithParamInterface<CueCase> {};

TEST_P(FightCueCases, HeardWithSoundShownWithout) {
  const CueCase& c = GetParam();
  const FightSoundCues::Look& look = FightSoundCues::LookOf(c.cue);
  const int64_t blow = JudgedBlowFrame();
  const int captionFrames = static_cast<int>(FightSoundCues::CAPTION_SECONDS * 60);
  for (bool sound : {true, false}) {
    SCOPED_TRACE(sound ? "sound on" : "sound off");
    Start(sound);
    sounded = false;
    Play(blow, c.script, blow + c.judged - 1);
    EXPECT_EQ(Shown(look.name), 0) << "not before the cue";
    Play(blow, c.script, blow + c.judged);
    if (sound) {
      EXPECT_EQ(NewestSound(), look.sound) << "in the frame of the cue";
      EXPECT_TRUE(Captions().empty());
      continue;
    }
    EXPECT_EQ(Captions(), std::vector<std::string>{look.name}) << "its own caption alone, in the frame of the cue";
    Play(blow, c.script, blow + c.judged + captionFrames - 2);
    EXPECT_EQ(Shown(look.name), 1) << "still there near its end";
    Play(blow, c.script, blow + c.judged + captionFrames + 2);
    EXPECT_EQ(Shown(look.name), 0) << "gone after its time";
    EXPECT_FALSE(sounded) << "nothing plays while sound effects are off";
  }
  EXPECT_EQ(Errors(), 0u) << ErrorText();
}

INSTANTIATE_TEST_SUITE_P(
    FirstBlow, FightCueCases,
    ::testing::Values(CueCase{"perfect_parry", {{-20, true}, {10, false}}, 0, EFightCue::PerfectParry},
                      CueCase{"parry_raised_too_early", {{-50, true}, {10, false}}, 0, EFightCue::Parry},
                      CueCase{"hit_taken", {{-30, true}, {-5, false}}, 0, EFightCue::HitTaken},
                      CueCase{"counter_landed", {{-20, true}, {10, false}, {15, true}, {40, false}}, 15 + 18,
                              EFightCue::CounterLanded}),
    [](const auto& info) { return std::string(info.param.name); });

// A clip that can't play still leaves the player its caption, and says why; no fighter, no caption.
TEST_F(FightCuesTest, AClipThatCannotPlayLeavesItsCaption) {
  struct BrokenAudio : orb_utils::orb_audio::IOrbAudio, orb_utils::orb_audio::IOrbAudioSettings {
    void PlayMusic(std::shared_ptr<engine::audio::AudioClip>) override {}
    void StopMusic() override {}
    void PauseMusic() override {}
    void UnpauseMusic() override {}
    void PlayFx(const std::string& name) override { throw std::runtime_error("no clip " + name); }
    void PlayUi(const std::string&) override {}
    void SetMusicVolume(float) override {}
    void SetFxAndUiVolume(float) override {}
    bool MusicEnabled() override { return true; }
    void SetMusicEnabled(bool) override {}
    bool SoundFxEnabled() override { return true; }
    void SetSoundFxEnabled(bool) override {}
  };
  Load();
  auto audio = std::make_shared<BrokenAudio>();
  FightSoundCues cues(audio, audio);
  cues.OnFightCue(EFightCue::HitTaken, &KnightView()->Transform());
  cues.OnFightCue(EFightCue::Parry, nullptr);
  EXPECT_EQ(Captions(), std::vector<std::string>{FightSoundCues::LookOf(EFightCue::HitTaken).name});
  EXPECT_EQ(Errors(), 2u) << ErrorText();
  EXPECT_NE(ErrorText().find("[FightSoundCues] no clip HitTaken"), std::string::npos) << ErrorText();
}

// Sound or captions, the fight plays the same frame for frame and draws the same random numbers.
TEST_F(FightCuesTest, SoundOrCaptionsTheFightPlaysTheSame) {
  const int64_t blow = JudgedBlowFrame();
  const std::vector<Touch> script = {{-20, true}, {10, false}, {15, true}, {40, false}};
  struct Run {
    std::vector<ELevelState> states;
    int knightHp = 0;
    uint32_t nextRandom = 0;
  } runs[2];
  for (bool sound : {true, false}) {
    Run& r = runs[sound];
    Start(sound);
    for (int64_t f = Frame(); f < blow + 240; ++f) {
      Play(blow, script, f + 1);
      if (r.states.empty() || r.states.back() != Level()) r.states.push_back(Level());
    }
    r.knightHp = KnightHp();
    r.nextRandom = engine::Random::standard()();
  }
  EXPECT_EQ(runs[0].states, runs[1].states);
  EXPECT_EQ(runs[0].knightHp, runs[1].knightHp);
  EXPECT_EQ(runs[0].nextRandom, runs[1].nextRandom) << "captions draw nothing from the game's random";
  EXPECT_EQ(Errors(), 0u) << ErrorText();
}

}  // namespace
}  // namespace combat_test
