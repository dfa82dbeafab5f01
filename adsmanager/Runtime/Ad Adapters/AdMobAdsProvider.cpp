/*
 * Loads, shows and refills banner, medium-rectangle, interstitial, rewarded and app-open ads.
 * Initialize settles consent, InitializeAds starts the SDK, and OnInitializationComplete requests
 * the formats of the configured placement. Full-screen loads share one path: the kind is marked in
 * _loadInFlight, then OnFullScreenLoaded clears the mark and either stores and wires the ad or
 * schedules a retry by name. AdsManager holds the settings and isReadyToShowAppOpen, which showing
 * a full-screen ad lowers and EnableAppOpenCheck raises. SDK callbacks check a handle before using
 * this component, as they may arrive after it is gone.
 */
#include "adsmanager/Runtime/Ad Adapters/AdMobAdsProvider.h"

#include <algorithm>
#include <cmath>

#include "adsmanager/Runtime/AdsManager.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "sdk/primaryads/BannerView.h"
#include "sdk/primaryads/Consent.h"
#include "sdk/primaryads/FullScreenAds.h"
#include "sdk/primaryads/MobileAds.h"

namespace pa = sdk::primaryads;
using engine::Log;
using NetworkType = AdsManager::NetworkType;

namespace {

// Both in seconds: the wait before the first banner retry and the ceiling for later ones. The
// banner event handlers do the doubling and the reset.
constexpr int32_t kBannerFirstWait = 5;
constexpr int32_t kBannerMaxWait = 60;

// Missing response info gives an empty text, so the log line is still written.
std::string ResponseText(const std::shared_ptr<pa::ResponseInfo>& info) {
    return info ? info->ToString() : std::string();
}

std::string PaidText(const char* what, const pa::AdValue& value) {
    return std::string(what) + " paid " + std::to_string(value.Value) + " " + value.CurrencyCode + ".";
}

// The texts and settings that tell the four full-screen formats apart.
struct FormatLines {
    const char* name;           // in the event lines: "Interstitial ad", ...
    const char* loadOperation;  // the delayed-call target of a retry
    const char* loadError;
    const char* unexpected;
    const char* loaded;
};

}  // namespace

void AdMobAdsProvider::Describe(engine::TypeInfo<AdMobAdsProvider>& t) {
    t.Operation("LoadAdsPlacements", &AdMobAdsProvider::LoadAdsPlacements);
    t.Operation("ShowRectBanner", &AdMobAdsProvider::ShowRectBanner);
    t.Operation("HideRectBanner", &AdMobAdsProvider::HideRectBanner);
    // Targets of delayed calls by name.
    t.Operation("InitializeAds", &AdMobAdsProvider::InitializeAds);
    // These strings have to match the names given to Invoke, CancelInvoke and IsInvoking, four of
    // which stand in the LinesOf table. Renaming one side alone breaks the retry.
    t.Operation("LoadBannerAD", &AdMobAdsProvider::LoadBannerAD);
    t.Operation("LoadInterstitialAD", &AdMobAdsProvider::LoadInterstitialAD);
    t.Operation("LoadStaticInterstitialAD", &AdMobAdsProvider::LoadStaticInterstitialAD);
    t.Operation("LoadRewardedAD", &AdMobAdsProvider::LoadRewardedAD);
    t.Operation("LoadAppOpenAD", &AdMobAdsProvider::LoadAppOpenAD);
    t.Operation("EnableAppOpenCheck", &AdMobAdsProvider::EnableAppOpenCheck);
}

AdMobAdsProvider::AdMobAdsProvider() : _bannerRetryAttempt(kBannerFirstWait) {}

AdMobAdsProvider::~AdMobAdsProvider() = default;

// Valid only while AdsManager::Instance is set, which is why OnApplicationFocus tests it before
// coming here.
AdsManager& AdMobAdsProvider::Ads() const {
    return *AdsManager::Instance;
}

// --- start-up and consent

void AdMobAdsProvider::Initialize() {
    if (Ads().enableAdmobTestAds) Log::Info("<color=red> Test Ads Enabled for Admob</color>");
    pa::ConsentRequestParameters request;
    request.TagForUnderAgeOfConsent = false;
    engine::Ref<AdMobAdsProvider> self(this);
    // No ad is requested from here: the answer leads to the consent form and then to
    // InitializeAds.
    pa::ConsentInformation::Update(request, [self](const std::shared_ptr<pa::FormError>& error) {
        if (self) self->OnConsentInfoUpdated(error);
    });
}

void AdMobAdsProvider::OnConsentInfoUpdated(const std::shared_ptr<pa::FormError>& consentError) {
    // An error here or in the form step still leads to InitializeAds, 3 seconds later through the
    // named call. CanRequestAds is asked on the path without errors.
    if (consentError) {
        Log::Error("Error from OnConsentInfoUpdated Method start : " + consentError->Message);
        Invoke("InitializeAds", 3);
        return;
    }
    engine::Ref<AdMobAdsProvider> self(this);
    pa::ConsentForm::LoadAndShowConsentFormIfRequired(
        [self](const std::shared_ptr<pa::FormError>& formError) {
            if (!self) return;
            if (formError) {
                Log::Error("Error From Load and Show Form Method: " + formError->Message);
                self->Invoke("InitializeAds", 3);
                return;
            }
            // Without permission nothing more happens in this run.
            if (pa::ConsentInformation::CanRequestAds()) self->InitializeAds();
        });
}

