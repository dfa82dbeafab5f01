#include "sdk/primaryads/Consent.h"

#include <nlohmann/json.hpp>

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/World.h"
#include "engine/data/RecordReader.h"
#include "engine/device/Device.h"
#include "engine/device/Network.h"
#include "engine/device/SettingsStore.h"
#include "engine/overlay/Overlay.h"
#include "sdk/ServicesConfig.h"
#include "sdk/adsim/AdCardStyle.h"
#include "sdk/adsim/ConsentSignal.h"
#include "sdk/adsim/RealTimer.h"

namespace sdk::primaryads {

namespace {

constexpr const char* kStatusKey = "UMP_consentStatus";
constexpr const char* kPersonalizedKey = "UMP_personalized";
constexpr double kLatency = 0.2;

// With no "consent" entry these defaults hold: an answer is required and neither the update nor
// the form fails.
struct Settings {
    bool required = true;
    bool updateFails = false;
    bool formFails = false;

    static void Describe(engine::TypeInfo<Settings>& t) {
        t.Field("required", &Settings::required);
        t.Field("updateFails", &Settings::updateFails);
        t.Field("formFails", &Settings::formFails);
    }
};

Settings ReadSettings() {
    Settings s;
    nlohmann::json ads = ServicesConfig::Section("ads");
    auto primary = ads.find("primary");
    // find on JSON that is not an object also returns end(), so an unusable "ads" section ends
    // here with the defaults too.
    if (primary == ads.end() || !primary->is_object()) return s;
    auto c = primary->find("consent");
    if (c == primary->end()) return s;
    if (!engine::ReadFields(*c, s, "consent", [](const std::string& key, const std::string&) {
            engine::Log::Error("Consent stand-in: \"" + key + "\" is not true or false; using the default");
        }))
        engine::Log::Error("Consent stand-in: \"consent\" is not an object; using the default");
    return s;
}

// The stored answer, per data folder; the run's status per world.
struct State {
    std::filesystem::path file;
    std::unique_ptr<engine::SettingsStore> store;
    ConsentStatus status = ConsentStatus::Unknown;
    // Set by a successful Update and cleared by Reset; until then GetConsentStatus consults the
    // stored answer first.
    bool updated = false;
    // Non-null while the form is up, which is how a second request recognises it.
    std::shared_ptr<engine::OverlayView> form;
    std::function<void(std::shared_ptr<FormError>)> onDismissed;
};

State& Current() {
    State& s = engine::World::Current().Service<State>();
    std::filesystem::path file = engine::Device::PersistentDataPath() / "primaryads_consent.dat";
    // Opens the store on first use, and again if the data folder has changed since, so answers of
    // one folder are not read from another.
    if (!s.store || s.file != file) {
        s.file = file;
        s.store = std::make_unique<engine::SettingsStore>(file);
    }
    return s;
}

// Dismiss is the only writer of this key and writes only Obtained. A missing key reads as 0, so
// this relies on Obtained having another value.
bool Answered(const State& s) {
    return s.store->GetInt(kStatusKey, 0) == static_cast<int>(ConsentStatus::Obtained);
}

// Answers on the main thread after the SDK's latency, through the main
// thread's queue, so an answer that comes while a full-screen ad is up waits
// for the game to run again.
void Answer(std::function<void(std::shared_ptr<FormError>)> callback, std::shared_ptr<FormError> error) {
    engine::World& world = engine::World::Current();
    adsim::RealTimer::Of(world)
        .After(world, kLatency,
               [queue = world.mainQueue(), callback = std::move(callback), error] {
                   queue->Post([callback, error] {
                       // Callers may pass an empty callback, which is skipped here; the guard
                       // keeps the callback inside the engine's error boundary.
                       if (callback) engine::World::Guard("consent SDK callback", [&] { callback(error); });
                   });
               })
        .Detach();
}

bool Offline() {
    return engine::Network::GetReachability() == engine::Network::Reachability::NotReachable;
}

// Both buttons end here. Refusing is an answer as well: the status becomes Obtained either way,
// and only the personalized flag differs.
void Dismiss(bool personalized) {
    State& s = Current();
    s.store->SetInt(kStatusKey, static_cast<int>(ConsentStatus::Obtained));
    s.store->SetInt(kPersonalizedKey, personalized ? 1 : 0);
    // Where every network's SDK finds the answer (both stand-ins honour it).
    adsim::ConsentSignal::Publish(personalized);
    s.status = ConsentStatus::Obtained;
    s.form.reset();
    auto done = std::move(s.onDismissed);
    // A moved-from std::function has an unspecified value, so it is emptied explicitly before the
    // next form uses it.
    s.onDismissed = nullptr;
    engine::Log::Info(std::string("Consent stand-in: the player answered ") +
                      (personalized ? "\"Consent\"" : "\"Do not consent\""));
    // Comes last, so the callback finds the answer stored, the status Obtained and the form
    // released.
    Answer(std::move(done), nullptr);
}

std::shared_ptr<engine::OverlayView> BuildForm() {
    using engine::OverlayControl;
    using engine::OverlayView;
    auto v =
        engine::Overlay::Of(engine::World::Current()).Create(OverlayView::Kind::Form, ConsentForm::kViewName);
    const float w = engine::Screen::width, h = engine::Screen::height;
    // The texts and buttons use the same screen coordinates as this card. On a 720 x 1280 screen
    // the card spans 160 to 1120 vertically, the title 1040 to 1090, and the buttons 300 to 364
    // and 210 to 274. Upper items are placed from the height, lower ones from zero.
    v->rect = {20, 160, w - 40, h - 320};
    v->background = {0.97f, 0.97f, 0.95f, 1};
    const engine::Color dark = adsim::CardStyle::kDarkText;
    v->texts.push_back({"TEST CONSENT FORM", {20, h - 240, w - 40, 50}, 22, true, adsim::CardStyle::kClose});
    v->texts.push_back({"Scrubbly asks for your consent to use your personal data to:",
                        {50, h - 330, w - 100, 80},
                        18,
                        false,
                        dark});
    v->texts.push_back({"- show personalised ads\n- measure ad performance\n- develop and improve services",
                        {50, h - 460, w - 100, 120},
                        16,
                        false,
                        dark,
                        engine::DrawItem::Align::MiddleLeft});
    v->texts.push_back(
        {"A test form of the primary network's consent SDK.", {50, 420, w - 100, 60}, 14, false, dark});
    OverlayControl yes;
    yes.id = "consent";
    yes.label = "Consent";
    yes.rect = {60, 300, w - 120, 64};
    yes.color = {0.1f, 0.4f, 0.85f, 1};
    // Captures nothing; Dismiss looks up the current world's state when the button is pressed.
    yes.onPress = [] { Dismiss(true); };
    v->controls.push_back(yes);
    OverlayControl no;
    no.id = "doNotConsent";
    no.label = "Do not consent";
    no.rect = {60, 210, w - 120, 64};
    no.color = adsim::CardStyle::kMuted;
    no.onPress = [] { Dismiss(false); };
    v->controls.push_back(no);
    return v;
}

}  // namespace

void ConsentInformation::Update(const ConsentRequestParameters& request,
                                std::function<void(std::shared_ptr<FormError>)> callback) {
    State& s = Current();
    const Settings settings = ReadSettings();
    // Either failure returns before the status or the updated flag is touched, so what an earlier
    // update or a stored answer established still holds.
    if (Offline()) {
        Answer(std::move(callback),
               std::make_shared<FormError>(FormError{2, "Error making request: the device is offline."}));
        return;
    }
    if (settings.updateFails) {
        Answer(std::move(callback), std::make_shared<FormError>(FormError{
                                        1, "Internal error (the services file makes the update fail)."}));
        return;
    }
    // A stored answer wins over both the required setting and the under-age tag. It is published
    // again so that the signal agrees with the store; a missing personalized key counts as a
    // refusal.
    if (Answered(s)) {
        s.status = ConsentStatus::Obtained;
        adsim::ConsentSignal::Publish(s.store->GetInt(kPersonalizedKey, 0) == 1);
    } else if (!settings.required || request.TagForUnderAgeOfConsent)
        s.status = ConsentStatus::NotRequired;
    else
        s.status = ConsentStatus::Required;
    // Status and flag are already in place when Update returns, before its callback runs.
    s.updated = true;
    Answer(std::move(callback), nullptr);
}

ConsentStatus ConsentInformation::GetConsentStatus() {
    State& s = Current();
    // Lets an answer from an earlier run count before this run's first update, so CanRequestAds
    // can be true at start-up.
    if (!s.updated && Answered(s)) return ConsentStatus::Obtained;
    return s.status;
}

bool ConsentInformation::CanRequestAds() {
    auto status = GetConsentStatus();
    return status == ConsentStatus::Obtained || status == ConsentStatus::NotRequired;
}

// Reads the store rather than the status. Where consent is NotRequired and nothing was ever
// answered, this is false although ads may be requested.
bool ConsentInformation::PersonalizedAds() {
    State& s = Current();
    return Answered(s) && s.store->GetInt(kPersonalizedKey, 0) == 1;
}

void ConsentInformation::Reset() {
    State& s = Current();
    s.store->DeleteKey(kStatusKey);
    s.store->DeleteKey(kPersonalizedKey);
    adsim::ConsentSignal::Clear();
    s.status = ConsentStatus::Unknown;
    // With the status Unknown again, a new Update is needed before the form can be shown.
    s.updated = false;
    s.form.reset();
}

void ConsentForm::LoadAndShowConsentFormIfRequired(
    std::function<void(std::shared_ptr<FormError>)> onDismissed) {
    State& s = Current();
    // Covers Unknown as well as Obtained and NotRequired: without a successful Update no form
    // appears, and the callback receives null, as it does after an answer.
    if (s.status != ConsentStatus::Required) {
        Answer(std::move(onDismissed), nullptr);
        return;
    }
    // The status stays Required after a failure, so a later call can try again.
    if (Offline() || ReadSettings().formFails) {
        Answer(std::move(onDismissed),
               std::make_shared<FormError>(
                   FormError{3, Offline() ? "Form load failed: the device is offline."
                                          : "Form load failed (the services file makes the form fail)."}));
        return;
    }
    if (s.form) {
        // A second request while the form is up waits for the same answer.
        auto first = std::move(s.onDismissed);
        // Wraps the earlier callback, so requests A, B and C are answered in that order from one
        // press.
        s.onDismissed = [first, onDismissed](const std::shared_ptr<FormError>& e) {
            if (first) first(e);
            if (onDismissed) onDismissed(e);
        };
        return;
    }
    s.onDismissed = std::move(onDismissed);
    s.form = BuildForm();
    engine::Log::Info("Consent stand-in: the consent form is shown");
}

}  // namespace sdk::primaryads
