// The house-ad engine's adapter for the ads facade. It belongs to no
// network: it forwards to CrossPromotionManager::Instance, which must be
// live for every operation that forwards. It sits on the facade's object;
// only when the house ads are configured to fill does it join the facade's
// list, last, so a house ad fills only when no network adapter answers first.
//
// A house interstitial shown through it covers the game as a network's
// full-screen ad does: the world is suspended (its own widgets still take
// the pointer) until the interstitial is clicked or closed, and the caller's
// on-complete callback runs on the first frame after it.
#pragma once

#include "adsmanager/Runtime/IAdsProvider.h"
#include "engine/core/Component.h"
#include "engine/data/TypeRegistry.h"

class CrossPromotionAdsProvider : public engine::Component, public IAdsProvider {
  public:
    static void Describe(engine::TypeInfo<CrossPromotionAdsProvider>&) {}

    void Initialize() override;
    // The callbacks are ignored: the house banner has none.
    bool ShowBannerAd(AdCallback onCompleteCallBack, AdCallback onSkippedCallBack,
                      AdCallback onFailedCallBack) override;
    bool ShowInterstitialAd(AdCallback onCompleteCallBack, AdCallback onSkippedCallBack,
                            AdCallback onFailedCallBack) override;
    // Throws NotImplementedError: there is no house static interstitial.
    bool ShowStaticInterstitialAd(AdCallback onCompleteCallBack, AdCallback onSkippedCallBack,
                                  AdCallback onFailedCallBack) override;
    // Always false; the callbacks are neither kept nor called.
    bool ShowRewardedAd(AdCallback onCompleteCallBack, AdCallback onSkippedCallBack,
                        AdCallback onFailedCallBack) override;
    void LoadBannerAD() override;
    void LoadInterstitialAD() override {}
    void LoadRewardedAD() override {}
    void LoadAppOpenAD() override {}
    bool CheckRewardIsAvailable() override { return false; }
    // Ready and holding at least one picture.
    bool CheckInterstitialIsAvailable() override;
    // Throws NotImplementedError.
    bool CheckStaticInterstitialIsAvailable() override;
    // Ready and holding at least one picture.
    bool CheckBannerIsAvailable() override;
    void HideBanner() override;
    void ShowHideBanner() override;
    void DestroyBanner() override;
};
