/*
 * Checks how the stored music, sound and vibration switches drive the mixer, the haptic requests
 * and the state fields of a GameSfxController inside a test world. The fixture gives the world a
 * fresh mixer, then a test creates the component and runs one frame, because the switches take
 * effect in that frame. The settings store, the haptic request list, the audio backend and
 * Instance are static and outlive a world, so they are reset around the tests. A restart is played
 * by replacing world and mixer while the stored settings stay.
 */
#include "gamesetting/Runtime/GameSfxController.h"

#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/backend/test/TestWorld.h"
#include "engine/core/Errors.h"
#include "engine/data/Prefab.h"
#include "engine/device/PlayerPrefs.h"
#include "engine/haptics/Haptics.h"
#include "tests/engine/device/TestDir.h"

namespace {

using State = GameSfxController::GameSfxState;
using engine::HapticPreset;

class GameSfxControllerTest : public ::testing::Test {
  protected:
    // Held by pointer so that a test can swap in a new world halfway through, which stands for
    // restarting the game.
    std::unique_ptr<engine::test::TestWorld> tw = std::make_unique<engine::test::TestWorld>();
    std::shared_ptr<engine::AudioMixer> mixer;

    void SetUp() override {
        // A null store still accepts reads and writes, and the tests count on it starting without
        // any keys.
        engine::PlayerPrefs::SetStore(nullptr);
        engine::Haptics::ClearRequests();
        NewWorldMixer();
    }
    void TearDown() override {
        engine::PlayerPrefs::SetStore(nullptr);
        engine::Audio::SetBackend(nullptr);
        // The controller belongs to a world that goes away with the fixture, so the static
        // reference must not carry it into the next test.
        GameSfxController::Instance = nullptr;
    }
    // Call this again after replacing tw: the mixer is set per world, and Db() reads the one
    // remembered here.
    void NewWorldMixer() {
        mixer = engine::AudioMixer::CreateDefault();
        engine::Audio::SetMainMixer(tw->world(), mixer);
    }
    // Created and through its first frame.
    GameSfxController* Started() {
        auto* c = tw->world().CreateGameObject("GameSfxController")->AddComponent<GameSfxController>();
        tw->Frame();
        return c;
    }
    float Db(const char* parameter) const {
        // No test expects 1234, so a failed GetFloat cannot pass for a real level.
        float dB = 1234;
        EXPECT_TRUE(mixer->GetFloat(parameter, dB)) << parameter;
        return dB;
    }
};

TEST_F(GameSfxControllerTest, StartUpReadsTheStoredSwitches) {
    struct Case {
        // An empty optional means the key is not written at all, which differs from storing 0.
        std::optional<int> music, sound, vibration;
        float musicDb, soundDb;
        bool vibrating;
        State musicState, soundState, vibrationState;
    };
    // In the second row music is stored as 1, giving -80 dB and Pause, sound as 2, giving 0 dB and
    // UnPause, and vibration as 1, which turns it off.
    const std::vector<Case> cases = {
        {{}, {}, {}, 0, 0, true, State::UnPause, State::UnPause, State::UnPause},  // first run
        {1, 2, 1, -80, 0, false, State::Pause, State::UnPause, State::Pause},
        {2, 1, 2, 0, -80, true, State::UnPause, State::Pause, State::UnPause},
        {0, 7, 0, 0, 0, true, State::UnPause, State::UnPause, State::UnPause},  // only 1 means off
        {7, 0, 7, 0, 0, true, State::UnPause, State::UnPause, State::UnPause},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        // World, mixer, emptied store and stored values must all be ready before Started(), as its
        // frame is what reads them. The emptied store keeps one row's keys out of the next.
        tw = std::make_unique<engine::test::TestWorld>();
        NewWorldMixer();
        engine::PlayerPrefs::SetStore(nullptr);
        if (c.music) engine::PlayerPrefs::SetInt("Music", *c.music);
        if (c.sound) engine::PlayerPrefs::SetInt("Sound", *c.sound);
        if (c.vibration) engine::PlayerPrefs::SetInt("Vibration", *c.vibration);

        auto* sfx = Started();
        EXPECT_EQ(Db("Music"), c.musicDb);
        EXPECT_EQ(Db("Sound"), c.soundDb);
        EXPECT_EQ(sfx->vibrationStatus(), c.vibrating);
        EXPECT_EQ(sfx->gameMusicSfx, c.musicState);
        EXPECT_EQ(sfx->gameSoundSfx, c.soundState);
        EXPECT_EQ(sfx->gameVibration, c.vibrationState);
        // The line is due once when music starts muted and not at all otherwise. The count works
        // per row because the world and its log are new.
        EXPECT_EQ(tw->log().Count("Music Paused"), c.musicDb < 0 ? 1 : 0);
        // Reading never writes.
        EXPECT_EQ(engine::PlayerPrefs::HasKey("Music"), c.music.has_value());
        EXPECT_EQ(engine::PlayerPrefs::HasKey("Vibration"), c.vibration.has_value());
    }
}

TEST_F(GameSfxControllerTest, RegistersAsInstanceAndTheNewestTakesOver) {
    auto* first = Started();
    EXPECT_EQ(GameSfxController::Instance.Get(), first);
    auto* second = Started();
    EXPECT_EQ(GameSfxController::Instance.Get(), second);
    // Being replaced as Instance does not destroy the older controller; both live on in the same
    // world.
    EXPECT_FALSE(first->IsDestroyed());
}

TEST_F(GameSfxControllerTest, EachVibrationPlaysItsPresetUnlessSwitchedOff) {
    struct Case {
        // A member pointer lets the same table run twice, once with vibration on and once with it
        // off.
        void (GameSfxController::*op)();
        HapticPreset preset;
    };
    const std::vector<Case> cases = {
        {&GameSfxController::SelectionVibration, HapticPreset::Selection},
        {&GameSfxController::SuccessVibration, HapticPreset::Success},
        {&GameSfxController::WarningVibration, HapticPreset::Warning},
        {&GameSfxController::FailureVibration, HapticPreset::Failure},
        {&GameSfxController::RigidVibration, HapticPreset::RigidImpact},
        {&GameSfxController::SoftVibration, HapticPreset::SoftImpact},
        {&GameSfxController::LightVibration, HapticPreset::LightImpact},
        {&GameSfxController::MediumVibration, HapticPreset::MediumImpact},
        {&GameSfxController::HeavyVibration, HapticPreset::HeavyImpact},
    };
    auto* sfx = Started();
    // Muted audio does not hold vibration back.
    sfx->ChangeGameMusicState(State::Pause);
    sfx->ChangeGameSoundState(State::Pause);
    for (auto& c : cases) {
        // Clearing before each call means the list must hold exactly the one preset, so an extra
        // request would fail too.
        engine::Haptics::ClearRequests();
        (sfx->*c.op)();
        EXPECT_EQ(engine::Haptics::Requests(), std::vector<HapticPreset>{c.preset})
            << engine::HapticPresetName(c.preset);
    }
    sfx->ChangeGameVibrationState(State::Pause);
    // Cleared once for the whole table: the zero below covers all nine calls together.
    engine::Haptics::ClearRequests();
    for (auto& c : cases) (sfx->*c.op)();
    EXPECT_EQ(engine::Haptics::RequestCount(), 0u);
}

TEST_F(GameSfxControllerTest, VibrationBeforeTheFirstFrameIsSilent) {
    auto* sfx = tw->world().CreateGameObject("GameSfxController")->AddComponent<GameSfxController>();
    sfx->MediumVibration();
    EXPECT_EQ(engine::Haptics::RequestCount(), 0u);
    // Nothing is stored, which counts as on, so this frame alone turns the same call from silent
    // into one request.
    tw->Frame();
    sfx->MediumVibration();
    EXPECT_EQ(engine::Haptics::Requests(), std::vector<HapticPreset>{HapticPreset::MediumImpact});
}

TEST_F(GameSfxControllerTest, StateOperationsApplyAndStoreWithoutTouchingTheStateFields) {
    auto* sfx = Started();
    struct Case {
        void (GameSfxController::*op)(State);
        const char* key;
    };
    // One name serves as both mixer parameter and settings key. Pause must give -80 dB and a
    // stored 1, UnPause 0 dB and a stored 2.
    for (auto c : {Case{&GameSfxController::ChangeGameMusicState, "Music"},
                   Case{&GameSfxController::ChangeGameSoundState, "Sound"}}) {
        SCOPED_TRACE(c.key);
        (sfx->*c.op)(State::Pause);
        EXPECT_EQ(Db(c.key), -80);
        EXPECT_EQ(engine::PlayerPrefs::GetInt(c.key), 1);
        (sfx->*c.op)(State::UnPause);
        EXPECT_EQ(Db(c.key), 0);
        EXPECT_EQ(engine::PlayerPrefs::GetInt(c.key), 2);
    }
    sfx->ChangeGameVibrationState(State::Pause);
    EXPECT_FALSE(sfx->vibrationStatus());
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Vibration"), 1);
    sfx->ChangeGameVibrationState(State::UnPause);
    EXPECT_TRUE(sfx->vibrationStatus());
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Vibration"), 2);
    sfx->ChangeGameMusicState(State::Pause);
    EXPECT_EQ(sfx->gameMusicSfx, State::UnPause) << "the panel writes the field, not the operation";
}

TEST_F(GameSfxControllerTest, OutOfRangeStatesAreRejectedAndChangeNothing) {
    auto* sfx = Started();
    // Valid states are set first, mixed between Pause and UnPause, so that a rejected call which
    // still muted, unmuted or stored something would show in the checks at the end.
    sfx->ChangeGameMusicState(State::Pause);
    sfx->ChangeGameSoundState(State::UnPause);
    sfx->ChangeGameVibrationState(State::Pause);
    for (auto op : {&GameSfxController::ChangeGameMusicState, &GameSfxController::ChangeGameSoundState,
                    &GameSfxController::ChangeGameVibrationState}) {
        // 0 and 3 lie just outside the stored values 1 and 2, and -1 covers the negative side.
        for (int bad : {0, 3, -1}) {
            try {
                (sfx->*op)(static_cast<State>(bad));
                // Reached only when nothing was thrown. An exception of another type is not caught
                // here and fails the test as well.
                ADD_FAILURE() << "accepted " << bad;
            } catch (const engine::ArgumentOutOfRangeError& e) {
                EXPECT_EQ(e.paramName, "state");
                EXPECT_NE(std::string(e.what()).find(std::to_string(bad)), std::string::npos);
            }
        }
    }
    EXPECT_EQ(Db("Music"), -80);
    EXPECT_EQ(Db("Sound"), 0);
    EXPECT_FALSE(sfx->vibrationStatus());
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Music"), 1);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Sound"), 2);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Vibration"), 1);
}

