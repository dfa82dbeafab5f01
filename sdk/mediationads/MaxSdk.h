// The mediation ad network's SDK (stand-in). Usage:
//
//   MaxSdkCallbacks::OnSdkInitializedEvent.Add(this, [](const SdkConfiguration& c) { ... });
//   MaxSdk::SetSdkKey(key);
//   MaxSdk::InitializeSdk();
//   MaxSdkCallbacks::Interstitial::OnAdLoadedEvent.Add(this, [](const std::string& unit, const AdInfo&) {});
//   MaxSdk::LoadInterstitial(unit);
//   if (MaxSdk::IsInterstitialReady(unit)) MaxSdk::ShowInterstitial(unit);
//
// Ads are kept inside the SDK, addressed by ad unit identifier; the game
// holds no handles. Every operation returns at once; outcomes arrive later,
// on the main thread, through the class-wide event lists of MaxSdkCallbacks.
// A full-screen ad takes the application's focus while it is up and gives it
// back when it closes, and can be shown only once. Banners and MRECs load by
// themselves once created (after initialisation) and refresh on their own
// while on screen. What a load yields (fill, latency, error codes, revenue)
// comes from the simulated network "mediation" (sdk/adsim); this SDK's own
// keys in that entry: "countryCode", "networkName" (the demand network
// named in the ad information), "bannerRefreshSeconds", "rewardLabel",
// "rewardAmount". Error codes in the entry are this SDK's ErrorCode values.
//
// The SDK's state belongs to the current world (a new world starts with an
// uninitialised SDK); the event lists are class-wide and skip handlers whose
// owner is gone.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/data/FieldCodec.h"
#include "sdk/mediationads/SdkEvent.h"

namespace sdk::adsim {
class SimNetwork;
}

namespace sdk::mediationads {

enum class ErrorCode : int32_t {
    Unspecified = -1,
    NoFill = 204,
    AdLoadFailed = -5001,
    AdDisplayFailed = -4205,
    NetworkError = -1000,
    NetworkTimeout = -1001,
    NoNetwork = -1009,
    FullscreenAdAlreadyShowing = -23,
    FullscreenAdNotReady = -24,
    FullscreenAdAlreadyLoading = -26,
    SdkNotInitialized = -5603,
    InvalidAdUnitId = -5604
};
// The printable name of a code ("NoFill"); unknown values print as their number.
std::string ToString(ErrorCode code);
// The code of a printable name; nullopt when there is none.
std::optional<ErrorCode> ErrorCodeNamed(const std::string& name);

struct ErrorInfo {
    ErrorCode Code = ErrorCode::Unspecified;
    std::string Message;
};

struct AdInfo {
    std::string AdUnitIdentifier;
    // "BANNER", "MREC", "INTER", "REWARDED" or "APPOPEN".
    std::string AdFormat;
    std::string NetworkName;
    // The placement given to the show call; empty when none was given.
    std::string Placement;
    // Revenue of one impression, in US dollars.
    double Revenue = 0;
};

struct Reward {
    std::string Label;
    int Amount = 0;
};

struct SdkConfiguration {
    bool IsSuccessfullyInitialized = false;
    // Two-letter country code of the device's location, upper case.
    std::string CountryCode;
};

// The nine ad-view positions, numbered as the engine-side rectangle widget numbers them.
enum class AdViewPosition : int32_t {
    TopLeft = 0,
    TopCenter = 1,
    TopRight = 2,
    Centered = 3,
    CenterLeft = 4,
    CenterRight = 5,
    BottomLeft = 6,
    BottomCenter = 7,
    BottomRight = 8
};

enum class BannerPosition : int32_t { TopCenter = 1, BottomCenter = 7 };

struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    bool operator==(const Color&) const = default;
};

struct MaxSdkCallbacks {
    using Unit = std::string;

    static inline SdkEvent<SdkConfiguration> OnSdkInitializedEvent{"MaxSdk.OnSdkInitializedEvent"};

