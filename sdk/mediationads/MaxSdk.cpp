/*
 * Puts an ad-mediation interface on top of the simulated ad network, with its state kept in the
 * current world. Calls on MaxSdk fetch that state through State(), find the ad unit by format and
 * id, and drive a BannerAd or a FullScreenAd; without a world they do nothing or give an empty
 * answer. Results come back later as the static MaxSdkCallbacks events, and the callbacks behind
 * them look state and unit up again because either may be gone. The SDK key must be set before
 * InitializeSdk. Full-screen loads before initialisation fail, while banners created early are
 * loaded once it completes.
 */
#include "sdk/mediationads/MaxSdk.h"

#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/RecordReader.h"
#include "engine/overlay/Overlay.h"
#include "sdk/ServicesConfig.h"
#include "sdk/adsim/AdCardStyle.h"
#include "sdk/adsim/BannerAd.h"
#include "sdk/adsim/FullScreenAd.h"
#include "sdk/adsim/SimNetwork.h"

namespace sdk::mediationads {

namespace {

using adsim::BannerAd;
using adsim::FullScreenAd;

constexpr const char* kLogPrefix = "MAX stand-in: ";

// One table serves both directions, ToString and ErrorCodeNamed, and tells ErrorOf which numbers
// are known codes. A code left out of it prints as its number and is not recognised by name.
const std::vector<std::pair<ErrorCode, const char*>>& ErrorNames() {
    static const std::vector<std::pair<ErrorCode, const char*>> names = {
        {ErrorCode::Unspecified, "Unspecified"},
        {ErrorCode::NoFill, "NoFill"},
        {ErrorCode::AdLoadFailed, "AdLoadFailed"},
        {ErrorCode::AdDisplayFailed, "AdDisplayFailed"},
        {ErrorCode::NetworkError, "NetworkError"},
        {ErrorCode::NetworkTimeout, "NetworkTimeout"},
        {ErrorCode::NoNetwork, "NoNetwork"},
        {ErrorCode::FullscreenAdAlreadyShowing, "FullscreenAdAlreadyShowing"},
        {ErrorCode::FullscreenAdNotReady, "FullscreenAdNotReady"},
        {ErrorCode::FullscreenAdAlreadyLoading, "FullscreenAdAlreadyLoading"},
        {ErrorCode::SdkNotInitialized, "SdkNotInitialized"},
        {ErrorCode::InvalidAdUnitId, "InvalidAdUnitId"}};
    return names;
}

// The simulated network's errors carry this network's codes as configured;
// its own no-fill and offline errors are mapped onto ours.
ErrorInfo ErrorOf(const adsim::AdError& e) {
    // Unspecified stands unless a branch below replaces it, so an unknown number still gives a
    // usable error with its message kept.
    ErrorInfo info{ErrorCode::Unspecified, e.message};
    if (e.code == adsim::SimNetwork::kNoFillCode) {
        info.Code = ErrorCode::NoFill;
    } else if (e.code == adsim::SimNetwork::kNetworkErrorCode) {
        info.Code = ErrorCode::NoNetwork;
    } else {
        // The configured code is compared by its numeric value, so only codes listed in ErrorNames
        // can come out of this loop.
        for (const auto& [code, name] : ErrorNames())
            if (static_cast<int>(code) == e.code) info.Code = code;
    }
    return info;
}

// This network's own keys beside the simulated network's.
struct Settings {
    std::string countryCode = "US";
    std::string networkName = "AppLovin";
    double bannerRefreshSeconds = 30;
    std::string rewardLabel = "Reward";
    int rewardAmount = 1;

