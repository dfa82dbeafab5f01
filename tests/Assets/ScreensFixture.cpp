/*
 * Builds a complete small game scene in the constructor and gives tests helpers to drive it.
 * Services come first, then an optional remote configuration, the level list and flow components,
 * the widgets, and last the UiManager that refers to them. Tests then call Begin, which runs a
 * frame so the components start with their references set. Player preferences and haptic requests
 * are shared by the whole process, so the fixture clears them to keep one test from affecting the
 * next.
 */
#include "ScreensFixture.h"

#include <unistd.h>
#include <chrono>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/data/Prefab.h"
#include "engine/device/PlayerPrefs.h"
#include "engine/haptics/Haptics.h"
#include "engine/render/Texture.h"
#include "sdk/remoteconfig/RemoteConfig.h"

namespace {

engine::GameObject* Child(engine::World& w, const std::string& name, engine::GameObject* parent,
                          bool active = true) {
    engine::GameObject* g = w.CreateGameObject(name, parent);
    g->SetActive(active);
    return g;
}

template <class T>
T* Widget(engine::World& w, const std::string& name, engine::GameObject* parent, bool active = true) {
    // The object is given its active state before the component is added, so a widget that starts
    // hidden gets its component while already inactive.
    return Child(w, name, parent, active)->AddComponent<T>();
}

}  // namespace

// The pictures are blank 4 by 4 textures; tests tell them apart by name alone.
std::shared_ptr<engine::Sprite> ScreensFixture::MakeSprite(const std::string& name) {
    return engine::Sprite::FromTexture(std::make_shared<engine::Texture>(4, 4), name);
}

Level ScreensFixture::MakeLevel(int n) {
    Level level;
    std::string id = std::to_string(n);
    auto prefab = std::make_shared<engine::Prefab>();
    prefab->file = "levels/level_" + id + ".json";
    prefab->name = "Level" + id;
    // The prefab's object holds nothing but a name, so level 2 loads as an empty object called
    // "Level2".
    prefab->object = nlohmann::json{{"name", "Level" + id}};
    level.levelPrefab = prefab;
    level.levelCompleteSprite = MakeSprite("complete_" + id);
    level.premiumLevelCompleteSprite = MakeSprite("premium_" + id);
    level.toolUnlockSprite = MakeSprite("tool_" + id);
    level.toolUnlockName = "Tool " + id;
    for (int i = 0; i < 4; ++i)
        level.levelCompleteSprites.push_back(MakeSprite("row_" + id + "_" + std::to_string(i)));
    return level;
}

int ScreensFixture::Haptics(engine::HapticPreset preset) {
    int n = 0;
    // The request list belongs to the process, not to this fixture, so the count includes whatever
    // was asked since it was last cleared.
    for (engine::HapticPreset p : engine::Haptics::Requests())
        if (p == preset) ++n;
    return n;
}

void ScreensFixture::ClearHaptics() {
    engine::Haptics::ClearRequests();
}

