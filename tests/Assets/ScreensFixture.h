// A small game scene for the screen and activity tests: the services the
// game calls (ads facade with a recording adapter, sound controller), the
// game flow components and a UiManager wired to plain widgets, and a list of
// empty levels. Built in code so each test sees every piece it touches.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Assets/Script/GameManager.h"
#include "Assets/Script/LevelData.h"
#include "Assets/Script/LevelManager.h"
#include "Assets/Script/UiManager.h"
#include "adsmanager/Runtime/AdsManager.h"
#include "engine/backend/test/TestWorld.h"
#include "engine/haptics/HapticPreset.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "gamesetting/Runtime/GameSfxController.h"
#include "tests/adsmanager/FakeAdsProvider.h"

class ScreensFixture {
  public:
    // levelCount empty levels named Level1.. whose complete pictures are
    // "complete_1".., premium "premium_1"..; with remoteNextAd the facade
    // holds a configuration object with that "nextAd" before the screens exist.
    explicit ScreensFixture(int levelCount = 3, const char* remoteNextAd = nullptr);
    ~ScreensFixture();

    engine::test::TestWorld tw;
    // Serves every format at once and records what it was asked.
    adstest::FakeAdsProvider ads;

    AdsManager* adsManager = nullptr;
    GameSfxController* sfx = nullptr;
    GameManager* game = nullptr;
    LevelManager* levels = nullptr;
    UiManager* ui = nullptr;
    std::shared_ptr<LevelData> levelData;

    engine::GameObject* canvas = nullptr;
    engine::GameObject* mainMenu = nullptr;
    engine::GameObject* gameplay = nullptr;
    engine::GameObject* progressBar = nullptr;
    engine::Image* progressFill = nullptr;
    engine::Image* processIcon = nullptr;
    engine::Button* nextButton = nullptr;
    engine::GameObject* scrollView = nullptr;
    engine::GameObject* content = nullptr;
    engine::GameObject* newToolsUnlock = nullptr;
    engine::Image* toolsUnlockIcon = nullptr;
    engine::Text* toolsUnlockText = nullptr;
    engine::GameObject* settingsPanel = nullptr;
    engine::GameObject* loading = nullptr;
    engine::Image* loadingFill = nullptr;
    engine::GameObject* levelComplete = nullptr;
    engine::GameObject* levelCompleteNew = nullptr;
    std::vector<engine::Image*> rowIcons;
    engine::Image* levelCompleteIcon = nullptr;
    engine::Image* blackScreen = nullptr;
    engine::ParticleSystem* particles = nullptr;

    // Runs the first frame so that every Start (the "nextAd" read, the sound
    // switches) has happened.
    void Begin();
    // Sets the facade's configuration object to one whose "nextAd" is
    // `value`; runs frames while the client fetches.
    void SetRemoteNextAd(const std::string& value);
    // The same with a whole template "parameters" object of one's own.
    void SetRemoteParameters(const nlohmann::json& parameters);

    static std::shared_ptr<engine::Sprite> MakeSprite(const std::string& name);
    // The recorded haptic requests of one preset since the last ClearHaptics.
    static int Haptics(engine::HapticPreset preset);
    static void ClearHaptics();

    // A level record with pictures named after n.
    static Level MakeLevel(int n);

  private:
    std::string _configFile;
};
