// The settings panel as shipped (templates/settings_panel.json), pressed
// through the pointer like a player does.
#include "gamesetting/Runtime/GameSetting.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/backend/test/TestWorld.h"
#include "engine/core/Errors.h"
#include "engine/data/Prefab.h"
#include "engine/device/Device.h"
#include "engine/device/PlayerPrefs.h"
#include "engine/haptics/Haptics.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "gamesetting/Runtime/GameBuildSettings.h"
#include "tests/TestTypes.h"
#include "tests/engine/device/TestDir.h"

namespace {

// The template carries the game's UiPanel, which lives in the game module;
// this program links only the services, so a stand-in takes its name.
class UiPanelStandIn : public engine::Component {
  public:
    // Describes no fields, because these tests never read or set one on this component.
    static void Describe(engine::TypeInfo<UiPanelStandIn>&) {}
};
TEST_REGISTER_COMPONENT_NAMED(UiPanelStandIn, "UiPanel")

using State = GameSfxController::GameSfxState;
using Mode = GameSetting::GameSettingType;
using Account = GameSetting::MoreGameAccount;

// Runs the shipped panel in a test world with recorded audio. A test calls Run, which may happen
// several times to imitate restarts, then drives controls with Press and reads the outcome from
// the controller, the stored prefs, the mixer and the recorded voices. Find, Press and the reading
// helpers need a completed Run, since they go through objects it creates.
class GameSettingTest : public ::testing::Test {
  protected:
    std::unique_ptr<engine::test::TestWorld> tw;
    std::shared_ptr<engine::AudioMixer> mixer;
    // Lives as long as the fixture, not the world, so voices recorded in an earlier Run of the
    // same test are still counted until Clear is called.
    std::shared_ptr<engine::RecordingAudioBackend> audio = std::make_shared<engine::RecordingAudioBackend>();
    // This pointer and the two below are not owned: they point into the world held by tw and go
    // stale when Run replaces it, which is why Run assigns them afresh.
    GameSfxController* sfx = nullptr;
    engine::GameObject* panel = nullptr;
    GameSetting* setting = nullptr;

