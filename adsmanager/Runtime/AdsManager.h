// The single facade between the game and the ad networks. It lives on an
// object of the splash scene that survives every scene load; a second copy
// removes its whole object. It moves on from the splash scene by itself
// (LoadMainScene / LoadScene; it is the only code that loads a scene), runs
// the no-internet panel, and routes ad requests over its adapters in the
// order they were added: banners to every adapter, a full-screen ad to the
// first adapter that reports one ready.
//
// The outcome of an ad request reaches the caller only through the callbacks
// (see IAdsProvider); when no adapter can serve a request none fires.
// Requests are refused with "No Account Selected!" while accountName is None.
//
// Start-up: the facade subscribes to the remote configuration's loaded and
// updated notifications when it is created. Each notification rewrites the
// per-format networks and the banner type from the remote values; a loaded
// one also runs the consent gate and, once consent is there, creates the
// network adapters on the facade's own object (once per run), ahead of any
// adapter that joined earlier (the house ads, when configured to fill), and
// starts them 3 seconds of real time apart. The house-ad adapter is otherwise
// never in the routing list.
//
// The age dialog of the consent gate survives the switch to the main scene,
// so it stays on screen until the player answers it, and there is never
// more than one: a loaded notification while it is open makes no other.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "adsmanager/Runtime/IAdsProvider.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/data/Event.h"
#include "engine/data/TypeRegistry.h"
#include "engine/time/Routine.h"
#include "sdk/remoteconfig/RemoteConfig.h"

namespace engine {
struct Prefab;
}  // namespace engine

class AdsManager : public engine::Component {
  public:
    using AdCallback = IAdsProvider::AdCallback;
    // The remote configuration client's object: a set of keys, values read as
    // 64-bit whole numbers or booleans. Owned by the client; may be null.
    using RemoteConfigObject = sdk::remoteconfig::RemoteConfig;

    enum class Account : int32_t { GooglePlay = 0, AppStore = 1, Amazon = 2, None = 3 };
    enum class SplashSceneSwitcher : int32_t { Enable = 0, Disable = 1 };
    enum class BannerPlacement : int32_t { Top = 0, Bottom = 1 };
    enum class BannerInitState : int32_t { AutoInitialize = 0, ManualInitialize = 1, Disable = 2 };
    enum class BannerType : int32_t { Adaptive = 0, Banner = 1 };
    enum class NetworkType : int32_t { None = 0, Admob = 1, Applovin = 2 };
    enum class UserConsent : int32_t { ShowConsent = 0, None = 1 };
    enum class AdmobAdPlacements : int32_t {
        AppOpenPlacement = 0,
        RewardedPlacement = 1,
        AllPlacements = 2,
        None = 3
    };
    enum class AdmobRectBannerPlacement : int32_t {
        TopLeft = 0,
        TopCenter = 1,
        TopRight = 2,
        Center = 3,
        BottomLeft = 4,
        BottomCenter = 5,
        BottomRight = 6,
        Custom = 7
    };

    static inline engine::Ref<AdsManager> Instance;

    // The primary network's adapter is found on the facade's object by its
    // registered type name; the facade reaches its LoadAdsPlacements,
    // ShowRectBanner and HideRectBanner as registered operations.
    static inline std::string primaryAdapterTypeName = "AdMobAdsProvider";
    // The mediation network's adapter, created second; MRecBanner looks for it too.
    static inline std::string mediationAdapterTypeName = "MaxAdsProvider";

    // --- authored settings of the primary network
    std::string admobBannerID;
    std::string admobRectBannerID;
    std::vector<std::string> admobInterstitialID;
    std::vector<std::string> admobStaticInterstitialID;
    std::vector<std::string> admobRewardedID;
    std::string admobNativeID;
    std::vector<std::string> admobAppOpenID;
    AdmobAdPlacements admobAdPlacement = AdmobAdPlacements::None;
    AdmobRectBannerPlacement admobRectBannerPlacement = AdmobRectBannerPlacement::TopCenter;
    engine::Vec2 admobRectBannerCustomPosition{0, 0};
    bool enableAdmobTestAds = false;

    // --- authored settings of the mediation network
    std::string maxSdkKey = "ENTER_MAX_SDK_KEY_HERE";
    std::string bannerAdUnitId = "ENTER_BANNER_AD_UNIT_ID_HERE";
    std::string interstitialAdUnitId = "ENTER_INTERSTITIAL_AD_UNIT_ID_HERE";
    std::string rewardedAdUnitId = "ENTER_REWARD_AD_UNIT_ID_HERE";
    std::string appOpenAdUnitId = "ENTER_AppOpen_AD_UNIT_ID_HERE";
    std::string mRecAdUnitId = "ENTER_MREC_AD_UNIT_ID_HERE";
    bool enableApplovinTestAds = false;