void AdMobAdsProvider::InitializeAds() {
    // The flag rises in OnInitializationComplete, not here, so a failed start leaves a later call
    // free to try again.
    if (_isInitialized) return;
    AdsManager& ads = Ads();
    // Raised before the SDK starts, so the listeners do not wait for the initialization to finish.
    if (ads.StartLoadingNextScene.ListenerCount() > 0) ads.StartLoadingNextScene.Invoke();
    pa::MobileAds::SetiOSAppPauseOnBackground(true);
    // The ad handlers use engine objects and plain member flags without locks, so they have to run
    // on the main thread. This is set before Initialize, ahead of the first ad event.
    pa::MobileAds::SetRaiseAdEventsOnMainThread(true);
    pa::MobileAds::SetRequestConfiguration(pa::RequestConfiguration{});
    Log::Info("Google Mobile Ads Initializing.");
    engine::Ref<AdMobAdsProvider> self(this);
    pa::MobileAds::Initialize([self](const std::shared_ptr<pa::InitializationStatus>& status) {
        if (self) self->OnInitializationComplete(status);
    });
}

void AdMobAdsProvider::OnInitializationComplete(const std::shared_ptr<pa::InitializationStatus>& status) {
    // A null status means failure: _isInitialized stays false and no format is loaded from here.
    if (!status) {
        Log::Error("Google Mobile Ads initialization failed.");
        return;
    }
    _isInitialized = true;
    Log::Info("Google Mobile Ads initialization complete.");
    const AdsManager::AdmobAdPlacements placement = Ads().admobAdPlacement;
    // AllPlacements leaves out the anchored banner, which comes through LoadAdsPlacements or a
    // first ShowBannerAd. The full-screen loaders check their own network setting again, so a
    // format given to another network is skipped even when the placement names it.
    switch (placement) {
        case AdsManager::AdmobAdPlacements::AppOpenPlacement:
            LoadAppOpenAD();
            break;
        case AdsManager::AdmobAdPlacements::RewardedPlacement:
            LoadRewardedAD();
            break;
        case AdsManager::AdmobAdPlacements::AllPlacements:
            LoadRewardedAD();
            LoadInterstitialAD();
            LoadStaticInterstitialAD();
            LoadAppOpenAD();
            LoadRectBanner();
            break;
        case AdsManager::AdmobAdPlacements::None:
            break;
        // A value outside the enum is reported rather than taken for None.
        default:
            throw engine::ArgumentOutOfRangeError("admobAdPlacement",
                                                  std::to_string(static_cast<int>(placement)));
    }
}

// --- banner

bool AdMobAdsProvider::CheckBannerToShow() const {
    // Gates the anchored banner: when another network is chosen, loading, showing, hiding and
    // destroying return without touching the view.
    return Ads().bannerNetworkType == NetworkType::Admob;
}

void AdMobAdsProvider::LoadBannerAD() {
    if (!CheckBannerToShow()) return;
    AdsManager& ads = Ads();
    const std::string id = ads.enableAdmobTestAds ? kTestBannerId : ads.admobBannerID;
    // The old view is destroyed explicitly, because letting go of the pointer is not the SDK's way
    // to take a banner off the screen.
    if (_bannerView) _bannerView->Destroy();
    // Adaptive spans the full width and leaves the height to the SDK for the current orientation;
    // other types get the standard fixed size.
    const pa::AdSize size =
        ads.bannerType == AdsManager::BannerType::Adaptive
            ? pa::AdSize::GetCurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth(pa::AdSize::FullWidth)
            : pa::AdSize::Banner();
    const pa::AdPosition position = ads.bannerPlacement == AdsManager::BannerPlacement::Top
                                        ? pa::AdPosition::Top
                                        : pa::AdPosition::Bottom;
    _bannerView = std::make_shared<pa::BannerView>(id, size, position);
    // Attached before LoadAd, so the result of the request cannot arrive without a listener.
    RegisterBannerEventHandlers();
    Log::Info("Loading banner ad.");
    _bannerView->LoadAd(CreateAdRequest());
}

