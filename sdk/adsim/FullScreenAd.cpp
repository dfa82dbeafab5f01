/*
 * Runs a full-screen ad from Ready through Showing to Used or Destroyed. Show puts the card up,
 * suspends the world and raises the opening events; for a rewarded ad it also starts a chain of
 * one-second timers that ends in the reward. Close undoes the suspension and raises the closing
 * event. BuildCard derives the whole card from the format, the seconds left and the reward flag,
 * so it is called again after the reward flag changes.
 */
#include "sdk/adsim/FullScreenAd.h"

#include <algorithm>
#include <vector>

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/overlay/Overlay.h"
#include "sdk/adsim/AdCardStyle.h"

namespace sdk::adsim {

namespace {

// The cards on screen, held by their world so a card outlives its owner and
// goes with the world.
struct CardsOnScreen {
    std::vector<std::shared_ptr<FullScreenAd>> cards;
};

}  // namespace

FullScreenAd::FullScreenAd(std::shared_ptr<SimNetwork> network, Format format, const LoadResult& loaded)
    : _network(std::move(network)),
      _format(format),
      _loaded(loaded),
      _loadedAt(_network->world().clock().unscaledTime) {}

FullScreenAd::~FullScreenAd() = default;

const char* FullScreenAd::FormatName(Format format) {
    switch (format) {
        case Format::Interstitial:
            return "Interstitial";
        case Format::Rewarded:
            return "Rewarded";
        case Format::AppOpen:
            return "AppOpen";
    }
    return "Ad";
}

std::string FullScreenAd::viewName() const {
    return std::string("Ad_") + FormatName(_format);
}

// The age is compared strictly: an ad loaded at 100 s with a limit of 3600 s can be shown until
// just before 3700 s. Only Ready passes, so showing the ad ends its use for good.
bool FullScreenAd::CanShow() const {
    if (_state != State::Ready) return false;
    return _network->world().clock().unscaledTime - _loadedAt < _network->expireSeconds();
}

void FullScreenAd::Raise(const std::function<void()>& handler) {
    if (handler) _network->relay().Raise(handler);
}

void FullScreenAd::Show() {
    if (!CanShow()) {
        // A Ready ad can fail CanShow only by its age, hence the expiry message; Showing and Used
        // both report that it was already shown.
        AdError e{1,
                  _state == State::Destroyed ? "The ad has been destroyed."
                  : _state == State::Ready   ? "The ad has expired."
                                             : "The ad has already been shown.",
                  _network->name()};
        if (auto h = events.failedToOpen) _network->relay().Raise([h, e] { h(e); });
        return;
    }
    _state = State::Showing;
    // This reference keeps the ad alive while its card is up, even if the owner drops it.
    // shared_from_this needs the ad to be owned by a shared_ptr already.
    _network->world().Service<CardsOnScreen>().cards.push_back(shared_from_this());
    // Rounds up to whole seconds: 4.2 becomes 5.199 and then 5, while 5 stays 5 and 0 stays 0.
    // Must be set before BuildCard, which prints it in the countdown label.
    _secondsLeft = _format == Format::Rewarded ? static_cast<int>(_network->rewardSeconds() + 0.999) : 0;
    BuildCard();
    engine::Log::Info("Ads stand-in " + _network->name() + ": " + FormatName(_format) + " card up");
    engine::World& w = _network->world();
    _suspension = w.Suspend(viewName());
    w.SetApplicationFocus(false);
    w.SetApplicationPause(true);
    Raise(events.opened);
    Raise(events.impression);
    if (auto h = events.paid)
        _network->relay().Raise(
            [h, amount = _loaded.revenueMicros, cur = _loaded.currency] { h(amount, cur); });
    if (_format == Format::Rewarded) {
        // With no wait the reward comes at once. The card built above still had the skip control,
        // so it is built again to offer the close control.
        if (_secondsLeft <= 0) {
            _rewarded = true;
            Raise(events.reward);
            BuildCard();
        } else {
            // The timer holds the ad weakly, so a pending tick does not prolong its life.
            auto weak = weak_from_this();
            _tick = RealTimer::Of(w).After(w, 1.0, [weak] {
                if (auto self = weak.lock()) self->Tick();
            });
        }
    }
}

void FullScreenAd::Tick() {
    if (_state != State::Showing) return;
    // Each timer fires once, so every tick but the last arms the next. Starting from 3, the first
    // two ticks show 2 and 1 and the third grants the reward. Only the label changes in between,
    // so the card is not rebuilt.
    if (--_secondsLeft > 0) {
        if (_view)
            if (auto* c = _view->FindControl("countdown"))
                c->label = "Reward in " + std::to_string(_secondsLeft) + " s";
        engine::World& w = _network->world();
        auto weak = weak_from_this();
        _tick = RealTimer::Of(w).After(w, 1.0, [weak] {
            if (auto self = weak.lock()) self->Tick();
        });
        return;
    }
    // Set before BuildCard, which reads it to swap the skip control for the close control and add
    // the granted line.
    _rewarded = true;
    Raise(events.reward);
    BuildCard();
}

void FullScreenAd::Close() {
    if (_state != State::Showing) return;
    // Leaving Showing first makes a repeated Close or a late Tick return early. A Destroy asked
    // for while the card was up takes effect here.
    _state = _destroyAtClose ? State::Destroyed : State::Used;
    _tick.Cancel();
    _view.reset();
    engine::Log::Info("Ads stand-in " + _network->name() + ": " + FormatName(_format) + " card closed");
    engine::World& w = _network->world();
    // The suspension, pause and focus are undone before the closed event, because a relay without
    // main-thread delivery runs the handler right here and it should find the game running again.
    _suspension.Release();
    w.SetApplicationPause(false);
    w.SetApplicationFocus(true);
    Raise(events.closed);
    // May delete this: the last statement.
    std::erase_if(w.Service<CardsOnScreen>().cards, [this](const auto& c) { return c.get() == this; });
}

// On a card that is up this only records the wish for Close to carry out. Otherwise the state
// changes at once, and a later Show fails with the destroyed message.
void FullScreenAd::Destroy() {
    if (_state == State::Showing) {
        _destroyAtClose = true;
        return;
    }
    _state = State::Destroyed;
}

void FullScreenAd::BuildCard() {
    // The ad owns the view and the view owns its controls, so presses hold the ad weakly; a shared
    // pointer would close a cycle.
    auto weak = weak_from_this();
    if (!_view)
        _view =
            engine::Overlay::Of(_network->world()).Create(engine::OverlayView::Kind::FullScreen, viewName());
    engine::OverlayView& v = *_view;
    v.rect = {0, 0, static_cast<float>(engine::Screen::width), static_cast<float>(engine::Screen::height)};
    v.background = CardStyle::kBackground;
    // The view is reused on a rebuild, so the old texts and controls must go or they would appear
    // twice.
    v.texts.clear();
    v.controls.clear();
    AddTestAdMarking(v, _network->name(), FormatName(_format), _loaded.unit, _loaded.nonPersonalised);

    engine::OverlayControl click;
    click.id = "click";
    click.label = "Learn more";
    click.rect = {120, 180, 300, 64};
    click.color = CardStyle::kAction;
    click.onPress = [weak] {
        if (auto self = weak.lock()) {
            engine::Log::Info("Ads stand-in " + self->_network->name() + ": test ad clicked (no page opens)");
            self->Raise(self->events.clicked);
        }
    };
    v.controls.push_back(std::move(click));

    // Before the reward, the corner control is a skip that forfeits it.
    const bool counting = _format == Format::Rewarded && !_rewarded;
    if (counting) {
        engine::OverlayControl countdown;
        countdown.id = "countdown";
        countdown.label = "Reward in " + std::to_string(_secondsLeft) + " s";
        countdown.rect = {150, 400, 240, 56};
        countdown.color = CardStyle::kMuted;
        // Disabled because it serves as a label: Tick finds it by its id and rewrites the text.
        countdown.enabled = false;
        v.controls.push_back(std::move(countdown));
    } else if (_format == Format::Rewarded) {
        v.texts.push_back({"Reward granted", {0, 400, 540, 56}, 24, true, CardStyle::kMarking});
    }
    engine::OverlayControl close;
    close.id = counting ? "skip" : "close";
    close.label = counting ? "Skip" : "X";
    close.rect = {460, 880, 64, 64};
    close.color = counting ? CardStyle::kMuted : CardStyle::kClose;
    close.onPress = [weak] {
        if (auto self = weak.lock()) self->Close();
    };
    v.controls.push_back(std::move(close));
}

}  // namespace sdk::adsim
