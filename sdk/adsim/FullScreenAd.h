// A loaded full-screen ad of a simulated network (interstitial, rewarded or
// app-open) and its card on the overlay.
//
// Invariants:
// - Shown at most once: a second Show, or a Show after Destroy or expiry,
//   raises failed-to-open and nothing else.
// - Events, in order: opened, impression, paid, (clicked), reward at most
//   once and before closed, closed exactly once. All go through the
//   network's relay.
// - A card on screen stays until the player closes it, even when its owner
//   destroys or drops the ad meanwhile (the world holds a card on screen);
//   Destroy then takes effect at the close.
// - While the card is up the game has no focus and is paused, as on a phone
//   when an ad activity covers it, and its world is suspended: the game's
//   frame loop stands still while the card counts down and takes input on
//   the SDK's own clock. Closing ends the suspension and gives focus back
//   before the closed event is raised; the events raised while the card was
//   up (opened, impression, paid, reward) and the closed one reach the game,
//   in that order, on the first frame after the card.
// - A rewarded card counts down rewardSeconds of real time, then grants the
//   reward and shows its close control; closing before that grants nothing.
// The log says "Ads stand-in <network>: <Format> card up" and "... card
// closed", so a run's log (and a script driving a window) can follow the cards.
// Controls on the card: "close", "click"; a rewarded card shows "countdown"
// (disabled) and "skip" (closes without the reward) until the reward is granted.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/World.h"
#include "sdk/adsim/AdError.h"
#include "sdk/adsim/RealTimer.h"
#include "sdk/adsim/SimNetwork.h"

namespace engine {
class OverlayView;
}

namespace sdk::adsim {

class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
  public:
    enum class Format { Interstitial, Rewarded, AppOpen };
    enum class State { Ready, Showing, Used, Destroyed };

    struct Events {
        std::function<void()> opened, impression, clicked, closed, reward;
        std::function<void(const AdError&)> failedToOpen;
        std::function<void(int64_t amountMicros, const std::string& currency)> paid;
    };

    FullScreenAd(std::shared_ptr<SimNetwork> network, Format format, const LoadResult& loaded);
    ~FullScreenAd();

    // "Interstitial", "Rewarded", "AppOpen".
    static const char* FormatName(Format format);
    // The screenshot name of the card: "Ad_Interstitial", "Ad_Rewarded", "Ad_AppOpen".
    std::string viewName() const;

    Events events;
    bool CanShow() const;
    void Show();
    void Destroy();
    State state() const { return _state; }
    bool rewardGranted() const { return _rewarded; }
    const std::string& unit() const { return _loaded.unit; }
    const std::string& responseInfo() const { return _loaded.responseInfo; }
    bool nonPersonalised() const { return _loaded.nonPersonalised; }
    Format format() const { return _format; }
    const std::shared_ptr<SimNetwork>& network() const { return _network; }
    // The card while it is on screen.
    std::shared_ptr<engine::OverlayView> view() const { return _view; }

  private:
    void BuildCard();
    void Tick();
    void Close();
    void Raise(const std::function<void()>& handler);

    std::shared_ptr<SimNetwork> _network;
    Format _format;
    LoadResult _loaded;
    double _loadedAt = 0;
    State _state = State::Ready;
    bool _rewarded = false;
    bool _destroyAtClose = false;
    int _secondsLeft = 0;
    std::shared_ptr<engine::OverlayView> _view;
    TimerHandle _tick;
    engine::World::Suspension _suspension;
};

}  // namespace sdk::adsim