    struct Interstitial {
        static inline SdkEvent<Unit, AdInfo> OnAdLoadedEvent{"MaxSdk.Interstitial.OnAdLoadedEvent"};
        static inline SdkEvent<Unit, ErrorInfo> OnAdLoadFailedEvent{
            "MaxSdk.Interstitial.OnAdLoadFailedEvent"};
        static inline SdkEvent<Unit, AdInfo> OnAdDisplayedEvent{"MaxSdk.Interstitial.OnAdDisplayedEvent"};
        static inline SdkEvent<Unit, ErrorInfo, AdInfo> OnAdDisplayFailedEvent{
            "MaxSdk.Interstitial.OnAdDisplayFailedEvent"};
        static inline SdkEvent<Unit, AdInfo> OnAdClickedEvent{"MaxSdk.Interstitial.OnAdClickedEvent"};
        static inline SdkEvent<Unit, AdInfo> OnAdHiddenEvent{"MaxSdk.Interstitial.OnAdHiddenEvent"};
        static inline SdkEvent<Unit, AdInfo> OnAdRevenuePaidEvent{"MaxSdk.Interstitial.OnAdRevenuePaidEvent"};
    };
    struct Rewarded {
        static inline SdkEvent<Unit, AdInfo> OnAdLoadedEvent{"MaxSdk.Rewarded.OnAdLoadedEvent"};
        static inline SdkEvent<Unit, ErrorInfo> OnAdLoadFailedEvent{"MaxSdk.Rewarded.OnAdLoadFailedEvent"};
        static inline SdkEvent<Unit, AdInfo> OnAdDisplayedEvent{"MaxSdk.Rewarded.OnAdDisplayedEvent"};
        static inline SdkEvent<Unit, ErrorInfo, AdInfo> OnAdDisplayFailedEvent{
            "MaxSdk.Rewarded.OnAdDisplayFailedEvent"};
        static inline SdkEvent<Unit, AdInfo> OnAdClickedEvent{"MaxSdk.Rewarded.OnAdClickedEvent"};
        static inline SdkEvent<Unit, AdInfo> OnAdHiddenEvent{"MaxSdk.Rewarded.OnAdHiddenEvent"};
        static inline SdkEvent<Unit, Reward, AdInfo> OnAdReceivedRewardEvent{
            "MaxSdk.Rewarded.OnAdReceivedRewardEvent"};
        static inline SdkEvent<Unit, AdInfo> OnAdRevenuePaidEvent{"MaxSdk.Rewarded.OnAdRevenuePaidEvent"};
    };
    struct AppOpen {
        static inline SdkEvent<Unit, AdInfo> OnAdLoadedEvent{"MaxSdk.AppOpen.OnAdLoadedEvent"};
        static inline SdkEvent<Unit, ErrorInfo> OnAdLoadFailedEvent{"MaxSdk.AppOpen.OnAdLoadFailedEvent"};
        static inline SdkEvent<Unit, AdInfo> OnAdDisplayedEvent{"MaxSdk.AppOpen.OnAdDisplayedEvent"};
        static inline SdkEvent<Unit, ErrorInfo, AdInfo> OnAdDisplayFailedEvent{
            "MaxSdk.AppOpen.OnAdDisplayFailedEvent"};
        static inline SdkEvent<Unit, AdInfo> OnAdClickedEvent{"MaxSdk.AppOpen.OnAdClickedEvent"};
        static inline SdkEvent<Unit, AdInfo> OnAdHiddenEvent{"MaxSdk.AppOpen.OnAdHiddenEvent"};
        static inline SdkEvent<Unit, AdInfo> OnAdRevenuePaidEvent{"MaxSdk.AppOpen.OnAdRevenuePaidEvent"};
    };
    struct Banner {
        static inline SdkEvent<Unit, AdInfo> OnAdLoadedEvent{"MaxSdk.Banner.OnAdLoadedEvent"};
        static inline SdkEvent<Unit, ErrorInfo> OnAdLoadFailedEvent{"MaxSdk.Banner.OnAdLoadFailedEvent"};
        static inline SdkEvent<Unit, AdInfo> OnAdClickedEvent{"MaxSdk.Banner.OnAdClickedEvent"};
        static inline SdkEvent<Unit, AdInfo> OnAdRevenuePaidEvent{"MaxSdk.Banner.OnAdRevenuePaidEvent"};
    };
    struct MRec {
        static inline SdkEvent<Unit, AdInfo> OnAdLoadedEvent{"MaxSdk.MRec.OnAdLoadedEvent"};
        static inline SdkEvent<Unit, ErrorInfo> OnAdLoadFailedEvent{"MaxSdk.MRec.OnAdLoadFailedEvent"};
        static inline SdkEvent<Unit, AdInfo> OnAdClickedEvent{"MaxSdk.MRec.OnAdClickedEvent"};
        static inline SdkEvent<Unit, AdInfo> OnAdRevenuePaidEvent{"MaxSdk.MRec.OnAdRevenuePaidEvent"};
    };

