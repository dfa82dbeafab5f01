// The consent-form SDK stand-in of the primary network.
//
// ConsentInformation::Update asks (after a short latency, on the main
// thread) whether this user must answer a consent form; the services file's
// "ads"."primary"."consent" entry says whether the region requires one
// ("required", default true) and whether the update or the form fail
// ("updateFails", "formFails"). ConsentForm::LoadAndShowConsentFormIfRequired
// shows the form on the overlay (view "ConsentForm", controls "consent" and
// "doNotConsent") when an answer is still owed, and answers once the player
// has pressed one. The answer is kept in the data folder
// (primaryads_consent.dat) and holds for later runs, as the real SDK keeps
// it in the app's preferences. Offline, both the update and the form fail.
// The answer is also left where every network's SDK reads it
// (adsim::ConsentSignal): after "Do not consent" the ads of both networks
// are requested non-personalised and say so.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace sdk::primaryads {

struct ConsentRequestParameters {
    bool TagForUnderAgeOfConsent = false;
};

struct FormError {
    int ErrorCode = 0;
    std::string Message;
};

enum class ConsentStatus { Unknown = 0, Required = 1, NotRequired = 2, Obtained = 3 };

class ConsentInformation {
  public:
    static void Update(const ConsentRequestParameters& request,
                       std::function<void(std::shared_ptr<FormError>)> consentInfoUpdateCallback);
    static ConsentStatus GetConsentStatus();
    // True once consent was obtained (now or in an earlier run) or is not required.
    static bool CanRequestAds();
    // Whether the stored answer allows personalised ads.
    static bool PersonalizedAds();
    // Forgets the stored answer (a "reset consent" in a debug menu; tests).
    static void Reset();
};

class ConsentForm {
  public:
    static void LoadAndShowConsentFormIfRequired(std::function<void(std::shared_ptr<FormError>)> onDismissed);
    // The view's name on the overlay.
    static constexpr const char* kViewName = "ConsentForm";
};

}  // namespace sdk::primaryads
