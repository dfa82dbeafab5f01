// A banner strip or a 300 x 250 box of a simulated network on the overlay.
//
// Invariants: the view is on screen when it holds a loaded ad and is shown.
// It starts shown when created with `shownAtStart` (the primary network's
// banners: a finished load displays them without a further call); Show and
// Hide set that wish at any time, before or after a load. Every load that fills is a new ad: the first
// time it is on screen it raises impression and paid. A press on the view is
// a click. Events go through the network's relay; a destroyed banner raises
// nothing and its pending load is dropped.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/render/RenderList.h"
#include "sdk/adsim/AdError.h"
#include "sdk/adsim/RealTimer.h"
#include "sdk/adsim/SimNetwork.h"

namespace engine {
class OverlayView;
}

namespace sdk::adsim {

class BannerAd : public std::enable_shared_from_this<BannerAd> {
  public:
    enum class Anchor {
        Top,  // centred on the edge
        Bottom,
        TopLeft,
        TopRight,
        CenterLeft,
        Center,
        CenterRight,
        BottomLeft,
        BottomRight
    };
    struct Size {
        int width = 320;
        int height = 50;
    };

    struct Events {
        std::function<void()> loaded, impression, clicked, opened, closed;
        std::function<void(const AdError&)> failed;
        std::function<void(int64_t amountMicros, const std::string& currency)> paid;
    };

    // Screen rectangle (origin bottom-left) of a view of `size` at an anchor,
    // or with its top-left corner `x`, `y` pixels from the screen's top-left.
    static engine::Rect Place(Size size, Anchor anchor);
    static engine::Rect PlaceAt(Size size, int x, int y);

    // `format` names the view: "Banner" gives "Ad_Banner"; 300 x 250 is a box.
    BannerAd(std::shared_ptr<SimNetwork> network, std::string unit, std::string format, Size size,
             engine::Rect rect, bool shownAtStart = true);
    ~BannerAd();

    Events events;

    void Load();
    void Show();
    void Hide();
    void Destroy();
    void Move(engine::Rect rect);

    bool loaded() const { return _loaded; }
    bool visible() const;
    bool destroyed() const { return _destroyed; }
    const std::string& unit() const { return _unit; }
    const std::string& responseInfo() const { return _responseInfo; }
    // The ad on show was requested without personalisation.
    bool nonPersonalised() const { return _nonPersonalised; }
    Size size() const { return _size; }
    std::shared_ptr<engine::OverlayView> view() const { return _view; }

  private:
    void OnLoaded(const LoadResult& r);
    void Refresh();
    void Raise(const std::function<void()>& handler);

    std::shared_ptr<SimNetwork> _network;
    std::string _unit;
    std::string _format;
    Size _size;
    std::shared_ptr<engine::OverlayView> _view;
    TimerHandle _load;
    bool _loaded = false;
    bool _shown = true;
    bool _impressionDue = false;
    bool _destroyed = false;
    std::string _responseInfo;
    bool _nonPersonalised = false;
    int64_t _revenueMicros = 0;
    std::string _currency;
};

}  // namespace sdk::adsim
