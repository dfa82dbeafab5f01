// The adapter between the ads facade and the primary ad network's SDK
// (sdk::primaryads). The facade adds it to its own object during start-up,
// calls Initialize once and then drives it through IAdsProvider and the
// registered operations LoadAdsPlacements, ShowRectBanner and HideRectBanner.
//
// Invariants:
// - Every setting (ad unit ids, placements, network per format, test switch)
//   is read from AdsManager::Instance when it is needed, never copied, so a
//   change at run time takes effect at the next operation.
// - A format acts only while the facade's network field of that format names
//   the primary network; the medium rectangle looks at no network field.
// - The app-open gate (AdsManager::isReadyToShowAppOpen) is cleared before any
//   full-screen ad of this adapter is shown and opened again by
//   EnableAppOpenCheck 1 second after an interstitial or app-open ad closes,
//   2 seconds after a reward; closing a card hands focus back while the gate
//   is still clear, so no app-open ad follows a full-screen ad at once.
// - Retries and re-arming are delayed calls by name on scaled game time; SDK
//   events arrive on the main thread (set before the SDK starts).
// - Each caller callback fires at most once.
// - At most one app-open load or retry is pending: a focus gain meanwhile
//   logs "App open ad is not ready yet." and starts nothing.
// - Each of the other full-screen formats has one retry chain: a load asked
//   for while one is on its way starts nothing, and a load that starts takes
//   the place of a scheduled retry, so a failure never adds a second chain.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "adsmanager/Runtime/IAdsProvider.h"
#include "engine/core/Component.h"
#include "engine/data/TypeRegistry.h"
#include "sdk/primaryads/AdTypes.h"

class AdsManager;

namespace sdk::primaryads {
class BannerView;
class InterstitialAd;
class RewardedAd;
class AppOpenAd;
struct FormError;
class InitializationStatus;
}  // namespace sdk::primaryads

class AdMobAdsProvider : public engine::Component, public IAdsProvider {
  public:
    // The network's published test ad unit identifiers.
    static constexpr const char* kTestBannerId = "ca-app-pub-3940256099942544/6300978111";
    static constexpr const char* kTestRectBannerId = "ca-app-pub-3940256099942544/9214589741";
    static constexpr const char* kTestInterstitialId = "ca-app-pub-3940256099942544/1033173712";
    static constexpr const char* kTestRewardedId = "ca-app-pub-3940256099942544/5224354917";
    static constexpr const char* kTestAppOpenId = "ca-app-pub-3940256099942544/9257395921";

    static void Describe(engine::TypeInfo<AdMobAdsProvider>& t);

    AdMobAdsProvider();
    ~AdMobAdsProvider() override;

    // --- IAdsProvider, in the contract's order
    void Initialize() override;
    bool ShowBannerAd(AdCallback onCompleteCallBack, AdCallback onSkippedCallBack,
                      AdCallback onFailedCallBack) override;
    bool ShowInterstitialAd(AdCallback onCompleteCallBack, AdCallback onSkippedCallBack,
                            AdCallback onFailedCallBack) override;
    bool ShowStaticInterstitialAd(AdCallback onCompleteCallBack, AdCallback onSkippedCallBack,
                                  AdCallback onFailedCallBack) override;
    bool ShowRewardedAd(AdCallback onCompleteCallBack, AdCallback onSkippedCallBack,
                        AdCallback onFailedCallBack) override;
    void LoadBannerAD() override;
    void LoadInterstitialAD() override;
    void LoadRewardedAD() override;
    void LoadAppOpenAD() override;
    bool CheckRewardIsAvailable() override;
    bool CheckInterstitialIsAvailable() override;
    bool CheckStaticInterstitialIsAvailable() override;
    bool CheckBannerIsAvailable() override;
    void HideBanner() override;
    void ShowHideBanner() override;
    void DestroyBanner() override;

    // --- called by the facade
    bool CheckADsInitialized() const { return _isInitialized; }
    // At the switch to the main scene: the banner, once initialised under AllPlacements.
    void LoadAdsPlacements();
    void ShowRectBanner();
    void HideRectBanner();

    void OnApplicationFocus(bool hasFocus) override;

