// A banner view of the primary network stand-in: a strip at a screen edge, a
// 300 x 250 box at a position, or either at x, y (pixels from the top-left).
// A view that finishes loading is displayed without a further call; Hide and
// Show switch it off and on; Destroy ends it for good.
#pragma once

#include <memory>
#include <string>

#include "sdk/adsim/Signal.h"
#include "sdk/primaryads/AdTypes.h"

namespace sdk::adsim {
class BannerAd;
}

namespace sdk::primaryads {

class BannerView {
  public:
    BannerView(const std::string& adUnitId, AdSize size, AdPosition position);
    BannerView(const std::string& adUnitId, AdSize size, int x, int y);
    ~BannerView();
    BannerView(const BannerView&) = delete;
    BannerView& operator=(const BannerView&) = delete;

    void LoadAd(const AdRequest& request);
    void Show();
    void Hide();
    void Destroy();
    // Of the last load that filled; null before that.
    std::shared_ptr<ResponseInfo> GetResponseInfo() const;

    adsim::Signal<> OnBannerAdLoaded;
    adsim::Signal<const LoadAdError&> OnBannerAdLoadFailed;
    adsim::Signal<const AdValue&> OnAdPaid;
    adsim::Signal<> OnAdImpressionRecorded;
    adsim::Signal<> OnAdClicked;
    adsim::Signal<> OnAdFullScreenContentOpened;
    adsim::Signal<> OnAdFullScreenContentClosed;

    // For tests and the autoplay bot: the simulated view behind it.
    const std::shared_ptr<adsim::BannerAd>& ad() const { return _ad; }

  private:
    void Wire();

    std::shared_ptr<adsim::BannerAd> _ad;
    // Events already on their way find the view gone through this.
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

}  // namespace sdk::primaryads
