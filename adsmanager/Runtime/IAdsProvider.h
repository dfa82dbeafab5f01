// The contract of every ad network adapter. The facade routes requests over
// its adapters in list order; each network adapter answers only for the
// formats whose network-type field on the facade names its own network, so
// at most one adapter acts per format.
//
// Callbacks: on complete, on skipped, on failed, each receiving a text that
// only describes the event. A null callback is not called. The adapter that
// accepts a show request keeps its callbacks; each fires at most once per
// shown ad, and none fires when nobody can serve the request.
#pragma once

#include <functional>
#include <string>

class IAdsProvider {
  public:
    using AdCallback = std::function<void(const std::string&)>;

    virtual ~IAdsProvider() = default;

    // Starts the adapter's network SDK; called once per adapter.
    virtual void Initialize() = 0;
    // True when the banner was shown.
    virtual bool ShowBannerAd(AdCallback onCompleteCallBack = nullptr, AdCallback onSkippedCallBack = nullptr,
                              AdCallback onFailedCallBack = nullptr) = 0;
    // True when the ad was handed to the network for display.
    virtual bool ShowInterstitialAd(AdCallback onCompleteCallBack = nullptr,
                                    AdCallback onSkippedCallBack = nullptr,
                                    AdCallback onFailedCallBack = nullptr) = 0;
    virtual bool ShowStaticInterstitialAd(AdCallback onCompleteCallBack = nullptr,
                                          AdCallback onSkippedCallBack = nullptr,
                                          AdCallback onFailedCallBack = nullptr) = 0;
    virtual bool ShowRewardedAd(AdCallback onCompleteCallBack = nullptr,
                                AdCallback onSkippedCallBack = nullptr,
                                AdCallback onFailedCallBack = nullptr) = 0;
    virtual void LoadBannerAD() = 0;
    virtual void LoadInterstitialAD() = 0;
    virtual void LoadRewardedAD() = 0;
    virtual void LoadAppOpenAD() = 0;
    virtual bool CheckRewardIsAvailable() = 0;
    virtual bool CheckInterstitialIsAvailable() = 0;
    virtual bool CheckStaticInterstitialIsAvailable() = 0;
    // This adapter holds a loaded banner.
    virtual bool CheckBannerIsAvailable() = 0;
    // Hides the banner and keeps it.
    virtual void HideBanner() = 0;
    // Shows again a banner that exists (after a hide).
    virtual void ShowHideBanner() = 0;
    virtual void DestroyBanner() = 0;
};