void AdMobAdsProvider::RegisterBannerEventHandlers() {
    engine::Ref<AdMobAdsProvider> self(this);
    // The handlers are stored in the view itself, so a shared pointer captured there would keep
    // the view alive for good. The weak one lets it go and shows when it has.
    std::weak_ptr<pa::BannerView> weakView = _bannerView;
    pa::BannerView& view = *_bannerView;
    view.OnBannerAdLoaded += [self, weakView] {
        auto v = weakView.lock();
        if (!self || !v) return;
        Log::Info("Banner view loaded an ad with response : " + ResponseText(v->GetResponseInfo()));
        // A loaded banner appears by itself, so manual mode hides it here until ShowBannerAd is
        // called.
        if (self->Ads().bannerInitState == AdsManager::BannerInitState::ManualInitialize) {
            Log::Info("Hide Banner on load for manual initialization...");
            v->Hide();
        }
        self->_isBannerLoaded = true;
        // A success starts the waits over, so the next failure is retried after 5 seconds again.
        self->_bannerRetryAttempt = kBannerFirstWait;
    };
    view.OnBannerAdLoadFailed += [self](const pa::LoadAdError& error) {
        if (!self) return;
        Log::Error("Banner view failed to load an ad with error : " + error.ToString());
        const int32_t wait = self->_bannerRetryAttempt;
        // The retry goes through LoadBannerAD, which checks the network setting again and builds a
        // new view. Choosing another network therefore ends the chain.
        self->Invoke("LoadBannerAD", wait);
        Log::Error("Banner view loading after : " + std::to_string(wait) + " seconds");
        // The current wait is used first and doubled afterwards, so failures in a row wait 5, 10,
        // 20 and 40 seconds. Then 40 * 2 = 80 passes the cap and the wait stays at 60.
        self->_bannerRetryAttempt = wait * 2 >= kBannerMaxWait ? kBannerMaxWait : wait * 2;
    };
    view.OnAdPaid += [](const pa::AdValue& value) { Log::Info(PaidText("Banner view", value)); };
    view.OnAdImpressionRecorded += [] { Log::Info("Banner view recorded an impression."); };
    view.OnAdClicked += [] { Log::Info("Banner view was clicked."); };
    view.OnAdFullScreenContentOpened += [] { Log::Info("Banner view full screen content opened."); };
    view.OnAdFullScreenContentClosed += [] { Log::Info("Banner view full screen content closed."); };
}

// The three callbacks are ignored, so the result is the only answer. True means that a view exists
// and was told to show, not that its ad has finished loading.
bool AdMobAdsProvider::ShowBannerAd(AdCallback, AdCallback, AdCallback) {
    if (!CheckBannerToShow()) return false;
    if (_bannerView) {
        Log::Info("Showing banner Ad now ....");
        _bannerView->Show();
        return true;
    }
    Log::Info("Banner Ad is not loaded now loading...");
    // The caller gets false for this call, but the banner appears once loaded unless manual mode
    // hides it.
    LoadBannerAD();
    return false;
}

void AdMobAdsProvider::HideBanner() {
    if (CheckBannerToShow() && _bannerView) _bannerView->Hide();
}

// Brings back a view that already exists; unlike ShowBannerAd it starts no load when there is
// none.
void AdMobAdsProvider::ShowHideBanner() {
    if (CheckBannerToShow() && _bannerView) _bannerView->Show();
}

void AdMobAdsProvider::DestroyBanner() {
    if (!CheckBannerToShow()) return;
    // The flag and the view go together: CheckBannerIsAvailable then reports no banner, and the
    // next ShowBannerAd finds no view and loads a new one.
    _isBannerLoaded = false;
    if (_bannerView) _bannerView->Destroy();
    _bannerView.reset();
    Log::Info("Banner is destroyed");
}

bool AdMobAdsProvider::CheckBannerIsAvailable() {
    return CheckBannerToShow() && _isBannerLoaded;
}

void AdMobAdsProvider::LoadAdsPlacements() {
    AdsManager& ads = Ads();
    // A call before the SDK is ready has no effect and is not remembered, so it has to come after
    // initialization.
    if (_isInitialized && ads.admobAdPlacement == AdsManager::AdmobAdPlacements::AllPlacements &&
        ads.bannerInitState != AdsManager::BannerInitState::Disable)
        LoadBannerAD();
}

// --- medium rectangle

void AdMobAdsProvider::LoadRectBanner() {
    AdsManager& ads = Ads();
    // With test ads on, an empty ID is accepted because the test ID replaces it below. This method
    // only creates and wires the view; ShowRectBanner sends the request.
    if (ads.admobRectBannerID.empty() && !ads.enableAdmobTestAds) {
        Log::Info("Rect Banner ID is empty");
        return;
    }
    Log::Info("Creating Rect banner view");
    if (_rectBannerView) {
        Log::Info("Destroying Rect banner view.");
        _rectBannerView->Destroy();
        _rectBannerView.reset();
    }
    const std::string id = ads.enableAdmobTestAds ? kTestRectBannerId : ads.admobRectBannerID;
    const pa::AdSize size = pa::AdSize::MediumRectangle();
    using P = AdsManager::AdmobRectBannerPlacement;
    // Builds the view for the named positions, which differ in nothing but the position. Custom
    // needs the constructor that takes pixel coordinates instead.
    auto at = [&](pa::AdPosition p) { return std::make_shared<pa::BannerView>(id, size, p); };
    switch (ads.admobRectBannerPlacement) {
        case P::TopLeft:
            _rectBannerView = at(pa::AdPosition::TopLeft);
            break;
        case P::TopCenter:
            _rectBannerView = at(pa::AdPosition::Top);
            break;
        case P::TopRight:
            _rectBannerView = at(pa::AdPosition::TopRight);
            break;
        case P::Center:
            _rectBannerView = at(pa::AdPosition::Center);
            break;
        case P::BottomLeft:
            _rectBannerView = at(pa::AdPosition::BottomLeft);
            break;
        case P::BottomCenter:
            _rectBannerView = at(pa::AdPosition::Bottom);
            break;
        case P::BottomRight:
            _rectBannerView = at(pa::AdPosition::BottomRight);
            break;
        case P::Custom: {
            // Whole pixels, truncated toward zero.
            const engine::Vec2 p = ads.admobRectBannerCustomPosition;
            // For example, (12.9, -3.7) becomes (12, -3).
            _rectBannerView = std::make_shared<pa::BannerView>(id, size, static_cast<int>(std::trunc(p.x)),
                                                               static_cast<int>(std::trunc(p.y)));
            break;
        }
        default:
            throw engine::ArgumentOutOfRangeError(
                "admobRectBannerPlacement", std::to_string(static_cast<int>(ads.admobRectBannerPlacement)));
    }
    RegisterRectBannerEventHandlers();
}

