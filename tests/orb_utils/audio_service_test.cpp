// The audio service over the engine's audio layer and a real preference store, the catalogue, and
// click sounds declared beside a view.
#include <gtest/gtest.h>

#include <cmath>

#include "data/audio/audio_base.hpp"
#include "di/container.hpp"
#include "engine/audio/audio_listener.hpp"
#include "engine/audio/audio_types.hpp"
#include "engine/audio/resources.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/instantiate.hpp"
#include "engine/core/scene.hpp"
#include "engine/prefs/key_value_store.hpp"
#include "orb_utils/audio/audio_installer.hpp"
#include "orb_utils/audio/orb_audio.hpp"
#include "orb_utils/audio/orb_audio_initializer.hpp"
#include "orb_utils/audio/orb_audio_ui_playables.hpp"
#include "persistence/preferences/persistent_preference_store.hpp"
#include "persistence/support.hpp"
#include "simple_ui/register.hpp"
#include "simple_ui/selectables/custom_button.hpp"
#include "simple_ui/selectables/custom_toggle.hpp"
#include "support/headless_engine_test.hpp"

namespace orb_audio_test {

using namespace orb_utils::orb_audio;
using plugins::orb_utils::runtime::orb_audio::OrbAudio;
using simple_ui::selectables::CustomButton;
using simple_ui::selectables::CustomToggle;

// Holds a control in each of the two ways a view may, as a raw pointer and as a WeakRef; the list
// below gives each its clip name. notSounding is left out of that list, so it plays no part in the
// wiring.
struct SoundView : IOrbUiSoundPlayable {
  CustomButton* playButton = nullptr;
  engine::WeakRef<CustomToggle> musicToggle;
  int notSounding = 0;
};
ORB_UI_SOUNDS(SoundView, ORB_UI_SOUND(SoundView, playButton, "Click"), ORB_UI_SOUND(SoundView, musicToggle, "Toggle"));

// Its list names an int, which can never hold a control, so initialize() has to refuse this view.
// The label field is not declared as a sound at all.
struct BrokenView : IOrbUiSoundPlayable {
  engine::Object* label = nullptr;
  int count = 0;
};
ORB_UI_SOUNDS(BrokenView, ORB_UI_SOUND(BrokenView, count, "Click"));

// Gives each test a temporary resource folder, its own preference file and an OrbAudio running on
// the sources of the real template. Tests may therefore delete or add clips and flip settings
// without touching the project's assets.
class AudioServiceTest : public HeadlessEngineTest {
 public:  // the edge-case table reaches in

  void SetUp() override {
    HeadlessEngineTest::SetUp();
    engine::audio::registerAudioTypes();
    registerAudioServiceTypes();
    auto res = dir_ / "resources";
    for (const char* clip : {"Sound/Fx/Swing.wav", "Sound/Ui/Click.wav", "Sound/Music/Theme.wav"}) {
      std::filesystem::create_directories((res / clip).parent_path());
      std::filesystem::copy_file(std::filesystem::path(BULWARK_TEST_ASSETS) / "resources" / clip, res / clip);
    }
    // The resource root is shared by the whole process. Clearing after the change keeps clips
    // loaded under the former root from answering for files of this one.
    engine::audio::Resources::setRoot(res);
    engine::audio::Resources::clear();
    // The sources must exist before makeAudio() runs, because it hands sources_ to the new
    // service.
    sourcesObject_ = engine::instantiate("templates/OrbAudioSources");
    sources_ = sourcesObject_->getComponent<OrbAudioSources>();
    audio_ = makeAudio(std::make_shared<engine::prefs::KeyValueStore>(dir_ / "prefs.sqlite"));
  }
  // The service goes before the engine takes down the sources it plays on. Listener pause,
  // resource root and clip cache outlive the fixture, so each is put back here or it would leak
  // into the next test.
  void TearDown() override {
    audio_.reset();
    engine::audio::AudioListener::setPause(false);
    engine::audio::Resources::setRoot({});
    engine::audio::Resources::clear();
    HeadlessEngineTest::TearDown();
  }
  std::filesystem::path storeFile_;
  // Replaces store_ as well, so store_ belongs to the service built last. A case that wants its
  // settings on disk saves through that pointer.
  std::shared_ptr<OrbAudio> makeAudio(std::shared_ptr<engine::prefs::KeyValueStore> kv) {
    store_ = std::make_shared<orb_utils::preferences::PersistentPreferenceStore>(std::move(kv));
    // An aliasing pointer with an empty owner: it points at the component but never deletes it,
    // since the component belongs to sourcesObject_. It is valid only as long as that object
    // lives.
    std::shared_ptr<IOrbAudioSources> sources(std::shared_ptr<void>(), static_cast<IOrbAudioSources*>(sources_));
    auto audio = std::make_shared<OrbAudio>(store_, sources);
    audio->initialize();
    return audio;
  }
  engine::audio::AudioSource& music() { return *sources_->musicAudioSource; }
  engine::audio::AudioSource& fx() { return *sources_->uiAndFxAudioSource; }
  std::shared_ptr<engine::audio::AudioClip> theme() {
    return engine::audio::Resources::load<engine::audio::AudioClip>("Sound/Music/Theme");
  }

