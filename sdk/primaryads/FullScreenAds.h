// Interstitial, rewarded and app-open ads of the primary network stand-in.
// Load(unit, request, completion) answers later on the main thread with
// (ad, error), exactly one of them set. A loaded ad can be shown once; its
// card lies on the overlay and takes focus from the game until it closes.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "sdk/adsim/FullScreenAd.h"
#include "sdk/adsim/Signal.h"
#include "sdk/primaryads/AdTypes.h"

namespace sdk::primaryads {

// What the three kinds share: show-once state, response information, events.
class FullScreenContentAd {
  public:
    virtual ~FullScreenContentAd();
    FullScreenContentAd(const FullScreenContentAd&) = delete;
    FullScreenContentAd& operator=(const FullScreenContentAd&) = delete;

    bool CanShowAd() const;
    void Destroy();
    std::shared_ptr<ResponseInfo> GetResponseInfo() const;

    adsim::Signal<const AdValue&> OnAdPaid;
    adsim::Signal<> OnAdImpressionRecorded;
    adsim::Signal<> OnAdClicked;
    adsim::Signal<> OnAdFullScreenContentOpened;
    adsim::Signal<> OnAdFullScreenContentClosed;
    adsim::Signal<const AdError&> OnAdFullScreenContentFailed;

    // For tests and the autoplay bot: the simulated ad behind it.
    const std::shared_ptr<adsim::FullScreenAd>& ad() const { return _ad; }

  protected:
    FullScreenContentAd() = default;
    // Loads `format` and hands a fresh T (or the error) to the completion.
    template <class T>
    static void LoadAs(adsim::FullScreenAd::Format format, const std::string& adUnitId,
                       std::function<void(std::shared_ptr<T>, std::shared_ptr<LoadAdError>)> completion);
    void Attach(std::shared_ptr<adsim::FullScreenAd> ad);

    std::shared_ptr<adsim::FullScreenAd> _ad;
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

class InterstitialAd : public FullScreenContentAd {
  public:
    using LoadCompletion = std::function<void(std::shared_ptr<InterstitialAd>, std::shared_ptr<LoadAdError>)>;
    static void Load(const std::string& adUnitId, const AdRequest& request, LoadCompletion completion);
    void Show();
};

class RewardedAd : public FullScreenContentAd {
  public:
    using LoadCompletion = std::function<void(std::shared_ptr<RewardedAd>, std::shared_ptr<LoadAdError>)>;
    static void Load(const std::string& adUnitId, const AdRequest& request, LoadCompletion completion);
    // The handler runs once, when the player has earned the reward (before the close).
    void Show(const std::function<void(const Reward&)>& userRewardEarned);
};

class AppOpenAd : public FullScreenContentAd {
  public:
    using LoadCompletion = std::function<void(std::shared_ptr<AppOpenAd>, std::shared_ptr<LoadAdError>)>;
    static void Load(const std::string& adUnitId, const AdRequest& request, LoadCompletion completion);
    void Show();
};

}  // namespace sdk::primaryads