void AdMobAdsProvider::RegisterRectBannerEventHandlers() {
    engine::Ref<AdMobAdsProvider> self(this);
    std::weak_ptr<pa::BannerView> weakView = _rectBannerView;
    pa::BannerView& view = *_rectBannerView;
    view.OnBannerAdLoaded += [self, weakView] {
        auto v = weakView.lock();
        if (!self || !v) return;
        Log::Info("Banner view loaded an ad with response : " + ResponseText(v->GetResponseInfo()));
        // Switches ShowRectBanner from requesting an ad to showing the loaded one.
        self->_rectBannerLoaded = true;
    };
    // No retry is scheduled here. While _rectBannerLoaded is false, the next ShowRectBanner sends
    // another request.
    view.OnBannerAdLoadFailed += [](const pa::LoadAdError& error) {
        Log::Error("Banner view failed to load an ad with error : " + error.ToString());
    };
    view.OnAdPaid += [](const pa::AdValue& value) { Log::Info(PaidText("Banner view", value)); };
    view.OnAdImpressionRecorded += [] { Log::Info("Banner view recorded an impression."); };
    view.OnAdClicked += [] { Log::Info("Banner view was clicked."); };
    view.OnAdFullScreenContentOpened += [] { Log::Info("Banner view full screen content opened."); };
    view.OnAdFullScreenContentClosed += [] { Log::Info("Banner view full screen content closed."); };
}

namespace {

// Turns an empty pointer into an exception that ShowRectBanner catches and logs; dereferencing it
// directly would be undefined.
pa::BannerView& Existing(const std::shared_ptr<pa::BannerView>& view) {
    if (!view)
        throw engine::NullReferenceError(
            "Object reference not set to an instance of an object (rect banner view)");
    return *view;
}

}  // namespace

void AdMobAdsProvider::ShowRectBanner() {
    try {
        // Until a load has succeeded, a call requests an ad instead of showing one, and does no
        // more than log when LoadRectBanner made no view.
        if (_rectBannerLoaded) {
            Log::Info("Showing Loaded Rect banner ad.");
            Existing(_rectBannerView).Show();
        } else {
            const pa::AdRequest request = CreateAdRequest();
            Log::Info("Loading Rect banner ad.");
            if (_rectBannerView) _rectBannerView->LoadAd(request);
        }
    } catch (const engine::NullReferenceError& e) {
        Log::Info(e.what());
    }
}

void AdMobAdsProvider::HideRectBanner() {
    try {
        // The view is kept, so a loaded rectangle can be shown again without a new request.
        if (_rectBannerView) _rectBannerView->Hide();
    } catch (const engine::NullReferenceError& e) {
        Log::Info(e.what());
    }
}

// --- full-screen formats: network checks

bool AdMobAdsProvider::CheckInterstitialToShow() const {
    // Governs the static interstitial too, since both kinds load and show under this setting.
    return Ads().interstitialNetworkType == NetworkType::Admob;
}

bool AdMobAdsProvider::CheckRewardToShow() const {
    return Ads().rewardedNetworkType == NetworkType::Admob;
}

bool AdMobAdsProvider::CheckAppOpenToShow() const {
    return Ads().appOpenNetworkType == NetworkType::Admob;
}

// --- loading

void AdMobAdsProvider::LoadInterstitialAD() {
    LoadInterstitialOf(Kind::Interstitial);
}

void AdMobAdsProvider::LoadStaticInterstitialAD() {
    LoadInterstitialOf(Kind::StaticInterstitial);
}