    // --- formats and networks
    Account accountName = Account::None;
    BannerInitState bannerInitState = BannerInitState::AutoInitialize;
    BannerPlacement bannerPlacement = BannerPlacement::Bottom;
    BannerType bannerType = BannerType::Banner;
    NetworkType bannerNetworkType = NetworkType::None;
    NetworkType interstitialNetworkType = NetworkType::None;
    NetworkType rewardedNetworkType = NetworkType::None;
    NetworkType appOpenNetworkType = NetworkType::None;

    // App-open gate: adapters clear it while a full-screen ad of theirs is up.
    bool isReadyToShowAppOpen = true;
    // Set when the main scene is requested: the cold-start app-open ad is no
    // longer wanted and the scene hook is to be dropped.
    bool isSceneSwitchedForAppOpen = false;
    // The scene hook: the adapter whose cold-start app-open ad closes invokes
    // it and then empties it (RemoveAllListeners).
    engine::Event OnLoadSceneOnAppOpenCloseOnStart;
    // Invoked by each network adapter as it begins to start its SDK.
    engine::Event StartLoadingNextScene;

    // --- splash switch, panels, consent
    SplashSceneSwitcher splashSceneSwitch = SplashSceneSwitcher::Disable;
    // Seconds of game time; authored in 9..12.
    int32_t splashSceneSwitchTime = 9;
    std::shared_ptr<engine::Prefab> noRewardAdPanel;
    UserConsent userConsent = UserConsent::None;
    std::shared_ptr<engine::Prefab> consentDialogue;
    std::string privacyPolicyLink;
    std::string termOfUseLink;

    // --- remote key names
    std::string bannerRemoteConfigId = "banner";
    std::string adaptiveBannerRemoteConfigId = "adaptiveBanner";
    std::string interstitialRemoteConfigId = "interstitial";
    std::string rewardRemoteConfigId = "reward";
    std::string appOpenRemoteConfigId = "appOpen";
    std::string internetConnectivity = "internetConnectivity";

    // --- no-internet panel
    // The connectivity check is switched on.
    bool internetConnectivityState = false;
    std::shared_ptr<engine::Prefab> internetConnectivityPanelPrefab;

    // The configuration object of the latest loaded notification, or null.
    std::shared_ptr<RemoteConfigObject> FirebaseRemoteConfigObject;

    static void Describe(engine::TypeInfo<AdsManager>& t);

    void Awake() override;

    // --- start-up
    // Called by the consent dialog with the chosen age. Without an account the
    // consent is refused with "No Account Selected!" and not stored.
    void OnConsentUser(bool consentStatus, int32_t userAge);
    // The age given in the consent dialog in this run; 0 when not asked.
    int32_t GetUserCurrentAge() const { return _userAge; }

    // --- adapters
    // Appends an adapter; the list order is the routing order. The adapter
    // must outlive the facade, or be a component (dead ones are skipped).
    void AddAdsProvider(IAdsProvider* provider);
    // The live adapters in routing order.
    std::vector<IAdsProvider*> AdsProviders() const;

    // --- connectivity
    // Shows the no-internet panel 1 second of game time later when the check
    // is on and the network is unreachable.
    void CheckInternetConnectionStatus();

    // --- banners
    void ShowBanner(const AdCallback& onComplete = nullptr, const AdCallback& onSkipped = nullptr,
                    const AdCallback& onFailed = nullptr);
    void HideBanner();
    void DestroyBanner();
    void ShowHideBanner();
    // Every adapter but adProvider loads its banner, under AutoInitialize only.
    void LoadBannerAd(IAdsProvider* adProvider);
    // Whether an adapter other than adProvider holds a loaded banner.
    bool CheckBannerIsAvailable(IAdsProvider* adProvider = nullptr);
    void ShowBannerAtTop();
    void ShowBannerAtBottom();
    // The primary network's medium rectangle.
    void ShowRectBanner();
    void HideRectBanner();

    // --- full-screen ads; ironSourcePlacement is accepted and ignored
    void ShowInterstitial(const AdCallback& onComplete = nullptr, const AdCallback& onSkipped = nullptr,
                          const AdCallback& onFailed = nullptr, const std::string& ironSourcePlacement = {});
    void ShowStaticInterstitial(const AdCallback& onComplete = nullptr, const AdCallback& onSkipped = nullptr,
                                const AdCallback& onFailed = nullptr,
                                const std::string& ironSourcePlacement = {});
    // Without a ready rewarded ad the no-reward panel shows for 1.5 seconds.
    void ShowRewardAd(const AdCallback& onComplete, const AdCallback& onSkipped = nullptr,
                      const AdCallback& onFailed = nullptr, const std::string& ironSourcePlacement = {});
    bool CheckInterstitialIsAvailable();
    bool CheckStaticInterstitialIsAvailable();
    bool CheckRewardIsAvailable();