  test_support::TempDir dir_;
  engine::Object* sourcesObject_ = nullptr;
  OrbAudioSources* sources_ = nullptr;
  std::shared_ptr<orb_utils::preferences::PersistentPreferenceStore> store_;
  std::shared_ptr<OrbAudio> audio_;
};

// Every case gets a new service and store file, but the template sources and the clip folder are
// shared, so file changes carry over. Click.wav stays deleted after the second case, and later
// cases keep to Swing and Theme.
TEST_F(AudioServiceTest, EdgeCases) {
  struct Case {
    const char* name;
    std::function<void(AudioServiceTest&)> run;
  } cases[] = {
      {"effects off load nothing, so a missing clip goes unnoticed",
       [](AudioServiceTest& t) {
         t.audio_->SetSoundFxEnabled(false);
         // Neither name can be found: Missing has no file, and Swing lies under Fx, not Ui. An
         // unchanged load count with no exception shows that the switch is checked before any clip
         // is looked up.
         auto loads = engine::audio::Resources::loadCount();
         EXPECT_NO_THROW(t.audio_->PlayFx("Missing"));
         EXPECT_NO_THROW(t.audio_->PlayUi("Swing"));
         EXPECT_EQ(engine::audio::Resources::loadCount(), loads);
         EXPECT_EQ(t.fx().oneShotCount(), 0u);
       }},
      {"a second PlayUi plays from the cache after its file is gone",
       [](AudioServiceTest& t) {
         t.audio_->PlayUi("Click");
         std::filesystem::remove(t.dir_ / "resources/Sound/Ui/Click.wav");
         // With the file and the engine's cache both gone, the second call can only succeed from
         // the clip the service kept itself. Hence two one-shots but one cached clip.
         engine::audio::Resources::clear();
         EXPECT_NO_THROW(t.audio_->PlayUi("Click"));
         EXPECT_EQ(t.fx().oneShotCount(), 2u);
         EXPECT_EQ(t.audio_->CachedClipCount(), 1u);
       }},
      {"a missing clip raises and is not cached",
       [](AudioServiceTest& t) {
         try {
           t.audio_->PlayFx("Roar");
           ADD_FAILURE() << "no error";
         } catch (const std::runtime_error& e) {
           EXPECT_STREQ(e.what(), "[OrbAudio] Ui clip with name Roar in path Sound/Fx does not exist");
         }
         // Supplying the file after the failure shows that the miss was not remembered. The
         // one-shot count of 1 comes from this second call alone, as the failed one started
         // nothing.
         std::filesystem::copy_file(t.dir_ / "resources/Sound/Fx/Swing.wav", t.dir_ / "resources/Sound/Fx/Roar.wav");
         EXPECT_NO_THROW(t.audio_->PlayFx("Roar"));
         EXPECT_EQ(t.fx().oneShotCount(), 1u);
       }},
      {"the listener pause spares effect one-shots",
       [](AudioServiceTest& t) {
         t.audio_->PlayMusic(t.theme());
         t.audio_->PlayFx("Swing");
         t.audio_->PauseMusic();
         EXPECT_TRUE(t.music().held());
         EXPECT_FALSE(t.fx().held());
         t.audio_->UnpauseMusic();
         EXPECT_FALSE(t.music().held());
       }},
      {"music off keeps the track; the next PlayMusic does nothing",
       [](AudioServiceTest& t) {
         t.audio_->PlayMusic(t.theme());
         t.audio_->SetMusicEnabled(false);
         EXPECT_TRUE(t.music().clipPlaying());
         // Switching music off left the clip running, so it must be stopped first. Otherwise
         // clipPlaying() would still be true from the first PlayMusic and say nothing about the
         // second.
         t.audio_->StopMusic();
         t.audio_->PlayMusic(t.theme());
         EXPECT_FALSE(t.music().clipPlaying());
       }},
      {"volumes reach the sources",
       [](AudioServiceTest& t) {
         t.audio_->SetMusicVolume(0.25f);
         t.audio_->SetFxAndUiVolume(0.75f);
         EXPECT_FLOAT_EQ(t.music().volume(), 0.25f);
         EXPECT_FLOAT_EQ(t.fx().volume(), 0.75f);
       }},
      {"both switches keep their stored values after a restart over the real store",
       [](AudioServiceTest& t) {
         t.audio_->SetMusicEnabled(false);
         t.audio_->SetSoundFxEnabled(false);
         // Saving comes before the service and store are let go, so the values read back below
         // have to come from the file and not from memory.
         t.store_->Save();
         t.audio_.reset();
         t.store_.reset();
         t.audio_ = t.makeAudio(std::make_shared<engine::prefs::KeyValueStore>(t.storeFile_));
         EXPECT_FALSE(t.audio_->MusicEnabled());  // stored as off...
         OrbAudioInitializer(t.audio_).initialize();
         EXPECT_FALSE(t.audio_->MusicEnabled());  // ...and still off after the start
         EXPECT_FALSE(t.audio_->SoundFxEnabled());
         // The fallback is true, so a key that was never written would fail here. Only a stored
         // false passes.
         EXPECT_FALSE(t.store_->GetValue<bool>("musicon", true));
         EXPECT_FALSE(t.store_->GetValue<bool>("soundfxon", true));
       }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine::audio::Resources::clear();
    // The pointer difference is the case's index, giving 0.sqlite, 1.sqlite and so on. Separate
    // files keep a switch turned off in one case from silencing the next.
    storeFile_ = dir_ / (std::to_string(&c - cases) + ".sqlite");
    audio_ = makeAudio(std::make_shared<engine::prefs::KeyValueStore>(storeFile_));
    // The sources outlive each case, and the cases expect exact one-shot counts, so both must
    // start from silence.
    music().stop();
    fx().stop();
    c.run(*this);
  }
}

TEST_F(AudioServiceTest, TheSourcesSurviveSceneChangesAndTheCatalogueFindsClipsByName) {
  EXPECT_TRUE(fx().ignoreListenerPause());
  EXPECT_EQ(sourcesObject_->scene(), &engine::scenes().dontDestroyOnLoadScene());
  database::audio::registerAudioBaseType();
  engine::audio::Resources::setRoot({});  // the project's clips
  auto base = engine::assets().load<database::audio::AudioBase>("data/AudioBase");
  ASSERT_TRUE(base);
  EXPECT_TRUE(base->Get("Click"));
  // The inner handler checks the message and then rethrows, so that EXPECT_THROW can still check
  // the exception's type. Without the rethrow the outer check would see no exception and fail.
  EXPECT_THROW(
      {
        try {
          base->Get("click");  // exact match only
        } catch (const std::exception& e) {
          EXPECT_STREQ(e.what(), "[AudioBase] Can't find AudioClip with name: click");
          throw;
        }
      },
      std::out_of_range);
}

// Records the names given to PlayUi and ignores everything else, so a click can be checked without
// clips or sources.
struct CountingAudio : IOrbAudio {
  std::vector<std::string> played;
  void PlayMusic(std::shared_ptr<engine::audio::AudioClip>) override {}
  void StopMusic() override {}
  void PauseMusic() override {}
  void UnpauseMusic() override {}
  void PlayFx(const std::string&) override {}
  void PlayUi(const std::string& name) override { played.push_back(name); }
  void SetMusicVolume(float) override {}
  void SetFxAndUiVolume(float) override {}
};

// Hands a left click straight to the control's click handlers. No pointer position or press and
// release is involved, so the controls need no layout or canvas.
void click(engine::Component& control) {
  engine::ui::PointerEventData e;
  e.button = engine::ui::PointerButton::Left;
  engine::ui::events::execute<engine::ui::IPointerClickHandler>(&control.object(),
                                                               [&](engine::ui::IPointerClickHandler& h) { h.onPointerClick(e); });
}

TEST_F(AudioServiceTest, ClicksOnDeclaredControlsPlayTheirClipUntilTheControlIsGone) {
  simple_ui::registerSimpleUiTypes();
  auto view = std::make_shared<SoundView>();
  auto& button = engine::Object::create("Play")->addComponent<CustomButton>();
  auto& toggle = engine::Object::create("Music")->addComponent<CustomToggle>();
  view->playButton = &button;
  view->musicToggle = engine::WeakRef<CustomToggle>(&toggle);
  auto audio = std::make_shared<CountingAudio>();
  // The null entry checks that initialize() passes over a missing view and still wires the others.
  OrbAudioUiPlayables playables({view, nullptr}, audio);
  playables.initialize();
  click(button);
  click(toggle);
  // A control that carries a click relay can still be copied; the copy is not wired.
  auto* copy = engine::instantiate(button.object());
  // The copy adds no entry, so the list below still holds just the two clicks on the wired
  // controls.
  click(*copy->getComponent<CustomButton>());
  EXPECT_EQ(audio->played, (std::vector<std::string>{"Click", "Toggle"}));
  button.object().destroy();
  // A frame is run so that the destroy takes effect before the next click. The toggle must go on
  // sounding although a control wired beside it is gone.
  frames(1);
  click(toggle);
  EXPECT_EQ(audio->played.size(), 3u);
  playables.dispose();
  // The toggle is still alive and clickable; the count stays at 3 because dispose() has cut its
  // link to the audio.
  click(toggle);
  EXPECT_EQ(audio->played.size(), 3u);
}

// Covers both ways a declared field can fail: a type that is no control, and a control pointer
// left unset. Either makes initialize() throw, and the message ends with the view's type name so
// the culprit can be found.
TEST_F(AudioServiceTest, AFieldHoldingNoSelectableStopsTheUiSounds) {
  struct Case {
    std::shared_ptr<IOrbUiSoundPlayable> playable;
    const char* typeName;
  } cases[] = {
      {std::make_shared<BrokenView>(), "BrokenView"},
      {std::make_shared<SoundView>(), "SoundView"},  // its controls are not set
  };
  for (auto& c : cases) {
    OrbAudioUiPlayables playables({c.playable}, std::make_shared<CountingAudio>());
    try {
      playables.initialize();
      ADD_FAILURE() << c.typeName;
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()),
                std::string("[OrbAudioUiPlayables] Ui sound attribute can be applied only to UI.Button, UI.Toggle, "
                            "sound playable: ") + c.typeName);
    }
  }
}

TEST_F(AudioServiceTest, TheInstallerBindsTheServiceOnTheTemplateSources) {
  registerAudioInstaller();
  di::Container c;
  // The store is bound under its interface before the install, so the service can be given it when
  // it is resolved.
  c.bind<orb_utils::preferences::IPreferenceStore>().fromInstance(
      std::static_pointer_cast<orb_utils::preferences::IPreferenceStore>(store_));
  AudioInstaller installer;
  installer.install(c);
  auto audio = c.resolve<IOrbAudio>();
  auto settings = c.resolve<IOrbAudioSettings>();
  // Pointers to two interfaces of one object may differ in address, so both are cast to OrbAudio
  // before comparing. Equality means that settings changed through one interface act on the audio
  // played through the other.
  EXPECT_EQ(static_cast<void*>(dynamic_cast<OrbAudio*>(audio.get())), static_cast<void*>(dynamic_cast<OrbAudio*>(settings.get())));
  EXPECT_TRUE(di::InstallerRegistry::instance().has("AudioInstaller"));
}

}  // namespace orb_audio_test