// The interstitial and the static interstitial load alike from their own lists.
void AdMobAdsProvider::LoadInterstitialOf(Kind kind) {
    if (!CheckInterstitialToShow()) return;
    const bool isStatic = kind == Kind::StaticInterstitial;
    // A reference to the member, so the checks below act on the ad this kind really holds. The two
    // kinds otherwise differ in their ID list, tier index and log text.
    std::shared_ptr<pa::InterstitialAd>& held = isStatic ? _staticInterstitialAd : _interstitialAd;
    if (held) {
        // An ad that can still be shown is kept, so EnableAppOpenCheck may call this after every
        // full-screen ad without spending a request.
        if (held->CanShowAd()) {
            Log::Info("Interstitial Ad already loaded and ready to show...");
            return;
        }
        held->Destroy();
    }
    // A call can come while a request is still out; a second request would bring a second ad for
    // the same member.
    if (FullScreenLoadOnItsWay(kind)) return;
    Log::Info(isStatic ? "Loading static interstitial ad." : "Loading interstitial ad.");
    AdsManager& ads = Ads();
    const std::vector<std::string>& ids = isStatic ? ads.admobStaticInterstitialID : ads.admobInterstitialID;
    if (ids.empty()) {
        Log::Info("Interstitial ID is empty...");
        return;
    }
    // Test mode replaces the ID, but the list must still have an entry to get this far. Otherwise
    // at() throws when the tier index lies outside the list.
    const std::string id = ads.enableAdmobTestAds
                               ? std::string(kTestInterstitialId)
                               : ids.at(isStatic ? _staticInterstitialTierIndex : _interstitialTierIndex);
    // Marked before Load, so the mark is cleared properly even if the callback comes at once.
    BeginFullScreenLoad(kind);
    engine::Ref<AdMobAdsProvider> self(this);
    pa::InterstitialAd::Load(
        id, CreateAdRequest(),
        [self, kind](std::shared_ptr<pa::InterstitialAd> ad, const std::shared_ptr<pa::LoadAdError>& e) {
            if (self) self->OnFullScreenLoaded(kind, std::move(ad), e);
        });
}

void AdMobAdsProvider::LoadRewardedAD() {
    if (!CheckRewardToShow()) return;
    if (_rewardedAd) {
        if (_rewardedAd->CanShowAd()) {
            Log::Info("Rewarded Ad already loaded and ready to show...");
            return;
        }
        Log::Info("Destroying rewarded ad.");
        _rewardedAd->Destroy();
        // Emptied right away, so the availability check and ShowRewardedAd find no ad until a new
        // one arrives.
        _rewardedAd.reset();
    }
    if (FullScreenLoadOnItsWay(Kind::Rewarded)) return;
    Log::Info("Loading rewarded ad.");
    AdsManager& ads = Ads();
    if (ads.admobRewardedID.empty()) {
        Log::Info("Rewarded ID is empty...");
        return;
    }
    const std::string id =
        ads.enableAdmobTestAds ? std::string(kTestRewardedId) : ads.admobRewardedID.at(_rewardTierIndex);
    BeginFullScreenLoad(Kind::Rewarded);
    engine::Ref<AdMobAdsProvider> self(this);
    pa::RewardedAd::Load(
        id, CreateAdRequest(),
        [self](std::shared_ptr<pa::RewardedAd> ad, const std::shared_ptr<pa::LoadAdError>& e) {
            if (self) self->OnFullScreenLoaded(Kind::Rewarded, std::move(ad), e);
        });
}

bool AdMobAdsProvider::AppOpenLoadPending() const {
    // The mark covers a request that is out; IsInvoking covers the wait between a failure and its
    // retry, when the mark is already cleared.
    return _loadInFlight[static_cast<int>(Kind::AppOpen)] || IsInvoking("LoadAppOpenAD");
}

void AdMobAdsProvider::LoadAppOpenAD() {
    if (!CheckAppOpenToShow()) return;
    // One load or retry chain at a time: without fill, every return to the
    // app would otherwise start one more chain that retries without end.
    if (AppOpenLoadPending()) return;
    // Unlike the other full-screen loaders, this one drops the held ad without asking whether it
    // could still be shown.
    if (_appOpenAd) {
        _appOpenAd->Destroy();
        _appOpenAd.reset();
    }
    Log::Info("Loading app open ad.");
    AdsManager& ads = Ads();
    if (ads.admobAppOpenID.empty()) {
        Log::Info("App Open ID is empty...");
        return;
    }
    // The index may point past a list that shrank at run time.
    if (_appOpenTierIndex >= static_cast<int32_t>(ads.admobAppOpenID.size())) _appOpenTierIndex = 0;
    const std::string id =
        ads.enableAdmobTestAds ? std::string(kTestAppOpenId) : ads.admobAppOpenID.at(_appOpenTierIndex);
    BeginFullScreenLoad(Kind::AppOpen);
    engine::Ref<AdMobAdsProvider> self(this);
    pa::AppOpenAd::Load(id, CreateAdRequest(),
                        [self](std::shared_ptr<pa::AppOpenAd> ad, const std::shared_ptr<pa::LoadAdError>& e) {
                            if (self) self->OnFullScreenLoaded(Kind::AppOpen, std::move(ad), e);
                        });
}

namespace {

// Indexed by the value of Kind, so the rows must keep the enum's order: interstitial, static
// interstitial, rewarded, app open. A row in the wrong place would send a retry to another
// format's loader.
const FormatLines& LinesOf(int kind) {
    static const FormatLines lines[] = {
        {"Interstitial ad", "LoadInterstitialAD", "Interstitial ad failed to load an ad with error : ",
         "Unexpected error: Interstitial load event fired with null ad and null error.",
         "Interstitial ad loaded with response : "},
        {"Static Interstitial ad", "LoadStaticInterstitialAD",
         "Static Interstitial ad failed to load an ad with error : ",
         "Unexpected error: Static Interstitial load event fired with null ad and null error.",
         "Static Interstitial ad loaded with response : "},
        {"Rewarded ad", "LoadRewardedAD", "Rewarded ad failed to load an ad with error : ",
         "Unexpected error: Rewarded load event fired with null ad and null error.",
         "Rewarded ad loaded with response : "},
        {"App open ad", "LoadAppOpenAD", "App open ad failed to load an ad with error : ",
         "Unexpected error: App open ad load event fired with  null ad and null error.",
         "App open ad loaded with response : "},
    };
    return lines[kind];
}

}  // namespace

