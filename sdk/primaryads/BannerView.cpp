/*
 * Puts the primary network's banner interface over a simulated banner. Each constructor turns its
 * size and position into a rectangle, creates the simulated ad and then has Wire connect that ad's
 * events to the view's own signals. Loading, showing, hiding and destroying are handed straight to
 * the ad, and results come back through those signals.
 */
#include "sdk/primaryads/BannerView.h"

#include "sdk/adsim/BannerAd.h"
#include "sdk/primaryads/MobileAds.h"

namespace sdk::primaryads {

namespace {

adsim::BannerAd::Anchor AnchorOf(AdPosition p) {
    using A = adsim::BannerAd::Anchor;
    switch (p) {
        case AdPosition::Top:
            return A::Top;
        case AdPosition::Bottom:
            return A::Bottom;
        case AdPosition::TopLeft:
            return A::TopLeft;
        case AdPosition::TopRight:
            return A::TopRight;
        case AdPosition::BottomLeft:
            return A::BottomLeft;
        case AdPosition::BottomRight:
            return A::BottomRight;
        case AdPosition::Center:
            return A::Center;
    }
    // Reached only by a value outside the enum, such as a cast integer, which then counts as the
    // bottom edge.
    return A::Bottom;
}

// Only an exact 300 x 250 is a medium rectangle; 320 x 50 and every other size is a "Banner",
// adaptive or not.
const char* FormatOf(AdSize size) {
    return size.width == 300 && size.height == 250 ? "MediumRectangle" : "Banner";
}

}  // namespace

BannerView::BannerView(const std::string& adUnitId, AdSize size, AdPosition position) {
    adsim::BannerAd::Size s{size.width, size.height};
    _ad = std::make_shared<adsim::BannerAd>(MobileAds::Network(), adUnitId, FormatOf(size), s,
                                            adsim::BannerAd::Place(s, AnchorOf(position)));
    // Must follow the creation of _ad, whose event slots it fills.
    Wire();
}

BannerView::BannerView(const std::string& adUnitId, AdSize size, int x, int y) {
    adsim::BannerAd::Size s{size.width, size.height};
    _ad = std::make_shared<adsim::BannerAd>(MobileAds::Network(), adUnitId, FormatOf(size), s,
                                            adsim::BannerAd::PlaceAt(s, x, y));
    Wire();
}

BannerView::~BannerView() {
    // The ad is shared through ad(), so another holder may keep it alive after the view; it is
    // therefore ended explicitly.
    if (_ad) _ad->Destroy();
}

void BannerView::Wire() {
    // An event raised before the view was destroyed or deleted is dropped
    // when it arrives.
    auto& e = _ad->events;
    // Held weakly, because a strong copy in the handlers would keep the token from ever expiring.
    // The token is tested first, since _ad may be read through this only while the view exists.
    std::weak_ptr<int> alive = _alive;
    auto live = [this, alive] { return !alive.expired() && !_ad->destroyed(); };
    e.loaded = [this, live] {
        if (live()) OnBannerAdLoaded();
    };
    e.failed = [this, live](const adsim::AdError& err) {
        if (live()) OnBannerAdLoadFailed(err);
    };
    e.paid = [this, live](int64_t micros, const std::string& currency) {
        // Micros are millionths: 2500 with "USD" means 0.0025 dollars.
        if (live()) OnAdPaid(AdValue{micros, currency});
    };
    e.impression = [this, live] {
        if (live()) OnAdImpressionRecorded();
    };
    e.clicked = [this, live] {
        if (live()) OnAdClicked();
    };
    e.opened = [this, live] {
        if (live()) OnAdFullScreenContentOpened();
    };
    e.closed = [this, live] {
        if (live()) OnAdFullScreenContentClosed();
    };
}

// The request's keywords and extras have no effect on the load.
void BannerView::LoadAd(const AdRequest&) {
    _ad->Load();
}

void BannerView::Show() {
    _ad->Show();
}

void BannerView::Hide() {
    _ad->Hide();
}

void BannerView::Destroy() {
    _ad->Destroy();
}

std::shared_ptr<ResponseInfo> BannerView::GetResponseInfo() const {
    if (!_ad->loaded()) return nullptr;
    return std::make_shared<ResponseInfo>(_ad->responseInfo());
}

}  // namespace sdk::primaryads
