/*
 * Shows a simulated network's banner on the overlay by combining three facts: whether it is
 * wanted, whether an ad has filled, and whether it was destroyed. A load reports to OnLoaded,
 * which stores the ad's data and marks an impression as due; Refresh then works out visibility and
 * raises the impression once the view is on screen. Show and Hide change only the wish and go
 * through the same Refresh. Move rebuilds the marking and the click area along with the rectangle.
 */
#include "sdk/adsim/BannerAd.h"

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/overlay/Overlay.h"
#include "sdk/adsim/AdCardStyle.h"

namespace sdk::adsim {

// Starts from the centre on both axes, then overrides only the axis the anchor fixes. On a 540 x
// 960 screen, 320 x 50 at TopRight gives x = 220 and y = 910; at Top, x stays at 110.
engine::Rect BannerAd::Place(Size size, Anchor anchor) {
    const float sw = engine::Screen::width, sh = engine::Screen::height;
    const float w = static_cast<float>(size.width), h = static_cast<float>(size.height);
    float x = (sw - w) / 2, y = (sh - h) / 2;
    switch (anchor) {
        case Anchor::Top:
        case Anchor::TopLeft:
        case Anchor::TopRight:
            y = sh - h;
            break;
        case Anchor::Bottom:
        case Anchor::BottomLeft:
        case Anchor::BottomRight:
            y = 0;
            break;
        default:
            break;
    }
    if (anchor == Anchor::TopLeft || anchor == Anchor::CenterLeft || anchor == Anchor::BottomLeft) x = 0;
    if (anchor == Anchor::TopRight || anchor == Anchor::CenterRight || anchor == Anchor::BottomRight)
        x = sw - w;
    return {x, y, w, h};
}

// Flips y, since the caller counts down from the top and the overlay up from the bottom: on a
// screen 960 high, y = 10 with height 50 gives a bottom edge of 900.
engine::Rect BannerAd::PlaceAt(Size size, int x, int y) {
    const float w = static_cast<float>(size.width), h = static_cast<float>(size.height);
    return {static_cast<float>(x), engine::Screen::height - static_cast<float>(y) - h, w, h};
}

BannerAd::BannerAd(std::shared_ptr<SimNetwork> network, std::string unit, std::string format, Size size,
                   engine::Rect rect, bool shownAtStart)
    : _network(std::move(network)),
      _unit(std::move(unit)),
      _format(std::move(format)),
      _size(size),
      _shown(shownAtStart) {
    const bool box = size.width == 300 && size.height == 250;
    _view = engine::Overlay::Of(_network->world())
                .Create(box ? engine::OverlayView::Kind::Box : engine::OverlayView::Kind::Banner,
                        "Ad_" + _format);
    // Hidden until a load fills, even when shownAtStart is true.
    _view->visible = false;
    Move(rect);
}

BannerAd::~BannerAd() = default;

void BannerAd::Move(engine::Rect rect) {
    engine::OverlayView& v = *_view;
    v.rect = rect;
    v.background = v.kind == engine::OverlayView::Kind::Box ? CardStyle::kBackground : CardStyle::kStrip;
    v.texts.clear();
    v.controls.clear();
    AddTestAdMarking(v, _network->name(), _format, _unit, _nonPersonalised);
    // The whole view is its click-through; drawn see-through so the marking shows.
    engine::OverlayControl click;
    click.id = "click";
    click.rect = rect;
    click.color = {0, 0, 0, 0};
    // The view owns this control, so a shared pointer to the view here would keep it alive through
    // itself. Move also runs in the constructor, where weak_from_this would still be empty.
    click.onPress = [this, alive = std::weak_ptr<engine::OverlayView>(_view)] {
        if (alive.expired() || _destroyed) return;
        engine::Log::Info("Ads stand-in " + _network->name() + ": test " + _format +
                          " clicked (no page opens)");
        Raise(events.clicked);
    };
    v.controls.push_back(std::move(click));
}

// The relay gets a copy of the handler, so replacing it in events later does not change an event
// already queued.
void BannerAd::Raise(const std::function<void()>& handler) {
    if (handler && !_destroyed) _network->relay().Raise(handler);
}

void BannerAd::Load() {
    if (_destroyed) return;
    // The request holds the banner weakly, so a load that ends after its owner let go does
    // nothing.
    auto weak = weak_from_this();
    _load = _network->RequestLoad(_unit, [weak](const LoadResult& r) {
        if (auto self = weak.lock()) self->OnLoaded(r);
    });
}

void BannerAd::OnLoaded(const LoadResult& r) {
    if (_destroyed) return;
    // A failed load leaves _loaded and the view alone, so an ad from an earlier load stays on
    // screen. The handler and the error are copied into the queued call, which then needs nothing
    // from the banner.
    if (r.error) {
        if (auto h = events.failed) _network->relay().Raise([h, e = *r.error] { h(e); });
        return;
    }
    _loaded = true;
    if (r.nonPersonalised != _nonPersonalised) {
        _nonPersonalised = r.nonPersonalised;
        Move(_view->rect);  // the marking says what this ad is
    }
    _responseInfo = r.responseInfo;
    _revenueMicros = r.revenueMicros;
    _currency = r.currency;
    // Set by each fill and cleared at the first Refresh that finds the view visible. An ad loaded
    // while hidden thus raises its impression at the next Show, and a further Hide and Show raises
    // no second one. The loaded event goes out before Refresh so that it precedes impression and
    // paid.
    _impressionDue = true;
    Raise(events.loaded);
    Refresh();
}

void BannerAd::Refresh() {
    _view->visible = _shown && _loaded && !_destroyed;
    if (!_view->visible || !_impressionDue) return;
    _impressionDue = false;
    Raise(events.impression);
    if (auto h = events.paid)
        _network->relay().Raise([h, amount = _revenueMicros, cur = _currency] { h(amount, cur); });
}

void BannerAd::Show() {
    _shown = true;
    Refresh();
}

void BannerAd::Hide() {
    _shown = false;
    Refresh();
}

bool BannerAd::visible() const {
    return !_destroyed && _view && _view->visible;
}

// Final, as nothing resets the flag: a later Load returns at once and a later Show leaves the view
// hidden.
void BannerAd::Destroy() {
    _destroyed = true;
    _load.Cancel();
    if (_view) _view->visible = false;
}

}  // namespace sdk::adsim