    // Read-outs for tests and the autoplay bot.
    const std::shared_ptr<sdk::primaryads::BannerView>& bannerView() const { return _bannerView; }
    const std::shared_ptr<sdk::primaryads::BannerView>& rectBannerView() const { return _rectBannerView; }
    const std::shared_ptr<sdk::primaryads::InterstitialAd>& interstitialAd() const { return _interstitialAd; }
    int32_t appOpenTierIndex() const { return _appOpenTierIndex; }
    bool isBannerLoaded() const { return _isBannerLoaded; }
    bool rectBannerLoaded() const { return _rectBannerLoaded; }

  private:
    enum class Kind { Interstitial, StaticInterstitial, Rewarded, AppOpen };

    AdsManager& Ads() const;

    // --- start-up
    void OnConsentInfoUpdated(const std::shared_ptr<sdk::primaryads::FormError>& consentError);
    void InitializeAds();
    void OnInitializationComplete(const std::shared_ptr<sdk::primaryads::InitializationStatus>& status);
    sdk::primaryads::AdRequest CreateAdRequest() const { return {}; }

    // --- banner and medium rectangle
    bool CheckBannerToShow() const;
    void RegisterBannerEventHandlers();
    void LoadRectBanner();
    void RegisterRectBannerEventHandlers();

    // --- full-screen formats
    void LoadStaticInterstitialAD();
    // An app-open load is on its way or a retry of one is scheduled.
    bool AppOpenLoadPending() const;
    // True (with a line) while a load of `kind` is on its way: its answer
    // serves this request too, and a second load would start a second chain.
    bool FullScreenLoadOnItsWay(Kind kind) const;
    // Marks a load of `kind` as on its way and drops a scheduled retry of it,
    // whose place this load takes.
    void BeginFullScreenLoad(Kind kind);
    void ShowAppOpenAD();
    void EnableAppOpenCheck();
    bool CheckInterstitialToShow() const;
    bool CheckRewardToShow() const;
    bool CheckAppOpenToShow() const;
    void RegisterInterstitialEventHandlers(const std::shared_ptr<sdk::primaryads::InterstitialAd>& ad);
    void RegisterStaticInterstitialEventHandlers(const std::shared_ptr<sdk::primaryads::InterstitialAd>& ad);
    void LoadInterstitialOf(Kind kind);
    void RegisterInterstitialKindHandlers(sdk::primaryads::InterstitialAd& ad, const std::string& kind);
    void RegisterRewardedADEventHandlers(const std::shared_ptr<sdk::primaryads::RewardedAd>& ad);
    void RegisterAppOpenADEventHandlers(const std::shared_ptr<sdk::primaryads::AppOpenAd>& ad);
    // Load completions, told by format.
    template <class Ad>
    void OnFullScreenLoaded(Kind kind, std::shared_ptr<Ad> ad,
                            const std::shared_ptr<sdk::primaryads::LoadAdError>& error);
    void RetryFullScreenLoad(Kind kind, bool unexpected);
    // Clears the three interstitial callbacks, then calls the on-complete or the on-failed one.
    void FireInterstitialCallback(bool complete, const std::string& text);

    AdCallback _onCompleteInterstitialAdCallBack;
    AdCallback _onFailedInterstitialAdCallBack;
    AdCallback _onSkippedInterstitialAdCallBack;
    std::shared_ptr<sdk::primaryads::BannerView> _bannerView;
    std::shared_ptr<sdk::primaryads::BannerView> _rectBannerView;
    std::shared_ptr<sdk::primaryads::InterstitialAd> _interstitialAd;
    std::shared_ptr<sdk::primaryads::InterstitialAd> _staticInterstitialAd;
    std::shared_ptr<sdk::primaryads::RewardedAd> _rewardedAd;
    std::shared_ptr<sdk::primaryads::AppOpenAd> _appOpenAd;
    bool _showAppOpenOnFirstOpen = false;
    int32_t _appOpenTierIndex = 0;
    int32_t _interstitialTierIndex = 0;
    int32_t _staticInterstitialTierIndex = 0;
    int32_t _rewardTierIndex = 0;
    int32_t _interstitialRetryAttempt = 0;
    int32_t _staticInterstitialRetryAttempt = 0;
    int32_t _rewardedRetryAttempt = 0;
    int32_t _bannerRetryAttempt = 0;
    int32_t _appOpenRetryAttempt = 0;
    bool _isBannerLoaded = false;
    bool _rectBannerLoaded = false;
    bool _isInitialized = false;
    // A load of the format (indexed by Kind) is on its way to the SDK.
    bool _loadInFlight[4] = {};
};
