/*
 * Drives the age and consent dialog. Slider changes arrive through a listener bound in Awake and
 * update the label, the stored age and the continue button together. Pressing continue hands that
 * stored age to the AdsManager facade, and the two link buttons open addresses read from the same
 * facade.
 */
#include "adsmanager/Runtime/ConsentManager.h"

#include <cmath>
#include <limits>
#include <string>

#include "adsmanager/Runtime/AdsManager.h"
#include "engine/core/Log.h"
#include "engine/core/NumberText.h"
#include "engine/device/Device.h"

namespace {

// The shortest text that reads back as the same value: 12.6 prints "12.6", 12 prints "12".
std::string RealText(float value) {
    return engine::ShortestText(value);
}

// Truncated toward zero; out of range (or not a number) holds at the ends, 0 for NaN.
int32_t WholeAge(float value) {
    // NaN is handled first because it fails both range tests below and would reach the cast, which
    // is undefined for it.
    if (std::isnan(value)) return 0;
    // The int32 maximum rounds up to 2147483648 as a float, so >= also catches that value, which
    // no longer fits an int32.
    if (value >= static_cast<float>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (value <= static_cast<float>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// The pointer to member selects which facade text to open, and it is read at the click, so a link
// set late still counts.
void OpenFacadeLink(const std::string AdsManager::*link, const char* what) {
    if (!AdsManager::Instance) {
        engine::Log::Error(std::string("ConsentManager: no AdsManager holds the ") + what + " address");
        return;
    }
    engine::Device::OpenURL((*AdsManager::Instance).*link);
}

}  // namespace

void ConsentManager::Describe(engine::TypeInfo<ConsentManager>& t) {
    t.Field("ageCounter", &ConsentManager::ageCounter);
    t.Field("continueButton", &ConsentManager::continueButton);
    t.Field("consentDialogue", &ConsentManager::consentDialogue);
    t.Field("ageSlider", &ConsentManager::ageSlider);
    t.Operation("OnSliderValueChange", &ConsentManager::OnSliderValueChange);
    t.Operation("OnConsentButtonPressed", &ConsentManager::OnConsentButtonPressed);
    t.Operation("OnPrivacyPolicyButtonClicked", &ConsentManager::OnPrivacyPolicyButtonClicked);
    t.Operation("OnTermsOfUserButtonClicked", &ConsentManager::OnTermsOfUserButtonClicked);
}

void ConsentManager::Awake() {
    // Authored listeners take no argument, so the slider's value is bound here.
    if (!ageSlider) return;
    engine::Ref<ConsentManager> self(this);
    // The listener holds a Ref and tests it on every event, so a slider that outlives this dialog
    // calls nothing.
    ageSlider->onValueChanged.AddListener([self](float value) {
        if (self) self->OnSliderValueChange(value);
    });
}

// With 12.6 the label reads "12.6 Year(s) old" and the stored age is 12.
void ConsentManager::OnSliderValueChange(float value) {
    if (ageCounter) ageCounter->SetText(RealText(value) + " Year(s) old");
    _userAge = WholeAge(value);
    if (continueButton) continueButton->SetInteractable(value > 0);
}

void ConsentManager::OnConsentButtonPressed() {
    // The age is the one from the last slider change; before any change it is still 0.
    if (AdsManager::Instance)
        AdsManager::Instance->OnConsentUser(true, _userAge);
    else
        engine::Log::Error("ConsentManager: no AdsManager to hand the consent to");
    if (consentDialogue) consentDialogue->SetActive(false);
}

void ConsentManager::OnPrivacyPolicyButtonClicked() {
    OpenFacadeLink(&AdsManager::privacyPolicyLink, "privacy-policy");
}

void ConsentManager::OnTermsOfUserButtonClicked() {
    OpenFacadeLink(&AdsManager::termOfUseLink, "terms-of-use");
}
