/*
 * Drives the MAX SDK for the ads facade, mostly by reacting to SDK events. Initialize subscribes
 * to the SDK's start-up event, and that event registers handlers and requests first loads per
 * format. Interstitial and rewarded shows both go through HandOver, which stores the caller's
 * callbacks, and their load failures both go through RetryAfterLoadFailure. Dismissals, rewards
 * and load failures end in the delayed ChangeAppOpenStatusToShow routine, which runs the stored
 * callback and lets app-open ads show again.
 */
#include "adsmanager/Runtime/Ad Adapters/MaxAdsProvider.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "adsmanager/Runtime/AdsManager.h"
#include "adsmanager/Runtime/MRecBanner.h"
#include "engine/core/Log.h"
#include "engine/core/NumberText.h"
#include "sdk/analytics/Analytics.h"

namespace {

using sdk::mediationads::MaxSdk;
using sdk::mediationads::MaxSdkCallbacks;
using Network = AdsManager::NetworkType;

constexpr const char* kPrefix = "MAX Applovin: ";

void Info(const std::string& line) {
    engine::Log::Info(kPrefix + line);
}

// Dereferences the singleton unchecked, so callers need a live facade. The focus handler and the
// delayed status routine, which may run after it is gone, test Instance first.
AdsManager& Facade() {
    return *AdsManager::Instance;
}

// Waits after consecutive load failures: 2, 4, 8, 16, 32, 64, 64, ... seconds.
double RetryDelaySeconds(int32_t attempt) {
    // The cap is on the exponent, not on the counter: attempt 3 waits 8 seconds, attempt 6 waits
    // 64, and attempt 9 still waits 2^6 = 64. Callers count the failure before asking, so the
    // shortest wait is 2 seconds, not 1.
    return std::pow(2.0, std::min(6, attempt));
}

// Shortest text that reads back as the same number ("0.0012", "1.5", "3").
std::string DecimalText(double value) {
    return engine::ShortestText(value);
}

}  // namespace

// The names registered here must match the strings the load-failure handlers pass to
// RetryAfterLoadFailure, because the retry is scheduled by name.
void MaxAdsProvider::Describe(engine::TypeInfo<MaxAdsProvider>& t) {
    // Targets of the delayed retries.
    t.Operation("LoadInterstitialAD", &MaxAdsProvider::LoadInterstitialAD);
    t.Operation("LoadRewardedAD", &MaxAdsProvider::LoadRewardedAD);
}

// --- start-up

void MaxAdsProvider::Initialize() {
    // Subscribed before InitializeSdk is called, so the start-up event cannot arrive with no
    // handler in place.
    MaxSdkCallbacks::OnSdkInitializedEvent.Add(
        this, [this](const sdk::mediationads::SdkConfiguration& c) { OnSdkInitialized(c); });
    AdsManager& ads = Facade();
    // Scene loading is kicked off before the SDK is started, so it does not wait for the SDK's
    // initialised event.
    if (ads.StartLoadingNextScene.ListenerCount() > 0) ads.StartLoadingNextScene.Invoke();
    // The key has to be set before InitializeSdk, which starts up with it.
    MaxSdk::SetSdkKey(ads.maxSdkKey);
    MaxSdk::InitializeSdk();
}

// Each format's initializer checks for itself whether this network serves it, except MREC, which
// is set up regardless. The debugger comes last, once the handlers are in place.
void MaxAdsProvider::OnSdkInitialized(const sdk::mediationads::SdkConfiguration&) {
    Info("MAX SDK Initialized");
    InitializeInterstitialAd();
    InitializeBannerAd();
    InitializeMRecAds();
    InitializeAppOpenAd();
    InitializeRewardedAd();
    if (Facade().enableApplovinTestAds) MaxSdk::ShowMediationDebugger();
}

// The four checks of this kind gate the operations of their format. They read the facade's field
// on each call, so a changed network setting takes effect at the next call without any reset here.
bool MaxAdsProvider::CheckBannerToShow() const {
    return Facade().bannerNetworkType == Network::Applovin;
}
bool MaxAdsProvider::CheckInterstitialToShow() const {
    return Facade().interstitialNetworkType == Network::Applovin;
}
bool MaxAdsProvider::CheckRewardToShow() const {
    return Facade().rewardedNetworkType == Network::Applovin;
}
bool MaxAdsProvider::CheckAppOpenToShow() const {
    return Facade().appOpenNetworkType == Network::Applovin;
}

