// The age and consent dialog in front of the first ad start-up. The player
// picks an age on the slider; continue is clickable only while it is above
// 0, and confirms: the facade stores the consent and starts the ads
// (AdsManager::OnConsentUser), and the dialog hides itself, whether the
// facade accepted it or not. The links open the privacy policy and the
// terms of use set on the facade. As a modal panel it keeps every press on
// the dialog (its shade covers the screen) away from the game beneath.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/data/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/ModalPanel.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

class ConsentManager : public engine::ModalPanel {
  public:
    engine::Ref<engine::Text> ageCounter;
    engine::Ref<engine::Button> continueButton;
    engine::Ref<engine::GameObject> consentDialogue;
    // The age slider; its value changes reach OnSliderValueChange.
    engine::Ref<engine::Slider> ageSlider;

    static void Describe(engine::TypeInfo<ConsentManager>& t);

    void Awake() override;

    // Shows "{value} Year(s) old", keeps the age cut to a whole number and
    // makes continue clickable exactly when value is above 0.
    void OnSliderValueChange(float value);
    void OnConsentButtonPressed();
    void OnPrivacyPolicyButtonClicked();
    void OnTermsOfUserButtonClicked();

    int32_t userAge() const { return _userAge; }

  private:
    int32_t _userAge = 0;
};