    // The prefs store, audio backend and device and haptics records are static and outlive a test.
    // Resetting them here keeps one test's switches, opened links or vibration requests from
    // showing up in the next.
    void SetUp() override {
        engine::PlayerPrefs::SetStore(nullptr);
        engine::Audio::SetBackend(audio);
        engine::Device::SetHeadless(true);
        engine::Device::ClearOpenedUrls();
        engine::Haptics::ClearRequests();
    }
    void TearDown() override {
        engine::Audio::SetBackend(nullptr);
        engine::PlayerPrefs::SetStore(nullptr);
        // The static pointer would otherwise outlast its controller, which goes away with the
        // fixture's world after this method returns.
        GameSfxController::Instance = nullptr;
    }
    // A run of the game: the controller reads the store, then the panel is
    // built hidden, set up by `author`, and shown.
    void Run(std::function<void(GameSetting&)> author = {}) {
        panel = nullptr;
        // The assignment destroys the previous world, if there is one, before the new controller
        // below is created, so two controllers never exist side by side.
        tw = std::make_unique<engine::test::TestWorld>();
        mixer = engine::AudioMixer::CreateDefault();
        // Installed before the controller is created, so the levels it sets from the stored
        // switches land in the same mixer that Db reads.
        engine::Audio::SetMainMixer(tw->world(), mixer);
        sfx = tw->world().CreateGameObject("GameSfxController")->AddComponent<GameSfxController>();
        // As the shipped controller: every control clicks through its Sound source.
        auto* sound =
            tw->world().CreateGameObject("Sound", sfx->gameObject())->AddComponent<engine::AudioSource>();
        sound->playOnAwake = false;
        // Routes clicks through the Sound group, so that they follow the sound switch and stay
        // audible when only the music is off.
        sound->outputAudioMixerGroup = "Sound";
        sfx->soundSource = sound;
        // The clip's name is the key by which LastClickVolume and Clicks find it among the
        // recorded voices, so all three must agree.
        sfx->clickSound = engine::AudioClip::Silence("sounds/click.wav", 0.05);
        // Gives the controller its first frame before the panel exists, because the panel shows
        // the state the controller has read.
        tw->Frame();
        auto prefab = tw->world().assets().Load<engine::Prefab>("templates/settings_panel.json");
        engine::GameObject* holder = tw->world().Instantiate(*prefab);
        // An ASSERT returns from the function it stands in, so Run has to return void.
        ASSERT_NE(holder, nullptr) << "the template does not load";
        panel = holder->transform.Find("SettingsPanel");
        ASSERT_NE(panel, nullptr);
        EXPECT_FALSE(panel->activeSelf());
        setting = panel->GetComponent<GameSetting>();
        // Called while the panel is still inactive, so the changed fields are in place before its
        // first active frame, when it picks the mode and works out the links.
        if (author) author(*setting);
        panel->SetActive(true);
        tw->Frame();
    }
    // Takes a path relative to the panel, such as "Window/Close". A wrong path is recorded as a
    // failure and gives null; the check is non-fatal because ASSERT cannot be used in a function
    // that returns a value.
    engine::GameObject* Find(const std::string& path) const {
        auto* o = panel->transform.Find(path);
        EXPECT_NE(o, nullptr) << path;
        return o;
    }
    // Taps the middle of the control's current screen rectangle, so tests keep working when the
    // template's layout moves. The extra frame lets the effects of the tap settle before the
    // caller checks them.
    void Press(const std::string& path) {
        engine::Rect r = engine::RectTransform::ScreenRectOf(Find(path));
        tw->Tap({r.x + r.w / 2, r.y + r.h / 2});
        tw->Frame();
    }
    float Db(const char* parameter) const {
        // Matches no level the tests expect, so a parameter the mixer does not fill in fails the
        // comparison instead of passing as 0 dB.
        float dB = 1234;
        mixer->GetFloat(parameter, dB);
        return dB;
    }
    float LastClickVolume() const {
        // Walks from the newest voice back, skipping other clips, so the latest click is the one
        // measured. With no click at all it returns -1, which also fails the callers' "greater
        // than 0" checks.
        for (auto it = audio->voices().rbegin(); it != audio->voices().rend(); ++it)
            if (it->clip == "sounds/click.wav") return it->volume;
        ADD_FAILURE() << "no click played";
        return -1;
    }
    // A running total, so tests take it before a press and compare the difference.
    int Clicks() const { return audio->PlayCount("sounds/click.wav"); }
};

TEST_F(GameSettingTest, ButtonModeFlipsEachSwitchBackAndForth) {
    Run();
    EXPECT_TRUE(Find("Window/ButtonSwitches")->activeSelf());
    EXPECT_FALSE(Find("Window/SliderSwitches")->activeSelf());
    // Pointers to members let one loop body check all three switches; each is applied to the panel
    // component or the controller with ->*.
    struct Case {
        const char* button;
        engine::Ref<engine::Image> GameSetting::*image;
        std::shared_ptr<engine::Sprite> GameSetting::*on;
        std::shared_ptr<engine::Sprite> GameSetting::*off;
        State GameSfxController::*state;
        const char* key;
    };
    const std::vector<Case> cases = {
        {"Music", &GameSetting::musicButton, &GameSetting::musicButtonOn, &GameSetting::musicButtonOff,
         &GameSfxController::gameMusicSfx, "Music"},
        {"Sound", &GameSetting::soundButton, &GameSetting::soundButtonOn, &GameSetting::soundButtonOff,
         &GameSfxController::gameSoundSfx, "Sound"},
        {"Vibration", &GameSetting::vibrationButton, &GameSetting::vibrationButtonOn,
         &GameSetting::vibrationButtonOff, &GameSfxController::gameVibration, "Vibration"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.button);
        auto& image = setting->*c.image;
        ASSERT_TRUE(image);
        EXPECT_EQ(image->sprite, setting->*c.on) << "first run: on";
        // If both sprites were the same, the comparisons below would pass without showing that
        // anything had flipped.
        ASSERT_NE(setting->*c.on, setting->*c.off);

        Press(std::string("Window/ButtonSwitches/") + c.button);
        EXPECT_EQ(image->sprite, setting->*c.off);
        EXPECT_EQ(sfx->*c.state, State::Pause);
        // The stored number mirrors the state: 1 goes with Pause and 2 with UnPause.
        EXPECT_EQ(engine::PlayerPrefs::GetInt(c.key), 1);

        Press(std::string("Window/ButtonSwitches/") + c.button);
        EXPECT_EQ(image->sprite, setting->*c.on);
        EXPECT_EQ(sfx->*c.state, State::UnPause);
        EXPECT_EQ(engine::PlayerPrefs::GetInt(c.key), 2);
    }
    // Both switches were pressed twice, so their levels must be back at 0 dB, not left at the -80
    // used for off.
    EXPECT_EQ(Db("Music"), 0);
    EXPECT_EQ(Db("Sound"), 0);
    EXPECT_EQ(engine::Haptics::RequestCount(), 0u) << "the panel never vibrates";
}

TEST_F(GameSettingTest, MusicAndSoundSwitchesAreHeard) {
    Run();
    Press("Window/ButtonSwitches/Music");
    EXPECT_EQ(Db("Music"), -80);
    EXPECT_GT(LastClickVolume(), 0) << "music off leaves the clicks";
    // Counted after the music press, which does click, so the checks below see only what follows.
    const int clicks = Clicks();
    Press("Window/ButtonSwitches/Sound");
    EXPECT_EQ(Db("Sound"), -80);
    EXPECT_EQ(Clicks(), clicks) << "the press that switches the sound off is silent";
    Press("Window/Close");
    EXPECT_EQ(Clicks(), clicks) << "nothing clicks while the sound is off";
    // Close hid the panel, so it has to be shown again and given a frame before its switches can
    // be pressed.
    panel->SetActive(true);
    tw->Frame();
    Press("Window/ButtonSwitches/Sound");
    // One more click means the sound is switched on before the click is played; the silent press
    // above shows the same order for switching off.
    EXPECT_EQ(Clicks(), clicks + 1) << "the press that switches it back on is heard";
    EXPECT_GT(LastClickVolume(), 0);
}

TEST_F(GameSettingTest, SliderModeMovesTheSliderAndFlipsTheSwitch) {
    // The mode is set before the panel is first shown, which then leaves the button row hidden and
    // the slider row visible.
    Run([](GameSetting& s) { s.gameSettingType = Mode::SliderType; });
    EXPECT_FALSE(Find("Window/ButtonSwitches")->activeSelf());
    EXPECT_TRUE(Find("Window/SliderSwitches")->activeSelf());
    struct Case {
        const char* row;
        engine::Ref<engine::Slider> GameSetting::*slider;
        State GameSfxController::*state;
        const char* key;
    };
    for (auto c : {Case{"MusicRow", &GameSetting::musicSlider, &GameSfxController::gameMusicSfx, "Music"},
                   Case{"SoundRow", &GameSetting::soundSlider, &GameSfxController::gameSoundSfx, "Sound"},
                   Case{"VibrationRow", &GameSetting::vibrationSlider, &GameSfxController::gameVibration,
                        "Vibration"}}) {
        SCOPED_TRACE(c.row);
        auto& slider = setting->*c.slider;
        ASSERT_TRUE(slider);
        EXPECT_EQ(slider->value(), 1);
        const int clicks = Clicks();
        // Pressed near its "on" end, the slider still goes to 0: the press flips it.
        Press(std::string("Window/SliderSwitches/") + c.row + "/Slider");
        EXPECT_EQ(slider->value(), 0);
        // A toggle clicks like a button, except the one that turns the sound off.
        EXPECT_EQ(Clicks(), clicks + (std::string(c.key) == "Sound" ? 0 : 1));
        EXPECT_EQ(sfx->*c.state, State::Pause);
        EXPECT_EQ(engine::PlayerPrefs::GetInt(c.key), 1);
        // Also restores the switch for the next row: were the sound left off, the VibrationRow
        // press would not add the click expected of it.
        Press(std::string("Window/SliderSwitches/") + c.row + "/Slider");
        EXPECT_EQ(slider->value(), 1);
        EXPECT_EQ(sfx->*c.state, State::UnPause);
        EXPECT_EQ(engine::PlayerPrefs::GetInt(c.key), 2);
    }
    EXPECT_TRUE(sfx->vibrationStatus());
}

TEST_F(GameSettingTest, ControlsShowTheStoredSwitches) {
    for (Mode mode : {Mode::ButtonType, Mode::SliderType}) {
        SCOPED_TRACE(engine::EnumToString(mode));
        // Clears the store for each mode, then writes the switches before Run, since the
        // controller reads them as it starts. Mixing off, on, off means that a panel showing the
        // same default everywhere would fail.
        engine::PlayerPrefs::SetStore(nullptr);
        engine::PlayerPrefs::SetInt("Music", 1);
        engine::PlayerPrefs::SetInt("Sound", 2);
        engine::PlayerPrefs::SetInt("Vibration", 1);
        Run([mode](GameSetting& s) { s.gameSettingType = mode; });
        if (mode == Mode::ButtonType) {
            EXPECT_EQ(setting->musicButton->sprite, setting->musicButtonOff);
            EXPECT_EQ(setting->soundButton->sprite, setting->soundButtonOn);
            EXPECT_EQ(setting->vibrationButton->sprite, setting->vibrationButtonOff);
        } else {
            EXPECT_EQ(setting->musicSlider->value(), 0);
            EXPECT_EQ(setting->soundSlider->value(), 1);
            EXPECT_EQ(setting->vibrationSlider->value(), 0);
        }
    }
}

TEST_F(GameSettingTest, SwitchesChangedInThePanelSurviveARestart) {
    engine::testutil::TestDir dir;
    // Each call opens a new store on the same file, so values seen after the second call must have
    // gone through the file and not through memory.
    auto store = [&] {
        engine::PlayerPrefs::SetStore(std::make_shared<engine::SettingsStore>(dir / "settings.bin"));
    };
    store();
    Run();
    Press("Window/ButtonSwitches/Music");
    Press("Window/ButtonSwitches/Vibration");

    store();  // the next run reads the file again
    Run();
    EXPECT_EQ(Db("Music"), -80);
    // The sound switch was never pressed, so it must come back on while the other two come back
    // off.
    EXPECT_EQ(Db("Sound"), 0);
    EXPECT_FALSE(sfx->vibrationStatus());
    EXPECT_EQ(setting->musicButton->sprite, setting->musicButtonOff);
    EXPECT_EQ(setting->soundButton->sprite, setting->soundButtonOn);
    EXPECT_EQ(setting->vibrationButton->sprite, setting->vibrationButtonOff);
}

TEST_F(GameSettingTest, LinksOpenTheStoreAndTheAccountsPrivacyPage) {
    // The expected addresses are read from the shipped file itself, so editing one there needs no
    // change here.
    auto settings =
        nlohmann::json::parse(engine::test::TestWorld().world().assets().ReadText("build_settings.json"));
    const auto& privacy = settings["privacyPolicyLinks"];
    struct Case {
        Account account;
        std::string customMoreGame, customPrivacy;
        std::string moreGames, privacyPage;
    };
    // The "x" and "y" on a named account must be ignored, while Custom uses both fields as given.
    // An empty custom name still opens the search address, with nothing after "pub:".
    const std::vector<Case> cases = {
        {Account::Orchidell, "", "", "market://search?q=pub:Orchidell", privacy["Orchidell"]},
        {Account::Brindlewick, "x", "y", "market://search?q=pub:Brindlewick", privacy["Brindlewick"]},
        {Account::Saffronet, "", "", "market://search?q=pub:Saffronet", privacy["Saffronet"]},
        {Account::Custom, "Mine Games", "https://mine.example/p", "market://search?q=pub:Mine Games",
         "https://mine.example/p"},
        {Account::Custom, "", "https://mine.example/p", "market://search?q=pub:", "https://mine.example/p"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(engine::EnumToString(c.account) + " " + c.customMoreGame);
        Run([&c](GameSetting& s) {
            s.moreGameAccount = c.account;
            s.customMoreGame = c.customMoreGame;
            s.customPrivacyPolicy = c.customPrivacy;
        });
        // Drops the addresses of the previous case, so the list compared below holds just these
        // three presses, in the order they were made.
        engine::Device::ClearOpenedUrls();
        Press("Window/Links/RateUs");
        Press("Window/Links/MoreGames");
        Press("Window/Links/Privacy");
        EXPECT_EQ(engine::Device::OpenedUrls(),
                  (std::vector<std::string>{"market://details?id=" + engine::Device::Identifier(),
                                            c.moreGames, c.privacyPage}));
    }
    // rfind with position 0 can match only at the very start, which makes this a prefix check. It
    // covers every address in the file, including those of accounts without a case above.
    for (auto& [name, url] : privacy.items())
        EXPECT_EQ(url.get<std::string>().rfind("https://", 0), 0u) << name;
}

// The click comes from the sound controller, so hiding the panel first does
// not silence the Close button's click.
TEST_F(GameSettingTest, CloseHidesThePanelAndStillClicks) {
    Run();
    // Forgets earlier voices, so a click found afterwards can only come from the Close press.
    audio->Clear();
    Press("Window/Close");
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_GT(LastClickVolume(), 0);
    EXPECT_FALSE(tw->log().Contains("Can not play a disabled audio source"));
}

// The casts produce values outside the enums, and the log must name the field at fault. A bad mode
// also stops the links from being worked out, whereas a bad account leaves the switches showing
// their stored state.
TEST_F(GameSettingTest, OutOfRangeSettingsAreRejectedOnTheFirstFrame) {
    Run([](GameSetting& s) { s.gameSettingType = static_cast<Mode>(2); });
    EXPECT_TRUE(tw->log().ContainsError("'gameSettingType'"));
    EXPECT_EQ(setting->moreGameAccountLink(), "") << "the links are skipped";

    Run([](GameSetting& s) { s.moreGameAccount = static_cast<Account>(4); });
    EXPECT_TRUE(tw->log().ContainsError("'moreGameAccount'"));
    EXPECT_EQ(setting->musicButton->sprite, setting->musicButtonOn) << "the switches are shown all the same";
}

TEST_F(GameSettingTest, MissingBuildSettingsGiveAnErrorLineAndNoPage) {
    engine::testutil::TestDir content;
    // Its content root is an empty folder, so build_settings.json cannot be found. Run is not used
    // here, because it needs the panel template from the shipped content.
    engine::test::TestWorld local(engine::World::Options{{content.path()}});
    auto* s = local->CreateGameObject("Settings")->AddComponent<GameSetting>();
    s->moreGameAccount = Account::Saffronet;
    local.Frame();
    // The account link comes from the account's name alone, so it is filled in even without the
    // file; only the privacy page stays empty.
    EXPECT_EQ(s->moreGameAccountLink(), "Saffronet");
    EXPECT_EQ(s->privacyPolicyLink(), "");
    EXPECT_TRUE(local.log().ContainsError("Build settings: "));

    // Now the file is there and lists the account, but with a number where an address should be.
    // The lookup must answer with an empty string and an error line naming the account.
    engine::testutil::WriteText(content / "build_settings.json",
                                R"({"privacyPolicyLinks": {"Orchidell": 3}})");
    EXPECT_EQ(GameBuildSettings::PrivacyPolicyLink("Orchidell"), "");
    EXPECT_TRUE(local.log().ContainsError("no privacy-policy address for the account Orchidell"));
}

}  // namespace