// --- banner

void MaxAdsProvider::InitializeBannerAd() {
    if (!CheckBannerToShow()) return;
    using B = MaxSdkCallbacks::Banner;
    B::OnAdLoadedEvent.Add(this,
                           [this](const std::string& u, const AdInfo& i) { OnBannerAdLoadedEvent(u, i); });
    B::OnAdLoadFailedEvent.Add(
        this, [this](const std::string& u, const ErrorInfo& e) { OnBannerAdLoadFailedEvent(u, e); });
    B::OnAdClickedEvent.Add(this,
                            [this](const std::string& u, const AdInfo& i) { OnBannerAdClickedEvent(u, i); });
    B::OnAdRevenuePaidEvent.Add(
        this, [this](const std::string& u, const AdInfo& i) { OnBannerAdRevenuePaidEvent(u, i); });
    // With any other init state the handlers are registered but no banner is created until
    // LoadBannerAD is called.
    if (Facade().bannerInitState == AdsManager::BannerInitState::AutoInitialize) LoadBannerAD();
}

void MaxAdsProvider::LoadBannerAD() {
    if (!CheckBannerToShow()) return;
    AdsManager& ads = Facade();
    // Any placement other than Top ends up at the bottom centre.
    auto position = ads.bannerPlacement == AdsManager::BannerPlacement::Top
                        ? sdk::mediationads::BannerPosition::TopCenter
                        : sdk::mediationads::BannerPosition::BottomCenter;
    // The banner is created first because the colour, the parameter and the show request below all
    // address it by its ad unit identifier.
    MaxSdk::CreateBanner(ads.bannerAdUnitId, position);
    MaxSdk::SetBannerBackgroundColor(ads.bannerAdUnitId, sdk::mediationads::Color{0, 0, 0, 1});
    // The SDK takes extra parameters as text, hence "true" and "false" instead of a bool.
    MaxSdk::SetBannerExtraParameter(ads.bannerAdUnitId, "adaptive_banner",
                                    ads.bannerType == AdsManager::BannerType::Adaptive ? "true" : "false");
    ShowBannerAd(nullptr, nullptr, nullptr);
}

// True means that the show request was passed on, not that a banner is on screen: the loaded flag
// is not consulted. The three callbacks are ignored, which is why callers in this class pass null.
bool MaxAdsProvider::ShowBannerAd(AdCallback, AdCallback, AdCallback) {
    if (!CheckBannerToShow()) return false;
    MaxSdk::ShowBanner(Facade().bannerAdUnitId);
    return true;
}

// Does not toggle: it makes the same request as ShowBannerAd, whatever the banner's current state.
void MaxAdsProvider::ShowHideBanner() {
    ShowBannerAd(nullptr, nullptr, nullptr);
}

void MaxAdsProvider::HideBanner() {
    if (CheckBannerToShow()) MaxSdk::HideBanner(Facade().bannerAdUnitId);
}

void MaxAdsProvider::DestroyBanner() {
    if (CheckBannerToShow()) MaxSdk::DestroyBanner(Facade().bannerAdUnitId);
}

bool MaxAdsProvider::CheckBannerIsAvailable() {
    // The flag follows the latest load event: a success sets it and a failure clears it, so a
    // failed refresh makes the banner count as unavailable again.
    return CheckBannerToShow() && _isBannerLoaded;
}

void MaxAdsProvider::OnBannerAdLoadedEvent(const std::string&, const AdInfo&) {
    _isBannerLoaded = true;
    Info("Banner ad loaded");
}

void MaxAdsProvider::OnBannerAdLoadFailedEvent(const std::string&, const ErrorInfo& errorInfo) {
    _isBannerLoaded = false;
    Info("Banner ad failed to load with error code: " + sdk::mediationads::ToString(errorInfo.Code));
}

void MaxAdsProvider::OnBannerAdClickedEvent(const std::string&, const AdInfo&) {
    Info("Banner ad clicked");
}

void MaxAdsProvider::OnBannerAdRevenuePaidEvent(const std::string&, const AdInfo& adInfo) {
    Info("Banner ad revenue paid");
    TrackAdImpression(adInfo);
}

// --- MREC

