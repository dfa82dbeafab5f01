/*
 * Connects a settings panel to three on/off states held by a shared controller. On start it
 * chooses slider or button controls, paints them from the controller and then derives two link
 * strings, in that order. A press goes the other way: its handler pairs one control with one
 * controller field and operation, and a common routine flips the field, calls the operation with
 * the same value and updates the control. The link openers depend on the strings stored during
 * start.
 */
#include "gamesetting/Runtime/GameSetting.h"

#include "engine/core/Errors.h"
#include "engine/device/Device.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "gamesetting/Runtime/GameBuildSettings.h"

namespace {

using GameSfxState = GameSfxController::GameSfxState;

// Before the controller exists the panel shows its creation defaults: off.
GameSfxState CurrentState(GameSfxState GameSfxController::*state) {
    if (!GameSfxController::Instance) return GameSfxState::Pause;
    // The member pointer selects the field, so one function can read any of the three switches.
    return GameSfxController::Instance.Get()->*state;
}

void ShowSlider(const engine::Ref<engine::Slider>& slider, GameSfxState state) {
    if (!slider) return;
    // A state that is neither UnPause nor Pause matches no branch and leaves the slider where it
    // was; an unset slider is skipped.
    if (state == GameSfxState::UnPause)
        slider->SetValue(1);
    else if (state == GameSfxState::Pause)
        slider->SetValue(0);
}

void ShowButton(const engine::Ref<engine::Image>& button, const std::shared_ptr<engine::Sprite>& on,
                const std::shared_ptr<engine::Sprite>& off, GameSfxState state) {
    if (!button) return;
    // Swaps the picture only, under the same rule as ShowSlider: an unknown state keeps the
    // present sprite.
    if (state == GameSfxState::UnPause)
        button->sprite = on;
    else if (state == GameSfxState::Pause)
        button->sprite = off;
}

void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}
// Overload resolution prefers the plain function above for a GameObject reference, so this
// template serves the sliders and images, which reach their object through gameObject().
template <class T>
void SetShown(const engine::Ref<T>& control, bool shown) {
    if (control) control->gameObject()->SetActive(shown);
}

}  // namespace

// The registered names are separate strings, so renaming a member does not rename its entry here.
// The two link strings are left out because SetLinks derives them on each start.
void GameSetting::Describe(engine::TypeInfo<GameSetting>& t) {
    t.Field("moreGameAccount", &GameSetting::moreGameAccount);
    t.Field("gameSettingType", &GameSetting::gameSettingType);
    t.Field("customPrivacyPolicy", &GameSetting::customPrivacyPolicy);
    t.Field("customMoreGame", &GameSetting::customMoreGame);
    t.Field("settingPanel", &GameSetting::settingPanel);
    t.Field("musicSlider", &GameSetting::musicSlider);
    t.Field("soundSlider", &GameSetting::soundSlider);
    t.Field("vibrationSlider", &GameSetting::vibrationSlider);
    t.Field("musicButton", &GameSetting::musicButton);
    t.Field("musicButtonOn", &GameSetting::musicButtonOn);
    t.Field("musicButtonOff", &GameSetting::musicButtonOff);
    t.Field("soundButton", &GameSetting::soundButton);
    t.Field("soundButtonOn", &GameSetting::soundButtonOn);
    t.Field("soundButtonOff", &GameSetting::soundButtonOff);
    t.Field("vibrationButton", &GameSetting::vibrationButton);
    t.Field("vibrationButtonOn", &GameSetting::vibrationButtonOn);
    t.Field("vibrationButtonOff", &GameSetting::vibrationButtonOff);
    t.Field("sliderSwitches", &GameSetting::sliderSwitches);
    t.Field("buttonSwitches", &GameSetting::buttonSwitches);
    t.Operation("OnMusicSliderValueChange", &GameSetting::OnMusicSliderValueChange);
    t.Operation("OnSoundSliderValueChange", &GameSetting::OnSoundSliderValueChange);
    t.Operation("OnVibrationSliderValueChange", &GameSetting::OnVibrationSliderValueChange);
    t.Operation("OnMusicButtonValueChange", &GameSetting::OnMusicButtonValueChange);
    t.Operation("OnSoundButtonValueChange", &GameSetting::OnSoundButtonValueChange);
    t.Operation("OnVibrationButtonValueChange", &GameSetting::OnVibrationButtonValueChange);
    t.Operation("RateUs", &GameSetting::RateUs);
    t.Operation("MoreGameButton", &GameSetting::MoreGameButton);
    t.Operation("PrivacyPolicy", &GameSetting::PrivacyPolicy);
    t.Operation("HideSettingPanel", &GameSetting::HideSettingPanel);
}