bool AdMobAdsProvider::FullScreenLoadOnItsWay(Kind kind) const {
    if (!_loadInFlight[static_cast<int>(kind)]) return false;
    Log::Info(std::string(LinesOf(static_cast<int>(kind)).name) + " is already loading.");
    return true;
}

void AdMobAdsProvider::BeginFullScreenLoad(Kind kind) {
    // A load started by hand replaces a waiting retry of the same kind, which would otherwise fire
    // later as an extra call.
    CancelInvoke(LinesOf(static_cast<int>(kind)).loadOperation);
    _loadInFlight[static_cast<int>(kind)] = true;
}

// The common end of all full-screen loads. The ad's type selects the branch at compile time, and
// kind separates the two formats that share InterstitialAd. An error schedules a retry, and so
// does a callback with neither ad nor error.
template <class Ad>
void AdMobAdsProvider::OnFullScreenLoaded(Kind kind, std::shared_ptr<Ad> ad,
                                          const std::shared_ptr<pa::LoadAdError>& error) {
    // Cleared before anything else, so a load started further down, such as one from
    // ShowAppOpenAD, is not turned away as already running.
    _loadInFlight[static_cast<int>(kind)] = false;
    const FormatLines& lines = LinesOf(static_cast<int>(kind));
    if (error) {
        Log::Error(lines.loadError + error->ToString());
        RetryFullScreenLoad(kind, false);
        return;
    }
    if (!ad) {
        Log::Error(lines.unexpected);
        RetryFullScreenLoad(kind, true);
        return;
    }
    Log::Info(lines.loaded + ResponseText(ad->GetResponseInfo()));
    if constexpr (std::is_same_v<Ad, pa::InterstitialAd>) {
        if (kind == Kind::Interstitial) {
            // A success stores the ad, restarts the backoff and wires the events. The events have
            // to be in place before the ad is shown, since closing it is what fires the caller's
            // callback.
            _interstitialAd = ad;
            _interstitialRetryAttempt = 0;
            RegisterInterstitialEventHandlers(ad);
        } else {
            _staticInterstitialAd = ad;
            _staticInterstitialRetryAttempt = 0;
            RegisterStaticInterstitialEventHandlers(ad);
        }
    } else if constexpr (std::is_same_v<Ad, pa::RewardedAd>) {
        _rewardedAd = ad;
        _rewardedRetryAttempt = 0;
        RegisterRewardedADEventHandlers(ad);
    } else {
        // The app-open counter is never reset.
        _appOpenAd = ad;
        AdsManager& facade = Ads();
        // A success moves on to the next ID, while a failure retries the same one. With three IDs
        // the index runs 0, 1, 2 and back to 0.
        if (++_appOpenTierIndex >= static_cast<int32_t>(facade.admobAppOpenID.size())) _appOpenTierIndex = 0;
        RegisterAppOpenADEventHandlers(ad);
        // The first app-open ad of a run is shown as soon as it loads, unless the scene has
        // already been switched. The flag is set before the call, so later loads only store their
        // ad, and the close handler is registered by now to raise the start-up listeners.
        if (!_showAppOpenOnFirstOpen && !facade.isSceneSwitchedForAppOpen) {
            _showAppOpenOnFirstOpen = true;
            ShowAppOpenAD();
        } else {
            // These listeners belong to the start-up ad. Dropping them keeps the close of a later
            // ad from raising them.
            facade.OnLoadSceneOnAppOpenCloseOnStart.RemoveAllListeners();
        }
    }
}

void AdMobAdsProvider::RetryFullScreenLoad(Kind kind, bool unexpected) {
    // Seconds double with each attempt up to the cap. Counters are raised before this is called,
    // so with a cap of 4 the waits are 2, 4, 8, 16 and then 16 again.
    auto wait = [](int32_t counter, int32_t cap) { return std::pow(2.0, std::min(cap, counter)); };
    switch (kind) {
        case Kind::Interstitial: {
            ++_interstitialRetryAttempt;
            Invoke("LoadInterstitialAD", wait(_interstitialRetryAttempt, 4));
            Log::Error("Interstitial ad loading after : " + std::to_string(_interstitialRetryAttempt));
            break;
        }
        case Kind::StaticInterstitial:
            ++_staticInterstitialRetryAttempt;
            // After a callback with neither ad nor error the wait stops growing at 2^3 = 8
            // seconds; after a reported error it stops at 16.
            Invoke("LoadStaticInterstitialAD", wait(_staticInterstitialRetryAttempt, unexpected ? 3 : 4));
            break;
        case Kind::Rewarded: {
            ++_rewardedRetryAttempt;
            const double seconds = wait(_rewardedRetryAttempt, 4);
            Invoke("LoadRewardedAD", seconds);
            Log::Error("Rewarded ad loading after : " + std::to_string(static_cast<int64_t>(seconds)));
            break;
        }
        case Kind::AppOpen:
            ++_appOpenRetryAttempt;
            Invoke("LoadAppOpenAD", wait(_appOpenRetryAttempt, 4));
            Log::Info("App Open ad loading after : " + std::to_string(_appOpenRetryAttempt));
            break;
    }
}