// The rectangle widget's positions pass to the SDK by value: the two lists must agree member by member.
namespace mrec_check {
using W = MRecBanner::RectBannerPosition;
using S = sdk::mediationads::AdViewPosition;
// Compares the underlying numbers, since the two enum types are unrelated and cannot be compared
// directly. It is constexpr so that the assertion below can run during the build.
constexpr bool Same(W w, S s) {
    return static_cast<int32_t>(w) == static_cast<int32_t>(s);
}
// Stops the build if either list is renumbered. Without it, the cast in InitializeMRecAds could
// silently place the rectangle in a different position.
static_assert(Same(W::TopLeft, S::TopLeft) && Same(W::TopCenter, S::TopCenter) &&
                  Same(W::TopRight, S::TopRight) && Same(W::Centered, S::Centered) &&
                  Same(W::CenterLeft, S::CenterLeft) && Same(W::CenterRight, S::CenterRight) &&
                  Same(W::BottomLeft, S::BottomLeft) && Same(W::BottomCenter, S::BottomCenter) &&
                  Same(W::BottomRight, S::BottomRight),
              "MRecBanner::RectBannerPosition must number its members as the SDK's AdViewPosition");
}  // namespace mrec_check

// Unlike the other formats there is no network check here, so the rectangle is created whenever
// the SDK reports that it is initialised.
void MaxAdsProvider::InitializeMRecAds() {
    using M = MaxSdkCallbacks::MRec;
    M::OnAdLoadedEvent.Add(this, [](const std::string&, const AdInfo&) {});
    M::OnAdLoadFailedEvent.Add(this, [](const std::string&, const ErrorInfo&) {});
    M::OnAdClickedEvent.Add(this, [](const std::string&, const AdInfo&) {});
    M::OnAdRevenuePaidEvent.Add(
        this, [this](const std::string& u, const AdInfo& i) { OnMRecAdRevenuePaidEvent(u, i); });
    // Created before the functions are handed to the widget, so the widget's first move or show
    // finds an existing rectangle. TopCenter is only the starting place.
    MaxSdk::CreateMRec(Facade().mRecAdUnitId, sdk::mediationads::AdViewPosition::TopCenter);
    // From now on the rectangle widget moves, shows and hides it through the SDK.
    MRecBanner::mediationSdk = MRecBanner::MediationRectSdk{
        [](const std::string& unit, MRecBanner::RectBannerPosition position) {
            // The plain cast relies on the static_assert above, which proves that both enums
            // number their positions alike.
            MaxSdk::UpdateMRecPosition(unit, static_cast<sdk::mediationads::AdViewPosition>(position));
        },
        [](const std::string& unit) { MaxSdk::ShowMRec(unit); },
        [](const std::string& unit) { MaxSdk::HideMRec(unit); }};
}

void MaxAdsProvider::OnMRecAdRevenuePaidEvent(const std::string&, const AdInfo& adInfo) {
    LogRevenueData("MREC", adInfo);
    TrackAdImpression(adInfo);
}

// --- interstitial

void MaxAdsProvider::InitializeInterstitialAd() {
    if (!CheckInterstitialToShow()) return;
    using I = MaxSdkCallbacks::Interstitial;
    // Handlers are added before the first load at the end of this method, so its result cannot be
    // missed.
    I::OnAdLoadedEvent.Add(
        this, [this](const std::string& u, const AdInfo& i) { OnInterstitialLoadedEvent(u, i); });
    I::OnAdLoadFailedEvent.Add(
        this, [this](const std::string& u, const ErrorInfo& e) { OnInterstitialLoadFailedEvent(u, e); });
    I::OnAdDisplayFailedEvent.Add(this, [this](const std::string& u, const ErrorInfo& e, const AdInfo& i) {
        OnInterstitialDisplayFailedEvent(u, e, i);
    });
    I::OnAdHiddenEvent.Add(
        this, [this](const std::string& u, const AdInfo& i) { OnInterstitialHiddenEvent(u, i); });
    I::OnAdRevenuePaidEvent.Add(
        this, [this](const std::string& u, const AdInfo& i) { OnInterstitialRevenuePaidEvent(u, i); });
    I::OnAdClickedEvent.Add(this, [](const std::string&, const AdInfo&) {});
    LoadInterstitialAD();
}