    // --- internal steps, public for the delayed calls by name, the scene
    // hook and the adapters
    void LoadMainScene();
    void LoadScene();
    void LoadSceneOnAppOpenCloseOnStart();
    void ShowInternetConnectivityPanel();
    // The subscribers to RemoteConfigManager's two notifications.
    void OnFirebaseRemoteConfigLoaded(const std::shared_ptr<RemoteConfigObject>& firebaseRemoteConfig);
    void OnFirebaseRemoteConfigUpdated(const std::shared_ptr<RemoteConfigObject>& firebaseRemoteConfig);
    // The house-ad step of the ads start-up: the house-ad adapter is put on
    // this object, where the house-ad engine looks it up, and the house-ad
    // loading chain starts. The adapter joins the routing list (last, so a
    // house ad fills when no network does) only when the "crossPromotion"
    // section of the services configuration sets "fillWhenNoNetwork".
    // Nothing happens without a data address there; a second call adds
    // nothing.
    void StartCrossPromotion();

    // Read-outs for tests and the adapters.
    engine::Ref<engine::GameObject> internetConnectivityPanel() const { return _internetConnectivityPanel; }
    bool checkSceneIsAlreadyInLoading() const { return _checkSceneIsAlreadyInLoading; }
    bool isAllAdsProviderAdded() const { return _isAllAdsProviderAdded; }

    // A live component of the facade's object registered under typeName, or null.
    engine::Component* FindComponentNamed(const std::string& typeName) const;

    // The printable name of an adapter in the log lines.
    static std::string ProviderName(const IAdsProvider* provider);

  private:
    // The remote values for the networks and the banner type; a value that
    // does not read as the wanted type throws and ends the caller there.
    void SetAdNetworkValues(const std::shared_ptr<RemoteConfigObject>& firebaseRemoteConfig, bool initAds);
    void InternetConnectivity(const std::shared_ptr<RemoteConfigObject>& firebaseRemoteConfig);
    void InitializingAds();
    void InitializeAds();
    // Starts the first `count` adapters of the list, 3 seconds of real time apart.
    engine::Routine InitializeAdEnumerator(size_t count);
    // Adds the registered component typeName to this object as an adapter;
    // an unknown name or a component that is no adapter gets an error line.
    void AddAdapterNamed(const std::string& typeName);

    struct ProviderSlot {
        IAdsProvider* provider = nullptr;
        // Set when the adapter is a world object: the slot is dead once it is destroyed.
        engine::Ref<engine::Object> object;
        bool tracked = false;
    };

    // True (after the error line) when the account refuses the request.
    bool RefuseWithoutAccount() const;
    // Calls a registered parameterless operation of the primary adapter on
    // this object, turning null-reference failures into a log line when asked.
    bool CallPrimaryAdapter(const char* operation, bool catchNullReference);

    std::vector<ProviderSlot> _adsProviders;
    bool _checkSceneIsAlreadyInLoading = false;
    int32_t _userAge = 0;
    bool _isAllAdsProviderAdded = false;
    bool _crossPromotionStarted = false;
    engine::Ref<engine::GameObject> _internetConnectivityPanel;
    engine::Ref<engine::GameObject> _consentDialogInstance;
};

ENGINE_ENUM_NAMES(AdsManager::Account, {"GooglePlay", 0}, {"AppStore", 1}, {"Amazon", 2}, {"None", 3})
ENGINE_ENUM_NAMES(AdsManager::SplashSceneSwitcher, {"Enable", 0}, {"Disable", 1})
ENGINE_ENUM_NAMES(AdsManager::BannerPlacement, {"Top", 0}, {"Bottom", 1})
ENGINE_ENUM_NAMES(AdsManager::BannerInitState, {"AutoInitialize", 0}, {"ManualInitialize", 1}, {"Disable", 2})
ENGINE_ENUM_NAMES(AdsManager::BannerType, {"Adaptive", 0}, {"Banner", 1})
ENGINE_ENUM_NAMES(AdsManager::NetworkType, {"None", 0}, {"Admob", 1}, {"Applovin", 2})
ENGINE_ENUM_NAMES(AdsManager::UserConsent, {"ShowConsent", 0}, {"None", 1})
ENGINE_ENUM_NAMES(AdsManager::AdmobAdPlacements, {"AppOpenPlacement", 0}, {"RewardedPlacement", 1},
                  {"AllPlacements", 2}, {"None", 3})
ENGINE_ENUM_NAMES(AdsManager::AdmobRectBannerPlacement, {"TopLeft", 0}, {"TopCenter", 1}, {"TopRight", 2},
                  {"Center", 3}, {"BottomLeft", 4}, {"BottomCenter", 5}, {"BottomRight", 6}, {"Custom", 7})