// --- availability

bool AdMobAdsProvider::CheckInterstitialIsAvailable() {
    // Only a query: unlike ShowInterstitialAd, it starts no load when the ad is missing.
    return CheckInterstitialToShow() && _interstitialAd && _interstitialAd->CanShowAd();
}

bool AdMobAdsProvider::CheckStaticInterstitialIsAvailable() {
    return CheckInterstitialToShow() && _staticInterstitialAd && _staticInterstitialAd->CanShowAd();
}

bool AdMobAdsProvider::CheckRewardIsAvailable() {
    return CheckRewardToShow() && _rewardedAd && _rewardedAd->CanShowAd();
}

// --- showing

bool AdMobAdsProvider::ShowInterstitialAd(AdCallback onComplete, AdCallback onSkipped, AdCallback onFailed) {
    if (!CheckInterstitialToShow()) return false;
    // When no ad is ready, a load is started for a later call and false is returned. The callbacks
    // of this call are neither stored nor called, so the caller has to carry on by itself.
    if (!_interstitialAd || !_interstitialAd->CanShowAd()) {
        LoadInterstitialAD();
        return false;
    }
    // Stored before Show, so they are in place when the ad's events arrive. Both interstitial
    // kinds use the same three members.
    _onCompleteInterstitialAdCallBack = std::move(onComplete);
    _onSkippedInterstitialAdCallBack = std::move(onSkipped);
    _onFailedInterstitialAdCallBack = std::move(onFailed);
    // Closing the ad gives the app focus again. With the flag lowered, OnApplicationFocus does not
    // put an app-open ad right behind it.
    Ads().isReadyToShowAppOpen = false;
    Log::Info("Showing Interstitial AD");
    _interstitialAd->Show();
    return true;
}

bool AdMobAdsProvider::ShowStaticInterstitialAd(AdCallback onComplete, AdCallback onSkipped,
                                                AdCallback onFailed) {
    if (!CheckInterstitialToShow()) return false;
    // Starts no load here, unlike ShowInterstitialAd. This kind is refilled by initialization, its
    // own retries and EnableAppOpenCheck.
    if (!_staticInterstitialAd || !_staticInterstitialAd->CanShowAd()) return false;
    _onCompleteInterstitialAdCallBack = std::move(onComplete);
    _onSkippedInterstitialAdCallBack = std::move(onSkipped);
    _onFailedInterstitialAdCallBack = std::move(onFailed);
    Ads().isReadyToShowAppOpen = false;
    Log::Info("Showing Static Interstitial AD");
    _staticInterstitialAd->Show();
    return true;
}

// The second and third callbacks are ignored. True means the ad was started; onComplete follows
// later, and only if the reward is earned.
bool AdMobAdsProvider::ShowRewardedAd(AdCallback onComplete, AdCallback, AdCallback) {
    if (!CheckRewardToShow()) return false;
    if (!_rewardedAd || !_rewardedAd->CanShowAd()) {
        Log::Error("Rewarded ad is not ready yet.");
        LoadRewardedAD();
        return false;
    }
    Ads().isReadyToShowAppOpen = false;
    engine::Ref<AdMobAdsProvider> self(this);
    _rewardedAd->Show([self, onComplete = std::move(onComplete)](const pa::Reward&) {
        // Called even when this component is gone, because the handle guards only the delayed call
        // after it.
        if (onComplete) onComplete("Rewarded Completed");
        if (self) self->Invoke("EnableAppOpenCheck", 2);
    });
    return true;
}

void AdMobAdsProvider::ShowAppOpenAD() {
    if (!CheckAppOpenToShow()) return;
    AdsManager& ads = Ads();
    // The ad must exist, be showable and be allowed by the flag. If one of these fails, nothing is
    // shown and a load is requested for a later chance.
    if (ads.isReadyToShowAppOpen && _appOpenAd && _appOpenAd->CanShowAd()) {
        ads.isReadyToShowAppOpen = false;
        Log::Info("Showing App Open AD");
        // Takes the banner off the screen during the ad. EnableAppOpenCheck asks for it again
        // after the close when AllPlacements is set.
        ads.HideBanner();
        _appOpenAd->Show();
        return;
    }
    LoadAppOpenAD();
    Log::Error("App open ad is not ready yet.");
}

// --- events of loaded full-screen ads

void AdMobAdsProvider::FireInterstitialCallback(bool complete, const std::string& text) {
    // Cleared before the call, so a callback that shows the next ad keeps its own.
    AdCallback callback =
        complete ? std::move(_onCompleteInterstitialAdCallBack) : std::move(_onFailedInterstitialAdCallBack);
    // A moved-from std::function has an unspecified state, so the members are emptied explicitly.
    // All three go, as one show ends with a single outcome.
    _onCompleteInterstitialAdCallBack = nullptr;
    _onFailedInterstitialAdCallBack = nullptr;
    _onSkippedInterstitialAdCallBack = nullptr;
    if (callback) callback(text);
}