    // Drops every handler of every list (tests).
    static void ClearAll();
};

class MaxSdk {
  public:
    // The simulated network behind the SDK ("ads"."mediation" in the services file).
    static constexpr const char* kNetworkName = "mediation";
    // That network in the current world (tests script its outcomes).
    static std::shared_ptr<adsim::SimNetwork> Network();

    // --- start-up
    static void SetSdkKey(const std::string& sdkKey);
    // Starts initialisation; OnSdkInitializedEvent follows on the main thread.
    // Without an SDK key it logs an error and never initialises.
    static void InitializeSdk();
    static bool IsInitialized();
    static SdkConfiguration GetSdkConfiguration();
    // A log line and the debugger's view on the overlay, closed by the player.
    static void ShowMediationDebugger();

    // --- banners: created once per ad unit, loaded and refreshed by the SDK
    static void CreateBanner(const std::string& adUnitId, BannerPosition position);
    static void SetBannerBackgroundColor(const std::string& adUnitId, Color color);
    static void SetBannerExtraParameter(const std::string& adUnitId, const std::string& key,
                                        const std::string& value);
    static void ShowBanner(const std::string& adUnitId);
    static void HideBanner(const std::string& adUnitId);
    static void DestroyBanner(const std::string& adUnitId);

    // --- medium rectangles (300 x 250)
    static void CreateMRec(const std::string& adUnitId, AdViewPosition position);
    static void ShowMRec(const std::string& adUnitId);
    static void HideMRec(const std::string& adUnitId);
    static void UpdateMRecPosition(const std::string& adUnitId, AdViewPosition position);

    // --- full-screen formats; show takes a placement and custom data, either may be none
    static void LoadInterstitial(const std::string& adUnitId);
    static bool IsInterstitialReady(const std::string& adUnitId);
    static void ShowInterstitial(const std::string& adUnitId,
                                 const std::optional<std::string>& placement = std::nullopt,
                                 const std::optional<std::string>& customData = std::nullopt);
    static void LoadRewardedAd(const std::string& adUnitId);
    static bool IsRewardedAdReady(const std::string& adUnitId);
    static void ShowRewardedAd(const std::string& adUnitId,
                               const std::optional<std::string>& placement = std::nullopt,
                               const std::optional<std::string>& customData = std::nullopt);
    static void LoadAppOpenAd(const std::string& adUnitId);
    static bool IsAppOpenAdReady(const std::string& adUnitId);
    static void ShowAppOpenAd(const std::string& adUnitId,
                              const std::optional<std::string>& placement = std::nullopt,
                              const std::optional<std::string>& customData = std::nullopt);
};

}  // namespace sdk::mediationads

ENGINE_ENUM_NAMES(sdk::mediationads::AdViewPosition, {"TopLeft", 0}, {"TopCenter", 1}, {"TopRight", 2},
                  {"Centered", 3}, {"CenterLeft", 4}, {"CenterRight", 5}, {"BottomLeft", 6},
                  {"BottomCenter", 7}, {"BottomRight", 8})
