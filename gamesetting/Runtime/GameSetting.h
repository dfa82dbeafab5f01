// The settings panel: shows the sound controller's three switches as
// two-position sliders or as picture buttons, flips them on a press, and
// opens the store (rate this game, more games of the publisher's account) and
// the account's privacy-policy page. The switches live in GameSfxController;
// the panel reads them once, on its first frame, and afterwards only its own
// handlers change the controls.
//
// The slider handlers set the slider's value themselves, so they are wired to
// the slider's press (Slider.onPointerDown), never to its value change.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/data/FieldCodec.h"
#include "engine/data/TypeRegistry.h"
#include "gamesetting/Runtime/GameSfxController.h"

namespace engine {
class Image;
class Slider;
class Sprite;
}  // namespace engine

class GameSetting : public engine::Component {
  public:
    enum class MoreGameAccount : int32_t { Orchidell = 0, Brindlewick = 1, Saffronet = 2, Custom = 3 };
    enum class GameSettingType : int32_t { SliderType = 0, ButtonType = 1 };

    static constexpr const char* RateUsLinkPrefix = "market://details?id=";
    static constexpr const char* MoreGamesLinkPrefix = "market://search?q=pub:";

    MoreGameAccount moreGameAccount = MoreGameAccount::Orchidell;
    GameSettingType gameSettingType = GameSettingType::ButtonType;
    std::string customPrivacyPolicy;
    std::string customMoreGame;
    engine::Ref<engine::GameObject> settingPanel;
    engine::Ref<engine::Slider> musicSlider;
    engine::Ref<engine::Slider> soundSlider;
    engine::Ref<engine::Slider> vibrationSlider;
    engine::Ref<engine::Image> musicButton;
    std::shared_ptr<engine::Sprite> musicButtonOn;
    std::shared_ptr<engine::Sprite> musicButtonOff;
    engine::Ref<engine::Image> soundButton;
    std::shared_ptr<engine::Sprite> soundButtonOn;
    std::shared_ptr<engine::Sprite> soundButtonOff;
    engine::Ref<engine::Image> vibrationButton;
    std::shared_ptr<engine::Sprite> vibrationButtonOn;
    std::shared_ptr<engine::Sprite> vibrationButtonOff;

  private:
    std::string _privacyPolicyLink;
    std::string _moreGameAccountLink;

  public:
    // Optional holders of each mode's controls; the mode shows one and hides
    // the other. Unset, the controls' own objects are shown and hidden.
    engine::Ref<engine::GameObject> sliderSwitches;
    engine::Ref<engine::GameObject> buttonSwitches;

    void OnMusicSliderValueChange();
    void OnSoundSliderValueChange();
    void OnVibrationSliderValueChange();
    void OnMusicButtonValueChange();
    void OnSoundButtonValueChange();
    void OnVibrationButtonValueChange();
    void RateUs();
    void MoreGameButton();
    void PrivacyPolicy();
    void HideSettingPanel();

    const std::string& privacyPolicyLink() const { return _privacyPolicyLink; }
    const std::string& moreGameAccountLink() const { return _moreGameAccountLink; }

    // Throws engine::ArgumentOutOfRangeError for a gameSettingType or
    // moreGameAccount outside its enumeration.
    void Start() override;

    static void Describe(engine::TypeInfo<GameSetting>& t);

  private:
    using GameSfxState = GameSfxController::GameSfxState;
    // Which switch a handler flips: the controller's state field and operation.
    struct Switch {
        GameSfxState GameSfxController::*state;
        void (GameSfxController::*change)(GameSfxState);
    };
    void ShowMode();
    void ShowSwitches();
    void SetLinks();
    void OnSliderPressed(const engine::Ref<engine::Slider>& slider, Switch which);
    void OnButtonPressed(const engine::Ref<engine::Image>& button, const std::shared_ptr<engine::Sprite>& on,
                         const std::shared_ptr<engine::Sprite>& off, Switch which);
};

ENGINE_ENUM_NAMES(GameSetting::MoreGameAccount, {"Orchidell", 0}, {"Brindlewick", 1}, {"Saffronet", 2},
                  {"Custom", 3});
ENGINE_ENUM_NAMES(GameSetting::GameSettingType, {"SliderType", 0}, {"ButtonType", 1});
