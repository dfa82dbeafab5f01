// The ad adapter the tests of every folder share. It records each call; a
// show is accepted while its format is ready and keeps the caller's three
// callbacks, so the test decides the outcome. Bound to a network, it follows
// the rule of a network adapter: it acts only on the formats whose field on
// the facade names that network, records the other calls as "(ignored)",
// and an ad it shows is used up until the test makes its format ready again.
#pragma once

#include <algorithm>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "adsmanager/Runtime/AdsManager.h"
#include "adsmanager/Runtime/IAdsProvider.h"

namespace adstest {

class FakeAdsProvider : public IAdsProvider {
  public:
    struct Callbacks {
        AdCallback complete, skipped, failed;
    };

    // Serves every format.
    FakeAdsProvider() = default;
    // Serves the formats of `network` only; the static interstitial only with servesStatic.
    explicit FakeAdsProvider(AdsManager::NetworkType network, bool servesStatic = true)
        : spendOnShow(true), _network(network), _servesStatic(servesStatic) {}

    bool bannerLoaded = false;
    bool interstitialReady = false;
    bool staticReady = false;
    bool rewardedReady = false;
    // A shown ad is used up: its format is not ready until the test says so.
    bool spendOnShow = false;
    // Fired on the complete callback as soon as an ad (or the banner) is shown.
    std::optional<std::string> completeOnShow;
    bool throwOnShowBanner = false;
    // Runs when a full-screen show is accepted, with the call's name.
    std::function<void(const std::string&)> onShow;

    std::vector<std::string> calls;
    // The callbacks of the last accepted show of each full-screen kind.
    Callbacks interstitial, rewarded;

    int Count(const std::string& call) const {
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }

    void Initialize() override { calls.push_back("Initialize"); }
    bool ShowBannerAd(AdCallback c, AdCallback, AdCallback) override {
        Record("ShowBannerAd", Banner());
        if (throwOnShowBanner) throw std::runtime_error("banner view broke");
        if (Banner() && completeOnShow && c) c(*completeOnShow);
        return Banner();
    }
    bool ShowInterstitialAd(AdCallback c, AdCallback s, AdCallback f) override {
        return Show("ShowInterstitialAd", Interstitial(), interstitialReady, interstitial, {c, s, f});
    }
    bool ShowStaticInterstitialAd(AdCallback c, AdCallback s, AdCallback f) override {
        return Show("ShowStaticInterstitialAd", Interstitial() && _servesStatic, staticReady, interstitial,
                    {c, s, f});
    }
    bool ShowRewardedAd(AdCallback c, AdCallback s, AdCallback f) override {
        return Show("ShowRewardedAd", Rewarded(), rewardedReady, rewarded, {c, s, f});
    }
    void LoadBannerAD() override { Record("LoadBannerAD", Banner()); }
    void LoadInterstitialAD() override { Record("LoadInterstitialAD", Interstitial()); }
    void LoadRewardedAD() override { Record("LoadRewardedAD", Rewarded()); }
    void LoadAppOpenAD() override { Record("LoadAppOpenAD", AppOpen()); }
    bool CheckRewardIsAvailable() override {
        return Check("CheckRewardIsAvailable", Rewarded() && rewardedReady);
    }
    bool CheckInterstitialIsAvailable() override {
        return Check("CheckInterstitialIsAvailable", Interstitial() && interstitialReady);
    }
    bool CheckStaticInterstitialIsAvailable() override {
        return Check("CheckStaticInterstitialIsAvailable", Interstitial() && _servesStatic && staticReady);
    }
    bool CheckBannerIsAvailable() override {
        return Check("CheckBannerIsAvailable", Banner() && bannerLoaded);
    }
    void HideBanner() override { Record("HideBanner", Banner()); }
    void ShowHideBanner() override { Record("ShowHideBanner", Banner()); }
    void DestroyBanner() override { Record("DestroyBanner", Banner()); }

  private:
    bool Banner() const { return Mine(&AdsManager::bannerNetworkType); }
    bool Interstitial() const { return Mine(&AdsManager::interstitialNetworkType); }
    bool Rewarded() const { return Mine(&AdsManager::rewardedNetworkType); }
    bool AppOpen() const { return Mine(&AdsManager::appOpenNetworkType); }
    bool Mine(AdsManager::NetworkType AdsManager::*field) const {
        return !_network || (AdsManager::Instance && (*AdsManager::Instance).*field == *_network);
    }
    void Record(const std::string& call, bool acted) { calls.push_back(call + (acted ? "" : "(ignored)")); }
    bool Check(const std::string& call, bool answer) {
        calls.push_back(call);
        return answer;
    }
    bool Show(const std::string& call, bool eligible, bool& ready, Callbacks& kept, Callbacks given) {
        Record(call, eligible);
        if (!eligible || !ready) return false;
        if (spendOnShow) ready = false;
        kept = std::move(given);
        if (onShow) onShow(call);
        if (completeOnShow && kept.complete) kept.complete(*completeOnShow);
        return true;
    }

    std::optional<AdsManager::NetworkType> _network;
    bool _servesStatic = true;
};

}  // namespace adstest