    static void Describe(engine::TypeInfo<Settings>& t) {
        // A rule pairs the wording of what is expected with the test itself; here an empty text
        // fails the test.
        const engine::FieldRule<std::string> someText{"a text",
                                                      [](const std::string& v) { return !v.empty(); }};
        t.Field("countryCode", &Settings::countryCode, someText);
        t.Field("networkName", &Settings::networkName, someText);
        t.Field("rewardLabel", &Settings::rewardLabel, someText);
        // The smallest accepted interval is 1; 0.5, zero and negative values fail the test.
        t.Field("bannerRefreshSeconds", &Settings::bannerRefreshSeconds,
                engine::FieldRule<double>{"a number >= 1", [](double v) { return v >= 1; }});
        t.Field("rewardAmount", &Settings::rewardAmount);
    }
    // Built afresh from the two settings; rewarded ads copy it when they load.
    Reward reward() const { return {rewardLabel, rewardAmount}; }
};

// Fills a Settings from this network's entry in the "ads" section. A missing entry is replaced by
// an empty object, so reading goes on without any keys.
Settings ReadSettings() {
    Settings s;
    const Settings defaults;
    // The log text for each key. The 30 and the 1 are written out by hand, so they have to follow
    // the initial values of bannerRefreshSeconds and rewardAmount in Settings.
    const std::map<std::string, std::string> instead = {
        {"countryCode", "is not a text; using " + defaults.countryCode},
        {"networkName", "is not a text; using " + defaults.networkName},
        {"rewardLabel", "is not a text; using " + defaults.rewardLabel},
        {"bannerRefreshSeconds", "is not a number >= 1; using 30"},
        {"rewardAmount", "is not a whole number; using 1"},
    };
    engine::ReadFields(ServicesConfig::Section("ads").value(MaxSdk::kNetworkName, nlohmann::json::object()),
                       s, "services setting ads.mediation", [&](const std::string& key, const std::string&) {
                           engine::Log::Error(std::string(kLogPrefix) + "\"" + key + "\" " +
                                              engine::FallbackText(instead, key));
                       });
    return s;
}

BannerAd::Anchor AnchorOf(AdViewPosition p) {
    switch (p) {
        case AdViewPosition::TopLeft:
            return BannerAd::Anchor::TopLeft;
        case AdViewPosition::TopCenter:
            return BannerAd::Anchor::Top;
        case AdViewPosition::TopRight:
            return BannerAd::Anchor::TopRight;
        case AdViewPosition::Centered:
            return BannerAd::Anchor::Center;
        case AdViewPosition::CenterLeft:
            return BannerAd::Anchor::CenterLeft;
        case AdViewPosition::CenterRight:
            return BannerAd::Anchor::CenterRight;
        case AdViewPosition::BottomLeft:
            return BannerAd::Anchor::BottomLeft;
        case AdViewPosition::BottomCenter:
            return BannerAd::Anchor::Bottom;
        case AdViewPosition::BottomRight:
            return BannerAd::Anchor::BottomRight;
    }
    // Reached only by a value outside the enumeration, which is placed at the top.
    return BannerAd::Anchor::Top;
}

// Banner and MRec belong to the ad view helpers (ViewsOf, EventsOf), the other three to the
// full-screen ones (UnitsOf, EventsOfFullScreen). Those helpers do not reject a kind of the wrong
// group but fall back to banners or interstitials, so callers must keep the groups apart.
enum class Kind { Banner, MRec, Interstitial, Rewarded, AppOpen };

const char* AdFormatOf(Kind k) {
    switch (k) {
        case Kind::Banner:
            return "BANNER";
        case Kind::MRec:
            return "MREC";
        case Kind::Interstitial:
            return "INTER";
        case Kind::Rewarded:
            return "REWARDED";
        case Kind::AppOpen:
            return "APPOPEN";
    }
    return "";
}

// One banner or MREC of an ad unit, loaded once created and refreshed.
struct AdViewUnit {
    std::shared_ptr<BannerAd> ad;
    // Kept beside the ad so that PlaceView can work out the rectangle again when the size or the
    // position changes.
    BannerAd::Anchor anchor = BannerAd::Anchor::Bottom;
    bool adaptive = false;
    // An alpha of 0 means that no colour was set, and PlaceView then leaves the view's own
    // background alone.
    Color background{0, 0, 0, 0};
    std::map<std::string, std::string> extraParameters;
    adsim::TimerHandle refresh;
    // What loaded and clicked events carry. Its revenue is 0 until the first paid event replaces
    // it.
    AdInfo info;
};

// A loaded full-screen ad and the information its events carry (its
// placement is set when it is shown).
struct LoadedAd {
    std::shared_ptr<FullScreenAd> ad;
    // Shared with the ad's event handlers, so a placement written just before showing reaches the
    // events raised afterwards.
    std::shared_ptr<AdInfo> info;
};

// One full-screen ad unit: the ad loading or ready, and the one on screen
// (kept until it closes, also when a newer one has loaded meanwhile).
struct FullScreenUnit {
    LoadedAd current;
    LoadedAd onScreen;
    // LoadFullScreen asks this handle whether a request is still running before it starts another.
    adsim::TimerHandle load;
};

// The units are keyed by ad unit id, with one map for each format, so the same id can be in use
// under two formats without a clash.
struct SdkState {
    std::string sdkKey;
    // Set from the request until its callback, so that a second InitializeSdk in between starts
    // nothing.
    bool initializing = false;
    bool initialized = false;
    SdkConfiguration configuration;
    Settings settings;
    std::shared_ptr<adsim::SimNetwork> network;
    std::map<std::string, AdViewUnit> banners, mrecs;
    std::map<std::string, FullScreenUnit> interstitials, rewardeds, appOpens;
    // Holds the open debugger view; its close control resets this pointer.
    std::shared_ptr<engine::OverlayView> debugger;
};

// The way to the state for public calls and late callbacks alike. Returns null when there is no
// current world, which callers must check.
SdkState* State() {
    engine::World* world = engine::World::CurrentOrNull();
    if (!world) return nullptr;
    SdkState& s = world->Service<SdkState>();
    // A missing network marks the first use in this world. The settings are read together with it
    // and then kept, so later configuration changes do not reach this state.
    if (!s.network) {
        s.network = adsim::SimNetwork::Of(*world, MaxSdk::kNetworkName);
        s.settings = ReadSettings();
    }
    return &s;
}

// Events reach the game on the main thread, in the order raised.
void Post(SdkState& s, std::function<void()> fn) {
    // fn may run after the caller has returned, so callers capture copies, and references only to
    // the static events.
    s.network->relay().Raise(std::move(fn));
}

AdInfo InfoOf(const SdkState& s, Kind kind, const std::string& unit, int64_t revenueMicros) {
    AdInfo info;
    info.AdUnitIdentifier = unit;
    info.AdFormat = AdFormatOf(kind);
    info.NetworkName = s.settings.networkName;
    // Revenue arrives in millionths: 12500 micros become 0.0125.
    info.Revenue = static_cast<double>(revenueMicros) / 1e6;
    return info;
}

// --- banners and MRECs

struct AdViewEvents {
    // These refer to the static events in MaxSdkCallbacks, so a reference taken from a member
    // stays valid after this struct is gone.
    SdkEvent<std::string, AdInfo>& loaded;
    SdkEvent<std::string, ErrorInfo>& loadFailed;
    SdkEvent<std::string, AdInfo>& clicked;
    SdkEvent<std::string, AdInfo>& revenuePaid;
};

AdViewEvents EventsOf(Kind kind) {
    if (kind == Kind::MRec) {
        using M = MaxSdkCallbacks::MRec;
        return {M::OnAdLoadedEvent, M::OnAdLoadFailedEvent, M::OnAdClickedEvent, M::OnAdRevenuePaidEvent};
    }
    using B = MaxSdkCallbacks::Banner;
    return {B::OnAdLoadedEvent, B::OnAdLoadFailedEvent, B::OnAdClickedEvent, B::OnAdRevenuePaidEvent};
}

std::map<std::string, AdViewUnit>& ViewsOf(SdkState& s, Kind kind) {
    return kind == Kind::MRec ? s.mrecs : s.banners;
}

// An MREC is 300 by 250 whatever the flag says. A banner is 320 by 50, or with adaptive set as
// wide as the screen: a width of 720 gives 720 by 50.
BannerAd::Size SizeOf(Kind kind, bool adaptive) {
    if (kind == Kind::MRec) return {300, 250};
    return {adaptive ? static_cast<int>(engine::Screen::width) : 320, 50};
}

// Moves the ad to the rectangle given by its current size and anchor, then applies the background.
// Callers change the unit's fields first and call this afterwards.
void PlaceView(AdViewUnit& v, Kind kind) {
    v.ad->Move(BannerAd::Place(SizeOf(kind, v.adaptive), v.anchor));
    auto view = v.ad->view();
    if (v.background.a <= 0 || !view) return;
    // The weighted sum below is the colour's brightness. A grey of 0.1 in each channel gives 0.03
    // + 0.059 + 0.011 = 0.1, under 0.5, so dark text turns light; white gives 1 and leaves the
    // text as it is.
    view->background = {v.background.r, v.background.g, v.background.b, v.background.a};
    // The marking stays readable on a dark background.
    if (0.3f * v.background.r + 0.59f * v.background.g + 0.11f * v.background.b < 0.5f)
        for (auto& text : view->texts)
            if (text.color == adsim::CardStyle::kDarkText) text.color = adsim::CardStyle::kText;
}

// Declared ahead because the timer in ScheduleRefresh calls it.
void LoadView(SdkState& s, Kind kind, const std::string& unit);

// Starts the wait before the next load of a view. The loaded and failed handlers both call it,
// which closes the cycle: load, result, wait, load. A unit that no longer exists is skipped.
void ScheduleRefresh(SdkState& s, Kind kind, const std::string& unit) {
    auto it = ViewsOf(s, kind).find(unit);
    if (it == ViewsOf(s, kind).end()) return;
    engine::World& world = s.network->world();
    // The callback captures only the kind and the id, never the state or the unit, as both can
    // disappear during the wait. If the unit is gone when the timer fires, its refresh cycle ends
    // there.
    it->second.refresh =
        adsim::RealTimer::Of(world).After(world, s.settings.bannerRefreshSeconds, [kind, unit] {
            SdkState* st = State();
            if (!st) return;
            auto v = ViewsOf(*st, kind).find(unit);
            if (v == ViewsOf(*st, kind).end()) return;
            // A hidden ad keeps its creative until it is on screen again.
            if (!v->second.ad->loaded() || v->second.ad->visible())
                LoadView(*st, kind, unit);
            else
                ScheduleRefresh(*st, kind, unit);
        });
}

// Does nothing before initialisation; the callback in InitializeSdk calls this again for the views
// that exist by then. The outcome arrives through the ad's events.
void LoadView(SdkState& s, Kind kind, const std::string& unit) {
    auto it = ViewsOf(s, kind).find(unit);
    if (it == ViewsOf(s, kind).end() || !s.initialized) return;
    it->second.ad->Load();
}

void CreateView(Kind kind, const std::string& unit, BannerAd::Anchor anchor) {
    SdkState* s = State();
    if (!s) return;
    auto& views = ViewsOf(*s, kind);
    // A second create for the same id keeps the existing view, and the position passed with it is
    // ignored.
    if (views.count(unit)) {
        engine::Log::Info(std::string(kLogPrefix) + "the " + AdFormatOf(kind) + " of ad unit " + unit +
                          " already exists");
        return;
    }
    AdViewUnit v;
    v.anchor = anchor;
    v.info = InfoOf(*s, kind, unit, 0);
    // Starts at the standard size and hidden: loading puts nothing on screen until the game calls
    // show. The adaptive width can only come later, through SetBannerExtraParameter.
    v.ad = std::make_shared<BannerAd>(s->network, unit, kind == Kind::MRec ? "MRec" : "Banner",
                                      SizeOf(kind, false), BannerAd::Place(SizeOf(kind, false), anchor),
                                      /*shownAtStart=*/false);
    // The handlers capture references to the static events behind ev, not to this local struct, so
    // they may outlive this call.
    AdViewEvents ev = EventsOf(kind);
    // The handlers below run on the main thread (the relay posts them).
    v.ad->events.loaded = [kind, unit, &ev = ev.loaded] {
        // The unit is looked up by id when the event arrives; an event for a view destroyed
        // meanwhile is dropped.
        SdkState* st = State();
        if (!st) return;
        auto found = ViewsOf(*st, kind).find(unit);
        if (found == ViewsOf(*st, kind).end()) return;
        ScheduleRefresh(*st, kind, unit);
        ev.Raise(unit, found->second.info);
    };
    v.ad->events.failed = [kind, unit, &ev = ev.loadFailed](const adsim::AdError& e) {
        SdkState* st = State();
        if (!st || !ViewsOf(*st, kind).count(unit)) return;
        // A failed load waits as long as a successful one before the next try, 30 seconds by
        // default.
        ScheduleRefresh(*st, kind, unit);
        ev.Raise(unit, ErrorOf(e));
    };
    v.ad->events.clicked = [kind, unit, &ev = ev.clicked] {
        SdkState* st = State();
        if (!st) return;
        auto found = ViewsOf(*st, kind).find(unit);
        if (found != ViewsOf(*st, kind).end()) ev.Raise(unit, found->second.info);
    };
    v.ad->events.paid = [kind, unit, &ev = ev.revenuePaid](int64_t micros, const std::string&) {
        SdkState* st = State();
        if (!st) return;
        auto found = ViewsOf(*st, kind).find(unit);
        if (found == ViewsOf(*st, kind).end()) return;
        AdInfo info = InfoOf(*st, kind, unit, micros);
        // Stored so that later loaded and clicked events report this revenue until the next paid
        // event. After 12500 micros a click carries 0.0125.
        found->second.info = info;
        ev.Raise(unit, info);
    };
    // The unit has to be in the map before loading, because LoadView and the handlers find it
    // there by id. The handlers are set before the move, as v is given away here.
    views.emplace(unit, std::move(v));
    LoadView(*s, kind, unit);
}

// Finds the view for a public call; what names that call in the log line. A missing unit is logged
// and gives null, a missing world gives null silently. The pointer holds until the unit is erased.
AdViewUnit* FindView(Kind kind, const std::string& unit, const char* what) {
    SdkState* s = State();
    if (!s) return nullptr;
    auto it = ViewsOf(*s, kind).find(unit);
    if (it == ViewsOf(*s, kind).end()) {
        engine::Log::Info(std::string(kLogPrefix) + what + ": there is no " + AdFormatOf(kind) +
                          " of ad unit " + unit);
        return nullptr;
    }
    return &it->second;
}

// --- full-screen formats

struct FullScreenEvents {
    SdkEvent<std::string, AdInfo>& loaded;
    SdkEvent<std::string, ErrorInfo>& loadFailed;
    SdkEvent<std::string, AdInfo>& displayed;
    // The one event here with both an error and the ad's information, so the game can tell which
    // ad failed.
    SdkEvent<std::string, ErrorInfo, AdInfo>& displayFailed;
    SdkEvent<std::string, AdInfo>& clicked;
    SdkEvent<std::string, AdInfo>& hidden;
    SdkEvent<std::string, AdInfo>& revenuePaid;
};

// The reward event is not part of the set because only the rewarded format has one; it is wired
// separately in OnFullScreenLoaded. The default case serves interstitials.
FullScreenEvents EventsOfFullScreen(Kind kind) {
    switch (kind) {
        case Kind::Rewarded: {
            using R = MaxSdkCallbacks::Rewarded;
            return {R::OnAdLoadedEvent,        R::OnAdLoadFailedEvent, R::OnAdDisplayedEvent,
                    R::OnAdDisplayFailedEvent, R::OnAdClickedEvent,    R::OnAdHiddenEvent,
                    R::OnAdRevenuePaidEvent};
        }
        case Kind::AppOpen: {
            using A = MaxSdkCallbacks::AppOpen;
            return {A::OnAdLoadedEvent,        A::OnAdLoadFailedEvent, A::OnAdDisplayedEvent,
                    A::OnAdDisplayFailedEvent, A::OnAdClickedEvent,    A::OnAdHiddenEvent,
                    A::OnAdRevenuePaidEvent};
        }
        default: {
            using I = MaxSdkCallbacks::Interstitial;
            return {I::OnAdLoadedEvent,        I::OnAdLoadFailedEvent, I::OnAdDisplayedEvent,
                    I::OnAdDisplayFailedEvent, I::OnAdClickedEvent,    I::OnAdHiddenEvent,
                    I::OnAdRevenuePaidEvent};
        }
    }
}

// Returns the live map: indexing it with [] creates a unit, while FindUnit only looks.
std::map<std::string, FullScreenUnit>& UnitsOf(SdkState& s, Kind kind) {
    if (kind == Kind::Rewarded) return s.rewardeds;
    if (kind == Kind::AppOpen) return s.appOpens;
    return s.interstitials;
}

FullScreenAd::Format FormatOf(Kind kind) {
    if (kind == Kind::Rewarded) return FullScreenAd::Format::Rewarded;
    if (kind == Kind::AppOpen) return FullScreenAd::Format::AppOpen;
    return FullScreenAd::Format::Interstitial;
}

// An empty slot counts as not showing.
bool IsShowing(const LoadedAd& a) {
    return a.ad && a.ad->state() == FullScreenAd::State::Showing;
}

// Looks through all three formats, since one full-screen ad blocks the others. Both slots are
// checked because a newer load can take over current while the older ad is still open.
bool AnyFullScreenShowing(SdkState& s) {
    for (Kind k : {Kind::Interstitial, Kind::Rewarded, Kind::AppOpen})
        for (auto& [unit, u] : UnitsOf(s, k))
            if (IsShowing(u.current) || IsShowing(u.onScreen)) return true;
    return false;
}

FullScreenUnit* FindUnit(SdkState& s, Kind kind, const std::string& unit) {
    auto it = UnitsOf(s, kind).find(unit);
    return it == UnitsOf(s, kind).end() ? nullptr : &it->second;
}

// Turns a load result into either a loadFailed event or a new ad in the unit's current slot. A
// failure leaves the slot as it was.
void OnFullScreenLoaded(Kind kind, const std::string& unit, const adsim::LoadResult& r) {
    SdkState* s = State();
    if (!s) return;
    FullScreenEvents ev = EventsOfFullScreen(kind);
    if (r.error) {
        Post(*s, [&ev = ev.loadFailed, unit, e = ErrorOf(*r.error)] { ev.Raise(unit, e); });
        return;
    }
    FullScreenUnit& u = UnitsOf(*s, kind)[unit];
    // The slot is overwritten further down, so an ad still on screen must be held by onScreen,
    // where AnyFullScreenShowing also finds it.
    if (IsShowing(u.current)) u.onScreen = u.current;
    // The revenue is fixed here from the load result, before the ad is shown.
    LoadedAd loaded{std::make_shared<FullScreenAd>(s->network, FormatOf(kind), r),
                    std::make_shared<AdInfo>(InfoOf(*s, kind, unit, r.revenueMicros))};
    // The ad's events arrive through the relay, on the main thread.
    auto raise = [unit, info = loaded.info](SdkEvent<std::string, AdInfo>& target) {
        // The information is read when the event fires, not copied here, so displayed, clicked and
        // hidden events carry the placement that ShowFullScreen sets later.
        return [unit, info, &target] { target.Raise(unit, *info); };
    };
    auto& events = loaded.ad->events;
    events.opened = raise(ev.displayed);
    events.clicked = raise(ev.clicked);
    events.closed = raise(ev.hidden);
    // The amount passed in is not needed: the shared information already holds the revenue from
    // the load result.
    events.paid = [unit, info = loaded.info, &target = ev.revenuePaid](int64_t, const std::string&) {
        target.Raise(unit, *info);
    };
    // The game gets AdDisplayFailed whatever code the network reported; only the message is passed
    // on.
    events.failedToOpen = [unit, info = loaded.info, &target = ev.displayFailed](const adsim::AdError& e) {
        target.Raise(unit, ErrorInfo{ErrorCode::AdDisplayFailed, e.message}, *info);
    };
    if (kind == Kind::Rewarded) {
        // The reward is copied at load time and stays with this ad.
        events.reward = [unit, info = loaded.info, reward = s->settings.reward()] {
            MaxSdkCallbacks::Rewarded::OnAdReceivedRewardEvent.Raise(unit, reward, *info);
        };
    }
    // Stored only once the handlers are in place, and before the loaded event is posted, so a game
    // handler that shows the ad at once finds it.
    u.current = loaded;
    // Carries a copy taken now, with the placement still unset, so showing the ad later cannot
    // change what the loaded event says.
    Post(*s, [&ev = ev.loaded, unit, info = *loaded.info] { ev.Raise(unit, info); });
}

// Requests an ad unless one is on its way or ready. A call before initialisation is answered with
// a loadFailed event; the two "already" cases are only logged and raise no event.
void LoadFullScreen(Kind kind, const std::string& unit) {
    SdkState* s = State();
    if (!s) return;
    FullScreenEvents ev = EventsOfFullScreen(kind);
    if (!s->initialized) {
        engine::Log::Error(std::string(kLogPrefix) + "ad unit " + unit +
                           " loaded before the SDK is initialised");
        // Posted like a real load failure, so the game handles both in the same way.
        Post(*s, [&ev = ev.loadFailed, unit] {
            ev.Raise(unit, ErrorInfo{ErrorCode::SdkNotInitialized, "The SDK is not initialised."});
        });
        return;
    }
    // The first load of an id creates its unit, which stays in the map afterwards.
    FullScreenUnit& u = UnitsOf(*s, kind)[unit];
    if (u.load.pending()) {
        engine::Log::Info(std::string(kLogPrefix) + "ad unit " + unit + " is already loading");
        return;
    }
    // An ad that can no longer be shown does not count as ready, so it does not stand in the way
    // of a new load.
    if (u.current.ad && u.current.ad->CanShow()) {
        engine::Log::Info(std::string(kLogPrefix) + "ad unit " + unit + " already holds a ready ad");
        return;
    }
    u.load = s->network->RequestLoad(unit, [kind, unit](const adsim::LoadResult& r) {
        SdkState* st = State();
        // The handle is detached on success and failure alike, before the result is handled. State
        // and unit are looked up afresh, since the answer can come after the world has changed.
        if (FullScreenUnit* f = st ? FindUnit(*st, kind, unit) : nullptr) f->load.Detach();
        OnFullScreenLoaded(kind, unit, r);
    });
}

// An id never loaded is simply not ready; asking neither creates a unit nor logs.
bool IsReady(Kind kind, const std::string& unit) {
    SdkState* s = State();
    FullScreenUnit* u = s ? FindUnit(*s, kind, unit) : nullptr;
    return u && u->current.ad && u->current.ad->CanShow();
}

// Shows the unit's ready ad or posts a displayFailed event with the reason. The caller gets no
// return value, so the events are the only answer.
void ShowFullScreen(Kind kind, const std::string& unit, const std::optional<std::string>& placement) {
    SdkState* s = State();
    if (!s) return;
    FullScreenEvents ev = EventsOfFullScreen(kind);
    FullScreenUnit* u = FindUnit(*s, kind, unit);
    auto fail = [&](ErrorCode code, const std::string& message) {
        engine::Log::Info(std::string(kLogPrefix) + "ad unit " + unit + " not shown: " + message);
        // Uses the information of the ad in the slot if there is one, even when it cannot be
        // shown; otherwise builds one with a revenue of 0.
        AdInfo info = u && u->current.info ? *u->current.info : InfoOf(*s, kind, unit, 0);
        Post(*s, [&target = ev.displayFailed, unit, code, message, info] {
            target.Raise(unit, ErrorInfo{code, message}, info);
        });
    };
    // Checked before readiness, so while an ad is open a unit without a ready ad also reports
    // FullscreenAdAlreadyShowing.
    if (AnyFullScreenShowing(*s)) return fail(ErrorCode::FullscreenAdAlreadyShowing, "another ad is showing");
    if (!u || !u->current.ad || !u->current.ad->CanShow())
        return fail(ErrorCode::FullscreenAdNotReady, "no ad is ready");
    // Has to be written before Show, because the ad's events read this same object. No placement
    // becomes an empty text.
    u->current.info->Placement = placement.value_or("");
    // Both slots now hold the same ad, so it stays referenced when a later load replaces current.
    // The ad that was in onScreen is not showing any more, as the check above has made sure.
    u->onScreen = u->current;
    u->current.ad->Show();
}

// Passes one line for each unit to the callback, such as "BANNER", the id and "loaded". Views
// report whether they are loaded, full-screen units whether their ad can be shown now.
void DescribeUnits(SdkState& s, const std::function<void(const std::string&)>& line) {
    for (Kind k : {Kind::Banner, Kind::MRec})
        for (auto& [unit, v] : ViewsOf(s, k))
            line(std::string(AdFormatOf(k)) + "  " + unit + (v.ad->loaded() ? "  loaded" : "  not loaded"));
    for (Kind k : {Kind::Interstitial, Kind::Rewarded, Kind::AppOpen})
        for (auto& [unit, u] : UnitsOf(s, k))
            line(std::string(AdFormatOf(k)) + "  " + unit +
                 (u.current.ad && u.current.ad->CanShow() ? "  ready" : "  not ready"));
}

}  // namespace

std::string ToString(ErrorCode code) {
    for (const auto& [c, name] : ErrorNames())
        if (c == code) return name;
    // A code without an entry in the table is written as its number.
    return std::to_string(static_cast<int>(code));
}

// The match is exact, so "NoFill" is found and "nofill" is not. The number that ToString writes
// for an unlisted code is not read back either.
std::optional<ErrorCode> ErrorCodeNamed(const std::string& name) {
    for (const auto& [c, n] : ErrorNames())
        if (name == n) return c;
    return std::nullopt;
}

// The events are static and keep their handlers when a world ends, so they need clearing by hand.
// The initialised and reward events belong to neither event set and are cleared on their own.
void MaxSdkCallbacks::ClearAll() {
    OnSdkInitializedEvent.Clear();
    for (Kind k : {Kind::Interstitial, Kind::Rewarded, Kind::AppOpen}) {
        FullScreenEvents ev = EventsOfFullScreen(k);
        ev.loaded.Clear();
        ev.loadFailed.Clear();
        ev.displayed.Clear();
        ev.displayFailed.Clear();
        ev.clicked.Clear();
        ev.hidden.Clear();
        ev.revenuePaid.Clear();
    }
    Rewarded::OnAdReceivedRewardEvent.Clear();
    for (Kind k : {Kind::Banner, Kind::MRec}) {
        AdViewEvents ev = EventsOf(k);
        ev.loaded.Clear();
        ev.loadFailed.Clear();
        ev.clicked.Clear();
        ev.revenuePaid.Clear();
    }
}

// --- start-up

std::shared_ptr<adsim::SimNetwork> MaxSdk::Network() {
    SdkState* s = State();
    return s ? s->network : nullptr;
}

void MaxSdk::SetSdkKey(const std::string& sdkKey) {
    // The key is kept with the world's state: without a world it is dropped, and a new world needs
    // it set again.
    if (SdkState* s = State()) s->sdkKey = sdkKey;
}

// Starts the SDK once for each world. Without a key it only logs and no event follows.
void MaxSdk::InitializeSdk() {
    SdkState* s = State();
    if (!s) return;
    if (s->sdkKey.empty()) {
        engine::Log::Error(std::string(kLogPrefix) + "no SDK key set; the SDK is not initialised");
        return;
    }
    // A repeated call gets the event again with the stored configuration, so a late listener still
    // has its answer.
    if (s->initialized) {
        Post(*s, [c = s->configuration] { MaxSdkCallbacks::OnSdkInitializedEvent.Raise(c); });
        return;
    }
    // The request already running will raise the event for both callers.
    if (s->initializing) return;
    s->initializing = true;
    s->network->RequestInit([](std::optional<adsim::AdError> error) {
        SdkState* st = State();
        if (!st) return;
        st->initializing = false;
        st->initialized = true;
        // As on a phone, the SDK starts without a network too; its loads then fail.
        st->configuration.IsSuccessfullyInitialized = !error;
        st->configuration.CountryCode = st->settings.countryCode;
        if (error)
            engine::Log::Info(std::string(kLogPrefix) + "initialised without a network: " + error->message);
        // Loads the views created before this point. LoadView checks initialized, so the flag must
        // already be set above.
        for (Kind k : {Kind::Banner, Kind::MRec})
            for (auto& [unit, v] : ViewsOf(*st, k)) LoadView(*st, k, unit);
        // Posts a copy, so the event reports the configuration as it is now.
        Post(*st, [c = st->configuration] { MaxSdkCallbacks::OnSdkInitializedEvent.Raise(c); });
    });
}

bool MaxSdk::IsInitialized() {
    SdkState* s = State();
    // Also true after a start without a network; IsSuccessfullyInitialized in the configuration
    // tells the two apart.
    return s && s->initialized;
}

SdkConfiguration MaxSdk::GetSdkConfiguration() {
    SdkState* s = State();
    return s ? s->configuration : SdkConfiguration{};
}

// Builds a full-screen overlay listing the SDK's state and its ad units. The texts are written
// once, so an open view does not follow later loads.
void MaxSdk::ShowMediationDebugger() {
    SdkState* s = State();
    if (!s) return;
    engine::Log::Info(std::string(kLogPrefix) + "Mediation Debugger opened");
    auto view = engine::Overlay::Of(s->network->world())
                    .Create(engine::OverlayView::Kind::Debugger, "MediationDebugger");
    const float w = static_cast<float>(engine::Screen::width), h = static_cast<float>(engine::Screen::height);
    view->rect = {0, 0, w, h};
    view->background = adsim::CardStyle::kBackground;
    using adsim::CardStyle;
    view->texts.push_back({"Mediation Debugger", {0, h - 120, w, 60}, 32, true, CardStyle::kMarking});
    view->texts.push_back({"TEST MODE  country " + s->configuration.CountryCode,
                           {0, h - 170, w, 36},
                           20,
                           false,
                           CardStyle::kText});
    // The list starts 240 below h and each line takes 32: with h at 960 the first line is at 720
    // and the second at 688.
    float y = h - 240;
    auto line = [&](const std::string& text) {
        view->texts.push_back(
            {text, {24, y, w - 48, 28}, 16, false, CardStyle::kText, engine::DrawItem::Align::MiddleLeft});
        y -= 32;
    };
    line(std::string("SDK ") + (s->configuration.IsSuccessfullyInitialized ? "initialised" : "offline"));
    DescribeUnits(*s, line);
    engine::OverlayControl close;
    close.id = "close";
    close.label = "X";
    close.rect = {460, 880, 64, 64};
    close.color = CardStyle::kClose;
    // Finds the view through the state instead of capturing it; a captured pointer would make the
    // view own itself through its own control.
    close.onPress = [] {
        if (SdkState* st = State()) {
            st->debugger.reset();
            engine::Log::Info(std::string(kLogPrefix) + "Mediation Debugger closed");
        }
    };
    view->controls.push_back(std::move(close));
    // Takes the place of the view from an earlier call.
    s->debugger = std::move(view);
}

// --- banners

void MaxSdk::CreateBanner(const std::string& adUnitId, BannerPosition position) {
    // Any position other than TopCenter puts the banner at the bottom.
    CreateView(Kind::Banner, adUnitId,
               position == BannerPosition::TopCenter ? BannerAd::Anchor::Top : BannerAd::Anchor::Bottom);
}

void MaxSdk::SetBannerBackgroundColor(const std::string& adUnitId, Color color) {
    if (AdViewUnit* v = FindView(Kind::Banner, adUnitId, "background colour")) {
        // The colour is stored first, as PlaceView reads it from the unit. With an alpha of 0 the
        // view keeps the background it has.
        v->background = color;
        PlaceView(*v, Kind::Banner);
    }
}

void MaxSdk::SetBannerExtraParameter(const std::string& adUnitId, const std::string& key,
                                     const std::string& value) {
    AdViewUnit* v = FindView(Kind::Banner, adUnitId, "extra parameter");
    if (!v) return;
    v->extraParameters[key] = value;
    // An adaptive banner spans the screen's width.
    if (key == "adaptive_banner") {
        // Only the exact text "true" switches it on; "True" or "1" switches it off.
        v->adaptive = value == "true";
        PlaceView(*v, Kind::Banner);
    }
}

void MaxSdk::ShowBanner(const std::string& adUnitId) {
    if (AdViewUnit* v = FindView(Kind::Banner, adUnitId, "show")) v->ad->Show();
}

void MaxSdk::HideBanner(const std::string& adUnitId) {
    if (AdViewUnit* v = FindView(Kind::Banner, adUnitId, "hide")) v->ad->Hide();
}

void MaxSdk::DestroyBanner(const std::string& adUnitId) {
    SdkState* s = State();
    // FindView also returns null when there is no world, so s is valid after this line.
    if (!FindView(Kind::Banner, adUnitId, "destroy")) return;
    // The ad is told to go before its unit is erased. A refresh timer that still fires afterwards
    // finds no unit and stops.
    s->banners[adUnitId].ad->Destroy();
    s->banners.erase(adUnitId);
}

// --- MRECs

void MaxSdk::CreateMRec(const std::string& adUnitId, AdViewPosition position) {
    CreateView(Kind::MRec, adUnitId, AnchorOf(position));
}

void MaxSdk::ShowMRec(const std::string& adUnitId) {
    if (AdViewUnit* v = FindView(Kind::MRec, adUnitId, "show")) v->ad->Show();
}

void MaxSdk::HideMRec(const std::string& adUnitId) {
    if (AdViewUnit* v = FindView(Kind::MRec, adUnitId, "hide")) v->ad->Hide();
}

void MaxSdk::UpdateMRecPosition(const std::string& adUnitId, AdViewPosition position) {
    if (AdViewUnit* v = FindView(Kind::MRec, adUnitId, "move")) {
        // Stored before placing, since PlaceView takes the anchor from the unit.
        v->anchor = AnchorOf(position);
        PlaceView(*v, Kind::MRec);
    }
}

// --- full-screen formats

void MaxSdk::LoadInterstitial(const std::string& adUnitId) {
    LoadFullScreen(Kind::Interstitial, adUnitId);
}
bool MaxSdk::IsInterstitialReady(const std::string& adUnitId) {
    return IsReady(Kind::Interstitial, adUnitId);
}
// The placement appears in the AdInfo of the events that follow, from displayed to hidden.
void MaxSdk::ShowInterstitial(const std::string& adUnitId, const std::optional<std::string>& placement,
                              const std::optional<std::string>&) {
    ShowFullScreen(Kind::Interstitial, adUnitId, placement);
}

void MaxSdk::LoadRewardedAd(const std::string& adUnitId) {
    LoadFullScreen(Kind::Rewarded, adUnitId);
}
bool MaxSdk::IsRewardedAdReady(const std::string& adUnitId) {
    return IsReady(Kind::Rewarded, adUnitId);
}
// The reward comes through OnAdReceivedRewardEvent, separately from the hidden event.
void MaxSdk::ShowRewardedAd(const std::string& adUnitId, const std::optional<std::string>& placement,
                            const std::optional<std::string>&) {
    ShowFullScreen(Kind::Rewarded, adUnitId, placement);
}

void MaxSdk::LoadAppOpenAd(const std::string& adUnitId) {
    LoadFullScreen(Kind::AppOpen, adUnitId);
}
bool MaxSdk::IsAppOpenAdReady(const std::string& adUnitId) {
    return IsReady(Kind::AppOpen, adUnitId);
}
// Refused while an interstitial or rewarded ad is open, just as those are refused while this one
// is.
void MaxSdk::ShowAppOpenAd(const std::string& adUnitId, const std::optional<std::string>& placement,
                           const std::optional<std::string>&) {
    ShowFullScreen(Kind::AppOpen, adUnitId, placement);
}

}  // namespace sdk::mediationads
