// The adapter between the ads facade and the mediation network's SDK. The
// facade adds it to its own object at start-up and calls Initialize; from the
// SDK-initialised event on, each format whose network field names Applovin
// at that moment gets its handlers and its first load. A format switched to
// Applovin later still loads and shows through here, but its events reach
// no handler of this run.
//
// Settings are read from AdsManager::Instance at the moment of use. The SDK
// keeps the ads (by ad unit identifier); this adapter holds no handles.
// Interstitial and rewarded load failures retry after 2^min(6, n) seconds of
// game time, one retry per format at a time (a newer failure replaces a
// waiting retry). Caller callbacks (interstitial: dismissed / load failed;
// rewarded: reward received / load failed) run with "" one second of real
// time after the event, through ChangeAppOpenStatusToShow, which also opens
// the facade's app-open gate again. The stored callbacks stay until the next
// show request of the same format. Every revenue event is recorded as
// "ad_impression" straight with the analytics client.
#pragma once

#include <cstdint>
#include <string>

#include "adsmanager/Runtime/IAdsProvider.h"
#include "engine/core/Component.h"
#include "engine/data/TypeRegistry.h"
#include "engine/time/Routine.h"
#include "sdk/mediationads/MaxSdk.h"

class MaxAdsProvider : public engine::Component, public IAdsProvider {
  public:
    static void Describe(engine::TypeInfo<MaxAdsProvider>& t);

    void Initialize() override;
    bool ShowBannerAd(AdCallback onCompleteCallBack, AdCallback onSkippedCallBack,
                      AdCallback onFailedCallBack) override;
    bool ShowInterstitialAd(AdCallback onCompleteCallBack, AdCallback onSkippedCallBack,
                            AdCallback onFailedCallBack) override;
    // Never served by this network.
    bool ShowStaticInterstitialAd(AdCallback onCompleteCallBack, AdCallback onSkippedCallBack,
                                  AdCallback onFailedCallBack) override;
    bool ShowRewardedAd(AdCallback onCompleteCallBack, AdCallback onSkippedCallBack,
                        AdCallback onFailedCallBack) override;
    // Creates the banner at the facade's placement, sets it up and shows it.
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

    void OnApplicationFocus(bool hasFocus) override;

    // Read-outs for tests.
    int32_t interstitialRetryAttempt() const { return _interstitialRetryAttempt; }
    int32_t rewardedRetryAttempt() const { return _rewardedRetryAttempt; }
    bool appOpenCheckForColdStart() const { return _appOpenCheckForColdStart; }
    bool bannerIsHiddenForAppOpen() const { return _bannerIsHiddenForAppOpen; }
    bool isBannerLoaded() const { return _isBannerLoaded; }

  private:
    using AdInfo = sdk::mediationads::AdInfo;
    using ErrorInfo = sdk::mediationads::ErrorInfo;

    void OnSdkInitialized(const sdk::mediationads::SdkConfiguration& configuration);
    void InitializeBannerAd();
    void InitializeInterstitialAd();
    void InitializeRewardedAd();
    void InitializeAppOpenAd();
    void InitializeMRecAds();
    void ShowAppOpenIfReady();
    // Waits one second of real time, then (while the facade exists) runs the
    // action with "", opens the app-open gate and brings hidden banners back.
    engine::Routine ChangeAppOpenStatusToShow(AdCallback action);
    bool CheckBannerToShow() const;
    bool CheckInterstitialToShow() const;
    bool CheckRewardToShow() const;
    bool CheckAppOpenToShow() const;

    // Banner
    void OnBannerAdLoadedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnBannerAdLoadFailedEvent(const std::string& adUnitId, const ErrorInfo& errorInfo);
    void OnBannerAdClickedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnBannerAdRevenuePaidEvent(const std::string& adUnitId, const AdInfo& adInfo);
    // Interstitial
    void OnInterstitialLoadedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnInterstitialLoadFailedEvent(const std::string& adUnitId, const ErrorInfo& errorInfo);
    void OnInterstitialDisplayFailedEvent(const std::string& adUnitId, const ErrorInfo& errorInfo,
                                          const AdInfo& adInfo);
    void OnInterstitialHiddenEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnInterstitialRevenuePaidEvent(const std::string& adUnitId, const AdInfo& adInfo);
    // Rewarded
    void OnRewardedAdLoadedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnRewardedAdLoadFailedEvent(const std::string& adUnitId, const ErrorInfo& errorInfo);
    void OnRewardedAdDisplayFailedEvent(const std::string& adUnitId, const ErrorInfo& errorInfo,
                                        const AdInfo& adInfo);
    void OnRewardedAdDisplayedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnRewardedAdClickedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnRewardedAdHiddenEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnRewardedAdReceivedRewardEvent(const std::string& adUnitId, const sdk::mediationads::Reward& reward,
                                         const AdInfo& adInfo);
    void OnRewardedAdRevenuePaidEvent(const std::string& adUnitId, const AdInfo& adInfo);
    // App-open
    void OnAppOpenHiddenEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnAppOpenLoaded(const std::string& adUnitId, const AdInfo& adInfo);
    void OnAppOpenRevenuePaidEvent(const std::string& adUnitId, const AdInfo& adInfo);
    // MREC
    void OnMRecAdRevenuePaidEvent(const std::string& adUnitId, const AdInfo& adInfo);

    // The three stored callbacks of one full-screen format.
    struct FullScreenSlots {
        AdCallback& complete;
        AdCallback& skipped;
        AdCallback& failed;
    };
    // Clears the slots; with an ad ready stores the callbacks, shuts the
    // app-open gate and hands the ad to the SDK (true); else logs the line.
    bool HandOver(FullScreenSlots slots, const std::string& adUnitId, bool (*isReady)(const std::string&),
                  void (*show)(const std::string&), const char* notReadyLine, AdCallback onComplete,
                  AdCallback onSkipped, AdCallback onFailed);
    // Counts the failure, logs it, schedules the retry after 2^min(6, n)
    // seconds and starts the status routine with the stored on-failed callback.
    void RetryAfterLoadFailure(int32_t& attempt, const char* line, const char* loadOperation,
                               const AdCallback& onFailed, const ErrorInfo& errorInfo);

    // The data line of a revenue event ("{format} Data : Revenue: ... Placement:...").
    static void LogRevenueData(const char* format, const AdInfo& adInfo);
    static void TrackAdImpression(const AdInfo& adInfo);

    AdCallback _onCompleteInterstitialAdCallBack;
    AdCallback _onFailedInterstitialAdCallBack;
    AdCallback _onSkippedInterstitialAdCallBack;
    AdCallback _onCompleteRewardedAdCallBack;
    AdCallback _onFailedRewardedAdCallBack;
    AdCallback _onSkippedRewardedAdCallBack;
    int32_t _interstitialRetryAttempt = 0;
    int32_t _rewardedRetryAttempt = 0;
    bool _appOpenCheckForColdStart = true;
    bool _bannerIsHiddenForAppOpen = false;
    bool _isBannerLoaded = false;
};