void MaxAdsProvider::LoadInterstitialAD() {
    if (CheckInterstitialToShow()) MaxSdk::LoadInterstitial(Facade().interstitialAdUnitId);
}

bool MaxAdsProvider::CheckInterstitialIsAvailable() {
    // Asks the SDK each time instead of keeping a flag as the banner does, so there is no local
    // state to go stale.
    return CheckInterstitialToShow() && MaxSdk::IsInterstitialReady(Facade().interstitialAdUnitId);
}

bool MaxAdsProvider::ShowInterstitialAd(AdCallback onComplete, AdCallback onSkipped, AdCallback onFailed) {
    if (!CheckInterstitialToShow()) return false;
    // The slots hold references to the members, so what HandOver stores is what the event handlers
    // later read.
    FullScreenSlots slots{_onCompleteInterstitialAdCallBack, _onSkippedInterstitialAdCallBack,
                          _onFailedInterstitialAdCallBack};
    // The show function is wrapped in a lambda without captures because HandOver takes plain
    // function pointers; a capture would stop the conversion.
    return HandOver(
        slots, Facade().interstitialAdUnitId, MaxSdk::IsInterstitialReady,
        [](const std::string& unit) { MaxSdk::ShowInterstitial(unit); }, "Interstitial Not ready Yet!",
        std::move(onComplete), std::move(onSkipped), std::move(onFailed));
}

void MaxAdsProvider::OnInterstitialLoadedEvent(const std::string&, const AdInfo&) {
    Info("Interstitial loaded");
    // Ends the run of failures: after, say, waits of 2, 4 and 8 seconds and then a success, the
    // next failure waits 2 seconds again.
    _interstitialRetryAttempt = 0;
}

void MaxAdsProvider::OnInterstitialLoadFailedEvent(const std::string&, const ErrorInfo& errorInfo) {
    // The counter is passed by reference and incremented there. The operation name must be the one
    // registered in Describe.
    RetryAfterLoadFailure(_interstitialRetryAttempt,
                          "Interstitial failed to load with error code: ", "LoadInterstitialAD",
                          _onFailedInterstitialAdCallBack, errorInfo);
}

void MaxAdsProvider::OnInterstitialDisplayFailedEvent(const std::string&, const ErrorInfo& errorInfo,
                                                      const AdInfo&) {
    Info("Interstitial failed to display with error code: " + sdk::mediationads::ToString(errorInfo.Code));
    LoadInterstitialAD();
}

void MaxAdsProvider::OnInterstitialHiddenEvent(const std::string&, const AdInfo&) {
    Info("Interstitial dismissed");
    // The routine takes its callback by value, so it keeps its own copy: a new show request during
    // the one-second wait can replace the stored callback without changing the one about to run.
    StartCoroutine(ChangeAppOpenStatusToShow(_onCompleteInterstitialAdCallBack));
    // The next ad is requested at once, without waiting for the routine, so that it has the
    // longest time to load.
    LoadInterstitialAD();
}

void MaxAdsProvider::OnInterstitialRevenuePaidEvent(const std::string&, const AdInfo& adInfo) {
    Info("Interstitial revenue paid");
    LogRevenueData("Interstitial", adInfo);
    TrackAdImpression(adInfo);
}

// --- static interstitial: not served by this network

bool MaxAdsProvider::ShowStaticInterstitialAd(AdCallback, AdCallback, AdCallback) {
    // The refusal is logged only when this network is the chosen interstitial one; the result is
    // false either way.
    if (CheckInterstitialToShow()) Info("Static Interstitial Not applicable!");
    return false;
}

bool MaxAdsProvider::CheckStaticInterstitialIsAvailable() {
    return false;
}

// --- rewarded