namespace {

// The four information lines every full-screen format writes the same way.
template <class Ad>
void RegisterInfoLines(Ad& ad, const std::string& name) {
    // The name is captured by value because the handlers outlive this call and its argument.
    ad.OnAdPaid += [name](const pa::AdValue& value) { Log::Info(PaidText(name.c_str(), value)); };
    ad.OnAdImpressionRecorded += [name] { Log::Info(name + " recorded an impression."); };
    ad.OnAdClicked += [name] { Log::Info(name + " was clicked."); };
    ad.OnAdFullScreenContentOpened += [name] { Log::Info(name + " full screen content opened."); };
}

}  // namespace

void AdMobAdsProvider::RegisterInterstitialEventHandlers(const std::shared_ptr<pa::InterstitialAd>& ad) {
    RegisterInterstitialKindHandlers(*ad, "Interstitial");
}

void AdMobAdsProvider::RegisterStaticInterstitialEventHandlers(
    const std::shared_ptr<pa::InterstitialAd>& ad) {
    RegisterInterstitialKindHandlers(*ad, "Static Interstitial");
}

// `kind` is "Interstitial" or "Static Interstitial", as the lines and callback texts name it.
void AdMobAdsProvider::RegisterInterstitialKindHandlers(pa::InterstitialAd& ad, const std::string& kind) {
    RegisterInfoLines(ad, kind + " ad");
    engine::Ref<AdMobAdsProvider> self(this);
    ad.OnAdFullScreenContentClosed += [self, kind] {
        Log::Info(kind + " ad full screen content closed.");
        if (!self) return;
        // Closing counts as completion, and the callback gets "Interstitial Shown" or "Static
        // Interstitial Shown". It runs before the re-arming is scheduled.
        self->FireInterstitialCallback(true, kind + " Shown");
        // The one-second delay keeps the app-open flag down while the app regains focus. The same
        // call then loads the next ad under AllPlacements.
        self->Invoke("EnableAppOpenCheck", 1);
    };
    ad.OnAdFullScreenContentFailed += [self, kind](const pa::AdError& error) {
        Log::Error(kind + " ad failed to open full screen content with error : " + error.ToString());
        // The caller learns of a failed show through the failed callback, because
        // ShowInterstitialAd had already returned true.
        if (self) self->FireInterstitialCallback(false, kind + " Failed To Show");
    };
}

void AdMobAdsProvider::RegisterRewardedADEventHandlers(const std::shared_ptr<pa::RewardedAd>& ad) {
    RegisterInfoLines(*ad, "Rewarded ad");
    // Closing is only logged, since the reward and the re-arming run through the callback passed
    // to Show.
    ad->OnAdFullScreenContentClosed += [] { Log::Info("Rewarded ad full screen content closed."); };
    ad->OnAdFullScreenContentFailed += [](const pa::AdError& error) {
        Log::Error("Rewarded ad failed to open full screen content with error : " + error.ToString());
    };
}

void AdMobAdsProvider::RegisterAppOpenADEventHandlers(const std::shared_ptr<pa::AppOpenAd>& ad) {
    RegisterInfoLines(*ad, "App open ad");
    engine::Ref<AdMobAdsProvider> self(this);
    ad->OnAdFullScreenContentClosed += [self] {
        Log::Info("App open ad full screen content closed.");
        if (!self) return;
        self->Invoke("EnableAppOpenCheck", 1);
        AdsManager& facade = self->Ads();
        // The listeners are raised once, when the start-up ad closes, and then removed so that
        // later app-open ads do not raise them again.
        if (facade.OnLoadSceneOnAppOpenCloseOnStart.ListenerCount() > 0)
            facade.OnLoadSceneOnAppOpenCloseOnStart.Invoke();
        facade.OnLoadSceneOnAppOpenCloseOnStart.RemoveAllListeners();
        // The shown ad is spent, so its replacement is requested at once and can be ready for the
        // next return to the app.
        self->LoadAppOpenAD();
    };
    ad->OnAdFullScreenContentFailed += [](const pa::AdError& error) {
        Log::Error("App open ad failed to open full screen content with error : " + error.ToString());
    };
}

// --- re-arming and focus

void AdMobAdsProvider::EnableAppOpenCheck() {
    Log::Info("MY LOG: Activating App Open Check");
    AdsManager& ads = Ads();
    ads.isReadyToShowAppOpen = true;
    // With other placements only the flag is raised. Here the banner returns and the other formats
    // are refilled; a loader that holds a showable ad or has a request out returns early. App-open
    // ads are missing because their own close handler reloads them.
    if (ads.admobAdPlacement == AdsManager::AdmobAdPlacements::AllPlacements) {
        ads.ShowBanner();
        LoadRewardedAD();
        LoadInterstitialAD();
        LoadStaticInterstitialAD();
    }
}

void AdMobAdsProvider::OnApplicationFocus(bool hasFocus) {
    // Focus changes also reach adapters left without a facade (tear-down).
    if (!hasFocus || !AdsManager::Instance) return;
    // The flag is tested here as well as in ShowAppOpenAD, because that method would answer a
    // lowered flag by starting a load.
    if (Ads().isReadyToShowAppOpen) ShowAppOpenAD();
}