void GameSetting::Start() {
    // A bad display mode throws here, so the links below are not set either.
    ShowMode();
    ShowSwitches();
    SetLinks();
}

void GameSetting::ShowMode() {
    bool sliders;
    switch (gameSettingType) {
        case GameSettingType::ButtonType:
            sliders = false;
            break;
        case GameSettingType::SliderType:
            sliders = true;
            break;
        // The enumeration is stored as int32_t and can hold a number without an enumerator. A
        // value of 2 ends here with the text "2", before any control is shown or hidden.
        default:
            throw engine::ArgumentOutOfRangeError("gameSettingType",
                                                  std::to_string(static_cast<int32_t>(gameSettingType)));
    }
    // One holder is enough to take this path. SetShown skips the one that is unset, and the
    // individual controls keep their own active state.
    if (sliderSwitches || buttonSwitches) {
        SetShown(sliderSwitches, sliders);
        SetShown(buttonSwitches, !sliders);
        return;
    }
    // The list holds addresses, so the loop works on the member references themselves without
    // copying them.
    for (auto* s : {&musicSlider, &soundSlider, &vibrationSlider}) SetShown(*s, sliders);
    for (auto* b : {&musicButton, &soundButton, &vibrationButton}) SetShown(*b, !sliders);
}

void GameSetting::ShowSwitches() {
    GameSfxState music = CurrentState(&GameSfxController::gameMusicSfx);
    GameSfxState sound = CurrentState(&GameSfxController::gameSoundSfx);
    GameSfxState vibration = CurrentState(&GameSfxController::gameVibration);
    // Only the controls of the chosen mode are painted. In Start, ShowMode has already rejected
    // other values, so the else branch means ButtonType.
    if (gameSettingType == GameSettingType::SliderType) {
        ShowSlider(musicSlider, music);
        ShowSlider(soundSlider, sound);
        ShowSlider(vibrationSlider, vibration);
    } else {
        ShowButton(musicButton, musicButtonOn, musicButtonOff, music);
        ShowButton(soundButton, soundButtonOn, soundButtonOff, sound);
        ShowButton(vibrationButton, vibrationButtonOn, vibrationButtonOff, vibration);
    }
}

void GameSetting::SetLinks() {
    switch (moreGameAccount) {
        case MoreGameAccount::Orchidell:
        case MoreGameAccount::Brindlewick:
        case MoreGameAccount::Saffronet:
            _moreGameAccountLink = engine::EnumToString(moreGameAccount);
            // Uses the account name assigned just above as its key, so these two lines cannot
            // change places.
            _privacyPolicyLink = GameBuildSettings::PrivacyPolicyLink(_moreGameAccountLink);
            break;
        case MoreGameAccount::Custom:
            // Custom texts are taken over unchanged; an empty one stays empty.
            _moreGameAccountLink = customMoreGame;
            _privacyPolicyLink = customPrivacyPolicy;
            break;
        default:
            throw engine::ArgumentOutOfRangeError("moreGameAccount",
                                                  std::to_string(static_cast<int32_t>(moreGameAccount)));
    }
}