void MaxAdsProvider::InitializeRewardedAd() {
    if (!CheckRewardToShow()) return;
    using R = MaxSdkCallbacks::Rewarded;
    R::OnAdLoadedEvent.Add(this,
                           [this](const std::string& u, const AdInfo& i) { OnRewardedAdLoadedEvent(u, i); });
    R::OnAdLoadFailedEvent.Add(
        this, [this](const std::string& u, const ErrorInfo& e) { OnRewardedAdLoadFailedEvent(u, e); });
    R::OnAdDisplayFailedEvent.Add(this, [this](const std::string& u, const ErrorInfo& e, const AdInfo& i) {
        OnRewardedAdDisplayFailedEvent(u, e, i);
    });
    R::OnAdDisplayedEvent.Add(
        this, [this](const std::string& u, const AdInfo& i) { OnRewardedAdDisplayedEvent(u, i); });
    R::OnAdClickedEvent.Add(
        this, [this](const std::string& u, const AdInfo& i) { OnRewardedAdClickedEvent(u, i); });
    R::OnAdHiddenEvent.Add(this,
                           [this](const std::string& u, const AdInfo& i) { OnRewardedAdHiddenEvent(u, i); });
    R::OnAdReceivedRewardEvent.Add(
        this, [this](const std::string& u, const sdk::mediationads::Reward& r, const AdInfo& i) {
            OnRewardedAdReceivedRewardEvent(u, r, i);
        });
    R::OnAdRevenuePaidEvent.Add(
        this, [this](const std::string& u, const AdInfo& i) { OnRewardedAdRevenuePaidEvent(u, i); });
    // Starts the loading cycle. Later loads come from a dismissal, a display failure, a retry or a
    // direct call to LoadRewardedAD.
    LoadRewardedAD();
}

void MaxAdsProvider::LoadRewardedAD() {
    if (CheckRewardToShow()) MaxSdk::LoadRewardedAd(Facade().rewardedAdUnitId);
}

bool MaxAdsProvider::CheckRewardIsAvailable() {
    return CheckRewardToShow() && MaxSdk::IsRewardedAdReady(Facade().rewardedAdUnitId);
}

bool MaxAdsProvider::ShowRewardedAd(AdCallback onComplete, AdCallback onSkipped, AdCallback onFailed) {
    if (!CheckRewardToShow()) return false;
    // Same arrangement as for interstitials, with separate slots, so a rewarded request never
    // overwrites the callbacks of an interstitial.
    FullScreenSlots slots{_onCompleteRewardedAdCallBack, _onSkippedRewardedAdCallBack,
                          _onFailedRewardedAdCallBack};
    return HandOver(
        slots, Facade().rewardedAdUnitId, MaxSdk::IsRewardedAdReady,
        [](const std::string& unit) { MaxSdk::ShowRewardedAd(unit); }, "Reward not ready yet!",
        std::move(onComplete), std::move(onSkipped), std::move(onFailed));
}

void MaxAdsProvider::OnRewardedAdLoadedEvent(const std::string&, const AdInfo&) {
    Info("Rewarded ad loaded");
    // Each format has its own counter, so a rewarded success leaves the interstitial's waiting
    // time untouched.
    _rewardedRetryAttempt = 0;
}

void MaxAdsProvider::OnRewardedAdLoadFailedEvent(const std::string&, const ErrorInfo& errorInfo) {
    RetryAfterLoadFailure(_rewardedRetryAttempt,
                          "Rewarded ad failed to load with error code: ", "LoadRewardedAD",
                          _onFailedRewardedAdCallBack, errorInfo);
}

void MaxAdsProvider::OnRewardedAdDisplayFailedEvent(const std::string&, const ErrorInfo& errorInfo,
                                                    const AdInfo&) {
    Info("Rewarded ad failed to display with error code: " + sdk::mediationads::ToString(errorInfo.Code));
    LoadRewardedAD();
}

void MaxAdsProvider::OnRewardedAdDisplayedEvent(const std::string&, const AdInfo&) {
    Info("Rewarded ad displayed");
}

void MaxAdsProvider::OnRewardedAdClickedEvent(const std::string&, const AdInfo&) {
    Info("Rewarded ad clicked");
}

void MaxAdsProvider::OnRewardedAdHiddenEvent(const std::string&, const AdInfo&) {
    Info("Rewarded ad dismissed");
    LoadRewardedAD();
}

void MaxAdsProvider::OnRewardedAdReceivedRewardEvent(const std::string&, const sdk::mediationads::Reward&,
                                                     const AdInfo&) {
    Info("Rewarded ad received reward");
    // Completion hangs on the reward event, not on the dismissal, so the caller's on-complete
    // callback stands for a reward actually granted. The dismissal handler only reloads.
    StartCoroutine(ChangeAppOpenStatusToShow(_onCompleteRewardedAdCallBack));
}