TEST_F(GameSfxControllerTest, CustomValueGoesToTheMixerOnlyAndARestartForgetsIt) {
    auto* sfx = Started();
    // Music gets a stored 1 before its custom level, while sound gets no stored value, so the
    // restart below has to treat the two differently.
    sfx->ChangeGameMusicState(State::Pause);
    sfx->ChangeGameSoundWithCustomValue(-20);
    sfx->ChangeGameMusicWithCustomValue(-5);
    EXPECT_EQ(Db("Sound"), -20);
    EXPECT_EQ(Db("Music"), -5);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("Sound"));
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Music"), 1);
    EXPECT_EQ(sfx->gameSoundSfx, State::UnPause);

    // The store is deliberately left alone. Sound has no key and returns to 0 dB; music still has
    // its 1 and returns to -80 dB instead of the custom -5.
    tw = std::make_unique<engine::test::TestWorld>();
    NewWorldMixer();
    Started();
    EXPECT_EQ(Db("Sound"), 0);
    EXPECT_EQ(Db("Music"), -80);
}

TEST_F(GameSfxControllerTest, SwitchesReachThePlayingMusicAndSurviveARestartOnDisk) {
    engine::testutil::TestDir dir;
    auto backend = std::make_shared<engine::RecordingAudioBackend>();
    engine::Audio::SetBackend(backend);
    auto run = [&] {
        // A new store object is opened on the same file for each run, so the second run sees the
        // switch only if the first run's write reached the disk.
        engine::PlayerPrefs::SetStore(std::make_shared<engine::SettingsStore>(dir / "settings.bin"));
        auto* music = tw->world().CreateGameObject("Music")->AddComponent<engine::AudioSource>();
        // This routes the source through the mixer's Music level, which is how the switch can
        // change its volume.
        music->outputAudioMixerGroup = "Music";
        music->loop = true;
        music->clip = engine::AudioClip::Silence("sounds/music_loop.wav", 2.0);
        music->Play();
        auto* sfx = Started();
        return std::make_pair(sfx, music->EffectiveVolume());
    };
    auto [sfx, volume] = run();
    EXPECT_EQ(volume, 1.0f);
    sfx->ChangeGameMusicState(State::Pause);
    // The backend is looked at after a frame, which carries the new mixer level to the sound that
    // is already playing.
    tw->Frame();
    ASSERT_FALSE(backend->Playing().empty());
    // Exactly 0 is expected. Plain conversion of -80 dB would give 10^(-80/20) = 0.0001, so the
    // lowest level has to count as full silence.
    EXPECT_EQ(backend->Playing().back().volume, 0.0f);

    // The next run reads the switch back from the file.
    tw = std::make_unique<engine::test::TestWorld>();
    NewWorldMixer();
    // From here on use again: sfx belongs to the world that was just replaced.
    auto [again, mutedVolume] = run();
    EXPECT_EQ(again->gameMusicSfx, State::Pause);
    EXPECT_EQ(mutedVolume, 0.0f);
    again->ChangeGameMusicState(State::UnPause);
    tw->Frame();
    EXPECT_EQ(backend->Playing().back().volume, 1.0f);
}

