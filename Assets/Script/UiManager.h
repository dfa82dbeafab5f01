// The game scene's screens and overlays: main menu, gameplay screen with the
// activity progress bar and the selection row, loading screen, level-complete
// screens, new-tool panel, settings entry, black fade overlay and the
// activity-complete particles. Play and Next run the 2-second loading
// animation and then start a level; ShowLevelComplete picks the screen that
// fits the finished level and requests an interstitial on every
// _nextAd-th completion of this run (the remote "nextAd", read once).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/data/TypeRegistry.h"
#include "engine/time/Routine.h"

namespace engine {
class Image;
class Text;
class Button;
class ParticleSystem;
class Sprite;
struct Prefab;
}  // namespace engine

struct Level;
struct SelectionData;
class ItemsButton;

class UiManager : public engine::Component {
  public:
    engine::Ref<engine::GameObject> mainMenu;
    engine::Ref<engine::GameObject> gameplay;
    engine::Ref<engine::GameObject> progressLoadingBar;
    engine::Ref<engine::Image> progressLoadingFillBar;
    engine::Ref<engine::Image> processIcon;
    engine::Ref<engine::Button> nextButton;
    engine::Ref<engine::GameObject> scrollView;
    engine::Ref<engine::GameObject> content;
    std::shared_ptr<engine::Prefab> buttonPrefab;
    engine::Ref<engine::GameObject> newToolsUnlock;
    engine::Ref<engine::Image> toolsUnlockIcon;
    engine::Ref<engine::Text> toolsUnlockText;
    engine::Ref<engine::GameObject> settingsPanel;
    engine::Ref<engine::GameObject> loading;
    engine::Ref<engine::Image> loadingFillBar;
    engine::Ref<engine::GameObject> levelComplete;
    engine::Ref<engine::GameObject> levelCompleteNew;
    std::vector<engine::Ref<engine::Image>> levelCompleteNewIcons;
    engine::Ref<engine::Image> levelCompleteIcon;
    engine::Ref<engine::Image> blackScreen;
    engine::Ref<engine::ParticleSystem> activityCompleteParticles;
    bool showPremiumIcon = false;
    // The picture of the level finished with the last choice made in it, when
    // that item has one: it wins over the premium rule at the next level
    // completion, which clears it. A choice without one clears it too.
    std::shared_ptr<engine::Sprite> chosenLevelCompleteSprite;

    static inline engine::Ref<UiManager> Instance;

    static void Describe(engine::TypeInfo<UiManager>& t);

    void Awake() override;
    void Start() override;

    // Button handlers.
    void OnPlayButtonClick();
    void OnLevelCompleteNextPressed();
    void OnContinueButtonClick();
    void OnSettingPressed();
    void OnActivityNextButtonClick();

    // The record of the level just played.
    void ShowLevelComplete(const Level& levelData);
    // callback runs while the overlay is fully black; may be empty.
    void PlayFadingEffect(std::function<void()> callback);
    void ShowLoading(std::function<void()> callback);

    void EnableProgressLoadingBar();
    void DisableProgressLoadingBar();
    void SetProgress(float progress);
    void SetProcessIcon(std::shared_ptr<engine::Sprite> icon);
    void PlayActivityCompleteParticles();
    void ShowNextButton();

    // Builds the selection row: one copy of buttonPrefab per item under
    // content; returns the created buttons in item order.
    std::vector<engine::Ref<ItemsButton>> ShowSelection(const std::vector<SelectionData>& selection);

    // Read-outs for tests and the autoplay bot.
    int32_t nextAd() const { return _nextAd; }
    int32_t nextAdCounter() const { return _nextAdCounter; }

  private:
    void ShowNewToolsUnlock(std::shared_ptr<engine::Sprite> unlockTool, const std::string& description);
    engine::Routine ShowLoadingAnimation(std::function<void()> callback);
    void GetFirebaseRemoteConfigValue();
    void ClearPreviousContentData();

    int32_t _nextAd = 2;
    int32_t _nextAdCounter = 0;
};