void MaxAdsProvider::OnRewardedAdRevenuePaidEvent(const std::string&, const AdInfo& adInfo) {
    Info("Rewarded ad revenue paid");
    TrackAdImpression(adInfo);
}

// --- app-open

void MaxAdsProvider::InitializeAppOpenAd() {
    if (!CheckAppOpenToShow()) return;
    using A = MaxSdkCallbacks::AppOpen;
    A::OnAdHiddenEvent.Add(this,
                           [this](const std::string& u, const AdInfo& i) { OnAppOpenHiddenEvent(u, i); });
    A::OnAdLoadedEvent.Add(this, [this](const std::string& u, const AdInfo& i) { OnAppOpenLoaded(u, i); });
    A::OnAdClickedEvent.Add(this, [](const std::string&, const AdInfo&) {});
    A::OnAdRevenuePaidEvent.Add(
        this, [this](const std::string& u, const AdInfo& i) { OnAppOpenRevenuePaidEvent(u, i); });
    LoadAppOpenAD();
}

void MaxAdsProvider::LoadAppOpenAD() {
    if (CheckAppOpenToShow()) MaxSdk::LoadAppOpenAd(Facade().appOpenAdUnitId);
}

void MaxAdsProvider::OnAppOpenLoaded(const std::string&, const AdInfo&) {
    AdsManager& ads = Facade();
    // Only a cold start shows the ad as soon as it loads, and only while the facade reports no
    // scene switch. Showing clears the flag, so loads that follow take the other branch, which
    // drops the scene listeners so that closing a later ad does not trigger them.
    if (_appOpenCheckForColdStart && !ads.isSceneSwitchedForAppOpen) {
        _appOpenCheckForColdStart = false;
        ShowAppOpenIfReady();
    } else {
        ads.OnLoadSceneOnAppOpenCloseOnStart.RemoveAllListeners();
    }
}

void MaxAdsProvider::ShowAppOpenIfReady() {
    if (!CheckAppOpenToShow()) return;
    AdsManager& ads = Facade();
    if (MaxSdk::IsAppOpenAdReady(ads.appOpenAdUnitId)) {
        // The gate is shut before the ad is shown, so a focus event while it is up does not make
        // OnApplicationFocus show another.
        ads.isReadyToShowAppOpen = false;
        MaxSdk::ShowAppOpenAd(ads.appOpenAdUnitId);
        // Records that the banners were hidden for this ad, so the status routine knows to bring
        // them back. They are hidden through the facade, not through this adapter's own
        // HideBanner.
        _bannerIsHiddenForAppOpen = true;
        ads.HideBanner();
    } else {
        // Nothing to show yet, so a load is requested for a later attempt; the gate and the
        // banners are left as they were.
        MaxSdk::LoadAppOpenAd(ads.appOpenAdUnitId);
    }
}

void MaxAdsProvider::OnApplicationFocus(bool hasFocus) {
    // Facade() dereferences the singleton, so its existence is tested before anything below reads
    // a setting.
    if (!hasFocus || !AdsManager::Instance) return;
    // Regaining focus shows an app-open ad only while the gate is open. Full-screen shows through
    // this adapter shut it, and the status routine opens it again a second after their closing
    // event.
    if (CheckAppOpenToShow() && Facade().isReadyToShowAppOpen) ShowAppOpenIfReady();
}

void MaxAdsProvider::OnAppOpenHiddenEvent(const std::string&, const AdInfo&) {
    engine::Log::Info("OnDismiss App Open Ad...");
    AdsManager& ads = Facade();
    // Listeners are invoked first and removed afterwards, so the scene load that waited for the ad
    // to close runs once and not again after the next app-open ad.
    if (ads.OnLoadSceneOnAppOpenCloseOnStart.ListenerCount() > 0)
        ads.OnLoadSceneOnAppOpenCloseOnStart.Invoke();
    ads.OnLoadSceneOnAppOpenCloseOnStart.RemoveAllListeners();
    // There is no caller to notify, so the action is null; the routine is started only to open the
    // gate and bring the banners back.
    StartCoroutine(ChangeAppOpenStatusToShow(nullptr));
    MaxSdk::LoadAppOpenAd(ads.appOpenAdUnitId);
}

void MaxAdsProvider::OnAppOpenRevenuePaidEvent(const std::string&, const AdInfo& adInfo) {
    LogRevenueData("AppOpen", adInfo);
    TrackAdImpression(adInfo);
}