TEST_F(GameSfxControllerTest, ShippedTemplatePlaysTheMusicThroughTheMainMixer) {
    auto backend = std::make_shared<engine::RecordingAudioBackend>();
    engine::Audio::SetBackend(backend);
    // Stored before the template is instantiated, so the music must start out muted.
    engine::PlayerPrefs::SetInt("Music", 1);
    tw = std::make_unique<engine::test::TestWorld>();  // main mixer from the content folder
    auto prefab = tw->world().assets().Load<engine::Prefab>("templates/game_sfx_controller.json");
    auto* object = tw->world().Instantiate(*prefab);
    ASSERT_NE(object, nullptr);
    tw->Frame();
    auto* sfx = object->GetComponent<GameSfxController>();
    ASSERT_NE(sfx, nullptr);
    // The template's mixer must be the very object the world plays through, or the switch would
    // change a level nobody hears.
    EXPECT_EQ(sfx->audioMixer, engine::Audio::MainMixer(tw->world()));
    auto playing = backend->Playing();
    ASSERT_EQ(playing.size(), 1u);
    EXPECT_EQ(playing[0].clip, "sounds/music_loop.wav");
    EXPECT_TRUE(playing[0].loop);
    // Muted music stays in the playing list at volume 0; it is not stopped, so switching it on
    // needs no new Play.
    EXPECT_EQ(playing[0].volume, 0.0f) << "stored off";
    sfx->ChangeGameMusicState(State::UnPause);
    tw->Frame();
    // Asking only for more than 0 leaves the template free to choose its own volume.
    EXPECT_GT(backend->Playing()[0].volume, 0.0f);
}

}  // namespace