ScreensFixture::ScreensFixture(int levelCount, const char* remoteNextAd) {
    // Wiped before any component exists, so nothing can read progress or settings saved by an
    // earlier test.
    engine::PlayerPrefs::DeleteAll();
    engine::World& w = tw.world();

    engine::GameObject* services = w.CreateGameObject("Services");
    adsManager = services->AddComponent<AdsManager>();
    adsManager->accountName = AdsManager::Account::GooglePlay;
    ads.interstitialReady = ads.rewardedReady = true;
    adsManager->AddAdsProvider(&ads);
    sfx = services->AddComponent<GameSfxController>();
    // This needs adsManager and runs frames while it waits. Done here, the configuration is in
    // place before the game and screen components are created, so their first read already finds
    // it.
    if (remoteNextAd) SetRemoteNextAd(remoteNextAd);

    levelData = std::make_shared<LevelData>();
    // Names count from 1 while the list counts from 0: levels[0] is "Level1".
    for (int i = 1; i <= levelCount; ++i) levelData->levels.push_back(MakeLevel(i));
    game = w.CreateGameObject("GameManager")->AddComponent<GameManager>();
    levels = w.CreateGameObject("LevelManager")->AddComponent<LevelManager>();
    levels->levelData = levelData;

    // The main menu is the one screen that starts active. A child such as the progress fill is
    // active itself but stays hidden until its parents are shown.
    canvas = w.CreateGameObject("Canvas");
    gameplay = Child(w, "Gameplay", canvas, false);
    progressBar = Child(w, "ProgressBar", gameplay, false);
    progressFill = Widget<engine::Image>(w, "Fill", progressBar);
    processIcon = Widget<engine::Image>(w, "ProcessIcon", progressBar);
    scrollView = Child(w, "ScrollView", gameplay, false);
    content = Child(w, "Content", scrollView);
    nextButton = Widget<engine::Button>(w, "NextButton", gameplay, false);
    mainMenu = Child(w, "MainMenu", canvas);
    levelComplete = Child(w, "LevelComplete", canvas, false);
    levelCompleteIcon = Widget<engine::Image>(w, "Icon", levelComplete);
    levelCompleteNew = Child(w, "LevelCompleteNew", canvas, false);
    for (int i = 0; i < 3; ++i)
        rowIcons.push_back(Widget<engine::Image>(w, "Icon" + std::to_string(i), levelCompleteNew));
    newToolsUnlock = Child(w, "NewToolsUnlock", canvas, false);
    toolsUnlockIcon = Widget<engine::Image>(w, "Icon", newToolsUnlock);
    toolsUnlockText = Widget<engine::Text>(w, "Name", newToolsUnlock);
    settingsPanel = Child(w, "SettingsPanel", canvas, false);
    loading = Child(w, "Loading", canvas, false);
    loadingFill = Widget<engine::Image>(w, "Fill", loading);
    particles = Widget<engine::ParticleSystem>(w, "Particles", canvas);
    blackScreen = Widget<engine::Image>(w, "BlackScreen", canvas, false);

    // No frame runs between adding the UiManager and the last assignment below, so its Start
    // cannot see a half-wired set of references.
    ui = w.CreateGameObject("UiManager")->AddComponent<UiManager>();
    ui->mainMenu = mainMenu;
    ui->gameplay = gameplay;
    ui->progressLoadingBar = progressBar;
    ui->progressLoadingFillBar = progressFill;
    ui->processIcon = processIcon;
    ui->nextButton = nextButton;
    ui->scrollView = scrollView;
    ui->content = content;
    ui->newToolsUnlock = newToolsUnlock;
    ui->toolsUnlockIcon = toolsUnlockIcon;
    ui->toolsUnlockText = toolsUnlockText;
    ui->settingsPanel = settingsPanel;
    ui->loading = loading;
    ui->loadingFillBar = loadingFill;
    ui->levelComplete = levelComplete;
    ui->levelCompleteNew = levelCompleteNew;
    for (engine::Image* icon : rowIcons) ui->levelCompleteNewIcons.emplace_back(icon);
    ui->levelCompleteIcon = levelCompleteIcon;
    ui->blackScreen = blackScreen;
    ui->activityCompleteParticles = particles;
}

ScreensFixture::~ScreensFixture() {
    // The destructor's body runs before the members are destroyed, so the preferences are wiped
    // while the world still exists.
    engine::PlayerPrefs::DeleteAll();
    if (!_configFile.empty()) std::filesystem::remove(_configFile);
}

void ScreensFixture::Begin() {
    tw.Frame();
    // Requests made during start-up are dropped, so a test counts from zero.
    ClearHaptics();
}

void ScreensFixture::SetRemoteNextAd(const std::string& value) {
    SetRemoteParameters({{"nextAd", {{"defaultValue", {{"value", value}}}}}});
    // The value is read back through the facade, so a failed fetch is reported here with its error
    // and not later as a puzzling screen result. ADD_FAILURE records the failure and lets the
    // caller go on.
    if (adsManager->FirebaseRemoteConfigObject->GetValue("nextAd").StringValue() != value)
        ADD_FAILURE() << "remote nextAd did not arrive: "
                      << adsManager->FirebaseRemoteConfigObject->Info().lastFetchError;
}

void ScreensFixture::SetRemoteParameters(const nlohmann::json& parameters) {
    static int serial = 0;
    // The process id keeps test processes running side by side apart, and the serial number keeps
    // repeated calls within one process apart.
    _configFile = (std::filesystem::temp_directory_path() / ("scrubbly_nextad_" + std::to_string(::getpid()) +
                                                             "_" + std::to_string(++serial) + ".json"))
                      .string();
    nlohmann::json templ = {{"parameters", parameters}};
    // The temporary stream is closed at the end of this statement, so the whole template is on
    // disk before the fetch starts.
    std::ofstream(_configFile) << templ.dump();
    sdk::remoteconfig::RemoteConfig::Settings settings;
    settings.templateUrl = "file://" + _configFile;
    auto config = sdk::remoteconfig::RemoteConfig::Create(settings);
    auto fetch = config->FetchAsync(std::chrono::seconds(0));
    // Frames keep running while the fetch is pending. Activation is begun only once it has
    // completed, since fetched values take effect when activated.
    tw.RunUntil([&] { return fetch.IsCompleted(); });
    auto activate = config->ActivateAsync();
    tw.RunUntil([&] { return activate.IsCompleted(); });
    // Handed to the facade last, so nothing reads the configuration through it before its values
    // are active.
    adsManager->FirebaseRemoteConfigObject = config;
}