// --- shared

bool MaxAdsProvider::HandOver(FullScreenSlots slots, const std::string& adUnitId,
                              bool (*isReady)(const std::string&), void (*show)(const std::string&),
                              const char* notReadyLine, AdCallback onComplete, AdCallback onSkipped,
                              AdCallback onFailed) {
    // Cleared before the readiness test, so a refused request also discards the callbacks of an
    // earlier one; otherwise a later load failure could still call them. The struct is passed by
    // value, but its members are references, so these writes reach the adapter's fields.
    slots.complete = nullptr;
    slots.skipped = nullptr;
    slots.failed = nullptr;
    if (!isReady(adUnitId)) {
        Info(notReadyLine);
        return false;
    }
    // Callbacks are stored and the gate is shut before the ad is shown, so an event raised during
    // the show call already finds both in place.
    slots.complete = std::move(onComplete);
    slots.skipped = std::move(onSkipped);
    slots.failed = std::move(onFailed);
    Facade().isReadyToShowAppOpen = false;
    show(adUnitId);
    return true;
}

void MaxAdsProvider::RetryAfterLoadFailure(int32_t& attempt, const char* line, const char* loadOperation,
                                           const AdCallback& onFailed, const ErrorInfo& errorInfo) {
    // Counting comes first because the wait is derived from the new value: on the third failure in
    // a row the counter goes from 2 to 3 and the retry waits 2^3 = 8 seconds.
    ++attempt;
    double wait = RetryDelaySeconds(attempt);
    Info(line + sdk::mediationads::ToString(errorInfo.Code));
    // A load asked for outside the chain (a reload after a dismissal, a call
    // through the contract) can fail while a retry waits: it takes that
    // retry's place, so one chain keeps retrying, not two.
    CancelInvoke(loadOperation);
    Invoke(loadOperation, wait);
    // Does not wait for the retry: the caller hears of the failure about a second later, while the
    // retry may be up to 64 seconds away.
    StartCoroutine(ChangeAppOpenStatusToShow(onFailed));
}

// The action must be taken by value. The routine is suspended across the wait and a reference to a
// stored callback could change or vanish before it resumes.
engine::Routine MaxAdsProvider::ChangeAppOpenStatusToShow(AdCallback action) {
    // Real time keeps the delay at one second even when game time is slowed or stopped.
    co_await engine::WaitForSecondsRealtime{1.0f};
    // The facade may have been destroyed during the wait; the callback is then dropped along with
    // the rest.
    if (!AdsManager::Instance) co_return;
    if (action) action("");
    AdsManager& ads = Facade();
    ads.isReadyToShowAppOpen = true;
    // Banners return only if an app-open ad hid them, so one hidden by a direct HideBanner call
    // stays hidden. Clearing the flag keeps later runs of the routine from showing them again.
    if (_bannerIsHiddenForAppOpen) {
        ads.ShowBanner();
        _bannerIsHiddenForAppOpen = false;
    }
}

void MaxAdsProvider::LogRevenueData(const char* format, const AdInfo& adInfo) {
    // The country comes from the SDK's configuration, the rest from the event. The revenue is
    // written in its shortest exact form, so a tiny amount such as 0.0012 is not rounded away.
    Info(std::string(format) + " Data : Revenue: " + DecimalText(adInfo.Revenue) + " CountryCode: " +
         MaxSdk::GetSdkConfiguration().CountryCode + " Network Name: " + adInfo.NetworkName +
         " adUnitIdentifier: " + adInfo.AdUnitIdentifier + " Placement:" + adInfo.Placement);
}

void MaxAdsProvider::TrackAdImpression(const AdInfo& adInfo) {
    using sdk::analytics::Parameter;
    // The platform and currency are constants, while the source names the network that the event
    // reports. The revenue goes in as a number, not as the text used in the log line.
    sdk::analytics::Analytics::LogEvent(
        "ad_impression",
        std::vector<Parameter>{
            Parameter("ad_platform", "AppLovin"), Parameter("ad_source", adInfo.NetworkName),
            Parameter("ad_unit_name", adInfo.AdUnitIdentifier), Parameter("ad_format", adInfo.AdFormat),
            Parameter("value", adInfo.Revenue), Parameter("currency", "USD")});
}
