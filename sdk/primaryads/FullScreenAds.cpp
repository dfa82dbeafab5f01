/*
 * Wraps the simulated full-screen ads for the three public kinds. Each static Load goes through
 * LoadAs, which asks the current world's network for a unit, builds the wrapper when the answer
 * comes and hands it to the completion through the network's relay. Attach then connects the
 * simulated ad's callbacks to the wrapper's signals, and Show passes the call on. A wrapper
 * without a simulated ad refuses to show and ignores Show and Destroy.
 */
#include "sdk/primaryads/FullScreenAds.h"

#include "sdk/adsim/SimNetwork.h"
#include "sdk/primaryads/MobileAds.h"

namespace sdk::primaryads {

FullScreenContentAd::~FullScreenContentAd() = default;

bool FullScreenContentAd::CanShowAd() const {
    return _ad && _ad->CanShow();
}

void FullScreenContentAd::Destroy() {
    if (_ad) _ad->Destroy();
}

// Null both before an ad is attached and when the network gave no response text, so callers must
// test the result.
std::shared_ptr<ResponseInfo> FullScreenContentAd::GetResponseInfo() const {
    if (!_ad || _ad->responseInfo().empty()) return nullptr;
    return std::make_shared<ResponseInfo>(_ad->responseInfo());
}

// Needs a non-null ad, because its events are written at once. The callbacks hold a raw this: this
// object owns the ad and the ad owns the callbacks, so a strong reference back would be a cycle
// that is never freed. The weak _alive token expires with the wrapper and tells them when this may
// no longer be used.
void FullScreenContentAd::Attach(std::shared_ptr<adsim::FullScreenAd> ad) {
    _ad = std::move(ad);
    // Events on their way when this wrapper is deleted are dropped.
    std::weak_ptr<int> alive = _alive;
    auto& e = _ad->events;
    e.paid = [this, alive](int64_t micros, const std::string& currency) {
        if (!alive.expired()) OnAdPaid(AdValue{micros, currency});
    };
    e.impression = [this, alive] {
        if (!alive.expired()) OnAdImpressionRecorded();
    };
    e.clicked = [this, alive] {
        if (!alive.expired()) OnAdClicked();
    };
    e.opened = [this, alive] {
        if (!alive.expired()) OnAdFullScreenContentOpened();
    };
    e.closed = [this, alive] {
        if (!alive.expired()) OnAdFullScreenContentClosed();
    };
    e.failedToOpen = [this, alive](const adsim::AdError& err) {
        if (!alive.expired()) OnAdFullScreenContentFailed(err);
    };
}

template <class T>
void FullScreenContentAd::LoadAs(
    adsim::FullScreenAd::Format format, const std::string& adUnitId,
    std::function<void(std::shared_ptr<T>, std::shared_ptr<LoadAdError>)> completion) {
    auto net = MobileAds::Network();
    // Weakly: the network keeps a waiting load's callback, and a strong
    // reference back would keep both alive past the world.
    std::weak_ptr<adsim::SimNetwork> weakNet = net;
    net->RequestLoad(adUnitId,
                     [weakNet, format, completion = std::move(completion)](const adsim::LoadResult& r) {
                         // With the world's network gone there is no relay to answer through, so
                         // the completion is not called.
                         auto net = weakNet.lock();
                         if (!net) return;
                         std::shared_ptr<T> ad;
                         std::shared_ptr<LoadAdError> error;
                         if (r.error) {
                             error = std::make_shared<LoadAdError>(*r.error);
                         } else {
                             ad = std::shared_ptr<T>(new T());
                             ad->Attach(std::make_shared<adsim::FullScreenAd>(net, format, r));
                         }
                         // The answer goes through the relay, so the thread setting of MobileAds
                         // applies to load completions too.
                         net->relay().Raise([completion, ad, error] {
                             if (completion) completion(ad, error);
                         });
                     })
        .Detach();
}

// The request's contents are not used; the unit id and the format decide what is loaded.
void InterstitialAd::Load(const std::string& adUnitId, const AdRequest&, LoadCompletion completion) {
    LoadAs<InterstitialAd>(adsim::FullScreenAd::Format::Interstitial, adUnitId, std::move(completion));
}

void InterstitialAd::Show() {
    if (_ad) _ad->Show();
}

void RewardedAd::Load(const std::string& adUnitId, const AdRequest&, LoadCompletion completion) {
    LoadAs<RewardedAd>(adsim::FullScreenAd::Format::Rewarded, adUnitId, std::move(completion));
}

// The handler is stored just when the ad can show, so a Show call that comes too late does not
// replace the handler of the showing before it.
void RewardedAd::Show(const std::function<void(const Reward&)>& userRewardEarned) {
    if (!_ad) return;
    // The reward reaches the player even if this ad object is dropped while
    // its card is up.
    if (_ad->CanShow())
        _ad->events.reward = [userRewardEarned] {
            if (userRewardEarned) userRewardEarned(Reward{});
        };
    _ad->Show();
}

void AppOpenAd::Load(const std::string& adUnitId, const AdRequest&, LoadCompletion completion) {
    LoadAs<AppOpenAd>(adsim::FullScreenAd::Format::AppOpen, adUnitId, std::move(completion));
}

void AppOpenAd::Show() {
    if (_ad) _ad->Show();
}

}  // namespace sdk::primaryads