// Decides from the slider's own value, not from the controller's field. At 0 a press gives UnPause
// and value 1; the next press finds 1 and gives Pause and value 0. Anything above 0, such as 0.4,
// counts as on. The controller and the slider must both exist when the press arrives.
void GameSetting::OnSliderPressed(const engine::Ref<engine::Slider>& slider, Switch which) {
    GameSfxController& controller = *GameSfxController::Instance;
    if (slider->value() <= 0) {
        // Member access binds tighter than .*, so which.state is evaluated first. A call binds
        // tighter too, which is why the line below needs its parentheses.
        controller.*which.state = GameSfxState::UnPause;
        (controller.*which.change)(GameSfxState::UnPause);
        slider->SetValue(1);
    } else {
        slider->SetValue(0);
        controller.*which.state = GameSfxState::Pause;
        (controller.*which.change)(GameSfxState::Pause);
    }
}

// An image has no value to test, so the direction comes from the controller's field: Pause turns
// the switch on, and any other state turns it off. The controller and the button must exist here
// too.
void GameSetting::OnButtonPressed(const engine::Ref<engine::Image>& button,
                                  const std::shared_ptr<engine::Sprite>& on,
                                  const std::shared_ptr<engine::Sprite>& off, Switch which) {
    GameSfxController& controller = *GameSfxController::Instance;
    if (controller.*which.state == GameSfxState::Pause) {
        controller.*which.state = GameSfxState::UnPause;
        (controller.*which.change)(GameSfxState::UnPause);
        button->sprite = on;
    } else {
        button->sprite = off;
        controller.*which.state = GameSfxState::Pause;
        (controller.*which.change)(GameSfxState::Pause);
    }
}

namespace {
// Each of these must be paired with the operation of the same switch in the handlers below. A
// mixed pair would flip one switch's field while applying and storing another.
constexpr auto kMusic = &GameSfxController::gameMusicSfx;
constexpr auto kSound = &GameSfxController::gameSoundSfx;
constexpr auto kVibration = &GameSfxController::gameVibration;
}  // namespace

void GameSetting::OnMusicSliderValueChange() {
    OnSliderPressed(musicSlider, {kMusic, &GameSfxController::ChangeGameMusicState});
}
void GameSetting::OnSoundSliderValueChange() {
    OnSliderPressed(soundSlider, {kSound, &GameSfxController::ChangeGameSoundState});
}
void GameSetting::OnVibrationSliderValueChange() {
    OnSliderPressed(vibrationSlider, {kVibration, &GameSfxController::ChangeGameVibrationState});
}
void GameSetting::OnMusicButtonValueChange() {
    OnButtonPressed(musicButton, musicButtonOn, musicButtonOff,
                    {kMusic, &GameSfxController::ChangeGameMusicState});
}
void GameSetting::OnSoundButtonValueChange() {
    OnButtonPressed(soundButton, soundButtonOn, soundButtonOff,
                    {kSound, &GameSfxController::ChangeGameSoundState});
}
void GameSetting::OnVibrationButtonValueChange() {
    OnButtonPressed(vibrationButton, vibrationButtonOn, vibrationButtonOff,
                    {kVibration, &GameSfxController::ChangeGameVibrationState});
}

void GameSetting::RateUs() {
    engine::Device::OpenURL(RateUsLinkPrefix + engine::Device::Identifier());
}

// The account name is empty until SetLinks has run in Start; before that the link would be the
// bare prefix.
void GameSetting::MoreGameButton() {
    engine::Device::OpenURL(MoreGamesLinkPrefix + _moreGameAccountLink);
}

// No prefix is added here, so customPrivacyPolicy has to be a complete link, whereas
// customMoreGame is only the account part.
void GameSetting::PrivacyPolicy() {
    engine::Device::OpenURL(_privacyPolicyLink);
}

// Nothing is saved on closing, because each press has already stored its switch through the
// controller.
void GameSetting::HideSettingPanel() {
    settingPanel->SetActive(false);
}
