/*
 * Turns remote-configuration notifications into running ad adapters and spreads ad requests over
 * them. A loaded notification passes through SetAdNetworkValues to the consent gate in
 * InitializingAds; InitializeAds then builds the adapters and a coroutine starts them. Requests
 * walk the snapshot from AdsProviders, which leaves out destroyed adapters. Awake has to run
 * first, because it claims Instance, arms the splash timer and makes the subscriptions. The splash
 * timer runs independently of the consent gate, so the main scene can arrive before any network
 * adapter exists.
 */
#include "adsmanager/Runtime/AdsManager.h"

#include <optional>

#include "adsmanager/Runtime/Ad Adapters/CrossPromotionAdsProvider.h"
#include "adsmanager/Runtime/AdmobRectBanner.h"
#include "adsmanager/Runtime/CrossPromotion/CrossPromotionManager.h"
#include "adsmanager/Runtime/MRecBanner.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/Prefab.h"
#include "engine/device/Network.h"
#include "engine/device/PlayerPrefs.h"
#include "remoteconfig/Runtime/RemoteConfigManager.h"

namespace {

constexpr double kNoRewardPanelSeconds = 1.5;
constexpr double kConnectivityPanelDelay = 1.0;
constexpr float kAdapterStartStaggerSeconds = 3.0f;  // real time
// OnConsentUser stores 1 under this key; a missing entry is read as 0, which means not yet asked
// or not agreed.
constexpr const char* kConsentPref = "consent";

// A remote network value names a NetworkType only when it is 0, 1 or 2.
std::optional<AdsManager::NetworkType> NetworkFromRemote(int64_t value) {
    // The range is tested on the 64-bit value before the cast, so 4294967297, which would narrow
    // to 1, gives nullopt just as -1 and 3 do. Applovin is the upper bound here, so a network
    // added after it needs this test moved along.
    if (value < 0 || value > static_cast<int64_t>(AdsManager::NetworkType::Applovin)) return std::nullopt;
    return static_cast<AdsManager::NetworkType>(value);
}

// An adapter without static interstitials (the house ads) says so with
// NotImplementedError; for the walk that is "not available", not the end.
bool StaticInterstitialReady(IAdsProvider* provider) {
    try {
        return provider->CheckStaticInterstitialIsAvailable();
    } catch (const engine::NotImplementedError&) {
        // No other exception type is caught, so a different failure leaves the walk and reaches
        // the caller of the facade.
        return false;
    }
}

}  // namespace

// The names are strings that other code may look up, so renaming a member and its entry are
// separate decisions. The two events, the static adapter names, the configuration object and the
// private state are not registered.
void AdsManager::Describe(engine::TypeInfo<AdsManager>& t) {
    t.Field("admobBannerID", &AdsManager::admobBannerID);
    t.Field("admobRectBannerID", &AdsManager::admobRectBannerID);
    t.Field("admobInterstitialID", &AdsManager::admobInterstitialID);
    t.Field("admobStaticInterstitialID", &AdsManager::admobStaticInterstitialID);
    t.Field("admobRewardedID", &AdsManager::admobRewardedID);
    t.Field("admobNativeID", &AdsManager::admobNativeID);
    t.Field("admobAppOpenID", &AdsManager::admobAppOpenID);
    t.Field("admobAdPlacement", &AdsManager::admobAdPlacement);
    t.Field("admobRectBannerPlacement", &AdsManager::admobRectBannerPlacement);
    t.Field("admobRectBannerCustomPosition", &AdsManager::admobRectBannerCustomPosition);
    t.Field("enableAdmobTestAds", &AdsManager::enableAdmobTestAds);
    t.Field("maxSdkKey", &AdsManager::maxSdkKey);
    t.Field("bannerAdUnitId", &AdsManager::bannerAdUnitId);
    t.Field("interstitialAdUnitId", &AdsManager::interstitialAdUnitId);
    t.Field("rewardedAdUnitId", &AdsManager::rewardedAdUnitId);
    t.Field("appOpenAdUnitId", &AdsManager::appOpenAdUnitId);
    t.Field("mRecAdUnitId", &AdsManager::mRecAdUnitId);
    t.Field("enableApplovinTestAds", &AdsManager::enableApplovinTestAds);
    t.Field("accountName", &AdsManager::accountName);
    t.Field("bannerInitState", &AdsManager::bannerInitState);
    t.Field("bannerPlacement", &AdsManager::bannerPlacement);
    t.Field("bannerType", &AdsManager::bannerType);
    t.Field("bannerNetworkType", &AdsManager::bannerNetworkType);
    t.Field("interstitialNetworkType", &AdsManager::interstitialNetworkType);
    t.Field("rewardedNetworkType", &AdsManager::rewardedNetworkType);
    t.Field("appOpenNetworkType", &AdsManager::appOpenNetworkType);
    t.Field("isReadyToShowAppOpen", &AdsManager::isReadyToShowAppOpen);
    t.Field("isSceneSwitchedForAppOpen", &AdsManager::isSceneSwitchedForAppOpen);
    t.Field("splashSceneSwitch", &AdsManager::splashSceneSwitch);
    t.Field("splashSceneSwitchTime", &AdsManager::splashSceneSwitchTime);
    t.Field("noRewardAdPanel", &AdsManager::noRewardAdPanel);
    t.Field("userConsent", &AdsManager::userConsent);
    t.Field("consentDialogue", &AdsManager::consentDialogue);
    t.Field("privacyPolicyLink", &AdsManager::privacyPolicyLink);
    t.Field("termOfUseLink", &AdsManager::termOfUseLink);
    t.Field("bannerRemoteConfigId", &AdsManager::bannerRemoteConfigId);
    t.Field("adaptiveBannerRemoteConfigId", &AdsManager::adaptiveBannerRemoteConfigId);
    t.Field("interstitialRemoteConfigId", &AdsManager::interstitialRemoteConfigId);
    t.Field("rewardRemoteConfigId", &AdsManager::rewardRemoteConfigId);
    t.Field("appOpenRemoteConfigId", &AdsManager::appOpenRemoteConfigId);
    t.Field("internetConnectivity", &AdsManager::internetConnectivity);
    t.Field("internetConnectivityState", &AdsManager::internetConnectivityState);
    t.Field("internetConnectivityPanelPrefab", &AdsManager::internetConnectivityPanelPrefab);

    // Some of these names recur as strings in the Invoke and CancelInvoke calls below, so a rename
    // has to be made in both places.
    t.Operation("CheckInternetConnectionStatus", &AdsManager::CheckInternetConnectionStatus);
    t.Operation("LoadMainScene", &AdsManager::LoadMainScene);
    t.Operation("LoadScene", &AdsManager::LoadScene);
    t.Operation("LoadSceneOnAppOpenCloseOnStart", &AdsManager::LoadSceneOnAppOpenCloseOnStart);
    t.Operation("ShowInternetConnectivityPanel", &AdsManager::ShowInternetConnectivityPanel);
    t.Operation("StartCrossPromotion", &AdsManager::StartCrossPromotion);
    t.Operation("HideBanner", &AdsManager::HideBanner);
    t.Operation("DestroyBanner", &AdsManager::DestroyBanner);
    t.Operation("ShowHideBanner", &AdsManager::ShowHideBanner);
    t.Operation("ShowBannerAtTop", &AdsManager::ShowBannerAtTop);
    t.Operation("ShowBannerAtBottom", &AdsManager::ShowBannerAtBottom);
    t.Operation("ShowRectBanner", &AdsManager::ShowRectBanner);
    t.Operation("HideRectBanner", &AdsManager::HideRectBanner);
}

// --- lifetime and the splash switch

void AdsManager::Awake() {
    // Returning before the subscriptions and timers below keeps a duplicate from reacting to
    // notifications while its object is being removed. An empty Instance, or one that is already
    // this object, lets Awake go on.
    if (Instance && Instance.Get() != this) {
        // A second copy of the splash scene never yields a second facade.
        engine::Destroy(gameObject());
        return;
    }
    Instance = this;
    engine::DontDestroyOnLoad(gameObject());
    // The splash timer is armed without waiting for remote values or consent, so a silent
    // configuration service cannot hold the player on the splash scene.
    LoadMainScene();
    // Ends with the facade.
    RemoteConfigManager::FirebaseRemoteConfigLoadedEvent.Connect(
        this,
        [this](const std::shared_ptr<RemoteConfigObject>& config) { OnFirebaseRemoteConfigLoaded(config); });
    RemoteConfigManager::FirebaseRemoteConfigUpdatedEvent.Connect(
        this,
        [this](const std::shared_ptr<RemoteConfigObject>& config) { OnFirebaseRemoteConfigUpdated(config); });
    // The ads start-up's house-ad step, once every object of the scene exists.
    Invoke("StartCrossPromotion", 0);
}

void AdsManager::LoadMainScene() {
    // The first call alone can arm the timer, and it sets the latch whichever way
    // splashSceneSwitch stands, so that setting must have its final value by then.
    if (_checkSceneIsAlreadyInLoading) return;
    _checkSceneIsAlreadyInLoading = true;
    if (splashSceneSwitch == SplashSceneSwitcher::Enable) Invoke("LoadScene", splashSceneSwitchTime);
}

// Reached from the splash timer or from LoadSceneOnAppOpenCloseOnStart, whichever comes first.
void AdsManager::LoadScene() {
    engine::Log::Info("Next Scene Loaded...");
    // Index 1 is the second scene of the build list. With a count of 1 there is nothing to move on
    // to, and the remaining steps still run.
    if (engine::SceneManager::sceneCountInBuildSettings() >= 2) engine::SceneManager::LoadScene(1);
    // Raised before the primary adapter is called below, so code run by LoadAdsPlacements reads
    // the switch as already made.
    isSceneSwitchedForAppOpen = true;
    // The timer may fire while consent is still open, when no primary adapter exists; the call is
    // then left out. Passing false lets a null-reference failure travel on, which would end
    // LoadScene before the panel is made.
    if (FindComponentNamed(primaryAdapterTypeName)) CallPrimaryAdapter("LoadAdsPlacements", false);
    if (!internetConnectivityPanelPrefab) {
        engine::Log::Error(
            "AdsManager : no internetConnectivityPanelPrefab set, the no-internet panel is left out");
        return;
    }
    // A child of the surviving object, so the panel lives as long as the facade.
    _internetConnectivityPanel = engine::Instantiate(*internetConnectivityPanelPrefab, gameObject());
}

void AdsManager::LoadSceneOnAppOpenCloseOnStart() {
    if (splashSceneSwitch != SplashSceneSwitcher::Enable) return;
    // Drops the pending timer, so the switch made here is not followed by a second one when
    // splashSceneSwitchTime runs out.
    CancelInvoke("LoadScene");
    LoadScene();
}

// --- start-up from the remote values

void AdsManager::OnFirebaseRemoteConfigLoaded(
    const std::shared_ptr<RemoteConfigObject>& firebaseRemoteConfig) {
    // Stored before any value is read, because a value that fails to convert throws and would skip
    // the lines after it.
    FirebaseRemoteConfigObject = firebaseRemoteConfig;
    // The networks and banner type are written before the consent gate opens, so adapters created
    // in this pass find them in place.
    SetAdNetworkValues(firebaseRemoteConfig, true);
    InternetConnectivity(firebaseRemoteConfig);
}

void AdsManager::OnFirebaseRemoteConfigUpdated(
    const std::shared_ptr<RemoteConfigObject>& firebaseRemoteConfig) {
    // The false argument keeps an update away from the consent gate: changed values take effect in
    // the fields, but no dialog opens and no adapter is created.
    SetAdNetworkValues(firebaseRemoteConfig, false);
    InternetConnectivity(firebaseRemoteConfig);
}

void AdsManager::SetAdNetworkValues(const std::shared_ptr<RemoteConfigObject>& firebaseRemoteConfig,
                                    bool initAds) {
    // The set of keys is asked anew for each value, as the client may change between reads.
    auto has = [&](const std::string& key) {
        // A null configuration counts as having no keys. A loaded notification that carries null
        // therefore keeps the networks as they are and still goes on to the consent gate.
        return firebaseRemoteConfig && firebaseRemoteConfig->Keys().contains(key);
    };
    // A missing key or an unknown number leaves the target unchanged. With Admob authored, a
    // remote 7 keeps Admob, a remote 2 changes it to Applovin, and a remote 0 sets None.
    auto network = [&](const std::string& key, NetworkType& target) {
        if (!has(key)) return;
        if (auto value = NetworkFromRemote(firebaseRemoteConfig->GetValue(key).LongValue())) target = *value;
    };
    // The order matters when a read throws: the targets handled before it keep their new values,
    // while the later ones, the banner type and the consent gate are not reached.
    network(bannerRemoteConfigId, bannerNetworkType);
    network(interstitialRemoteConfigId, interstitialNetworkType);
    network(rewardRemoteConfigId, rewardedNetworkType);
    network(appOpenRemoteConfigId, appOpenNetworkType);
    // Rewritten on every pass: without the key the banner is a standard one.
    bannerType = has(adaptiveBannerRemoteConfigId) &&
                         firebaseRemoteConfig->GetValue(adaptiveBannerRemoteConfigId).BooleanValue()
                     ? BannerType::Adaptive
                     : BannerType::Banner;
    if (initAds) InitializingAds();
}

void AdsManager::InternetConnectivity(const std::shared_ptr<RemoteConfigObject>& firebaseRemoteConfig) {
    // Unlike the banner type, this switch keeps its last value when the configuration is null or
    // lacks the key.
    if (!firebaseRemoteConfig) return;
    if (firebaseRemoteConfig->Keys().contains(internetConnectivity))
        internetConnectivityState = firebaseRemoteConfig->GetValue(internetConnectivity).BooleanValue();
}

void AdsManager::InitializingAds() {
    isReadyToShowAppOpen = true;
    // The listener holds a Ref and tests it before use, so an invocation after the facade is
    // destroyed does nothing.
    engine::Ref<AdsManager> self(this);
    OnLoadSceneOnAppOpenCloseOnStart.AddListener([self] {
        if (self) self->LoadSceneOnAppOpenCloseOnStart();
    });
    switch (userConsent) {
        case UserConsent::ShowConsent:
            // An agreement from an earlier run skips the dialog. Just the flag is stored, not the
            // age, so GetUserCurrentAge returns 0 in such a run.
            if (engine::PlayerPrefs::GetInt(kConsentPref, 0) >= 1) {
                InitializeAds();
                return;
            }
            if (!consentDialogue) {
                engine::Log::Error(
                    "AdsManager : no consentDialogue set, the ads wait for a consent never asked");
                return;
            }
            // An active dialog counts as unanswered and is kept. A destroyed one makes the Ref
            // test false, so a new dialog is created below.
            if (_consentDialogInstance && _consentDialogInstance->activeSelf()) {
                engine::Log::Info("AdsManager : the age dialog is still open");
                return;
            }
            // One that was answered but refused (no account) makes way for a fresh one.
            if (_consentDialogInstance) engine::Destroy(_consentDialogInstance.Get());
            _consentDialogInstance = engine::Instantiate(*consentDialogue);
            if (!_consentDialogInstance)
                return;  // the load error says why; the next notification tries again
            // At the root, and kept across the switch to the main scene: a
            // player still answering when the splash timer fires keeps the
            // question, and no tap meant for it lands on the menu.
            engine::DontDestroyOnLoad(_consentDialogInstance.Get());
            engine::Log::Info("AdsManager : asking the player's age");
            return;
        case UserConsent::None:
            // In this mode nobody is asked, and the stored consent is neither read nor written.
            InitializeAds();
            return;
    }
}

void AdsManager::OnConsentUser(bool consentStatus, int32_t userAge) {
    // A refusal stores nothing and creates no adapters, so a later loaded notification can ask
    // again once the dialog is no longer active.
    if (!consentStatus) return;
    // Tested before anything is written, so the stored flag never records a consent that the
    // missing account turned down.
    if (RefuseWithoutAccount()) return;
    engine::PlayerPrefs::SetInt(kConsentPref, 1);
    // The age has to be in place before InitializeAds, so that adapters can read it through
    // GetUserCurrentAge as they are created and started.
    _userAge = userAge;
    engine::Log::Info("AdsManager : consent stored (age " + std::to_string(userAge) + ")");
    InitializeAds();
}

void AdsManager::InitializeAds() {
    // The consent answer and each later loaded notification can both lead here; this latch keeps
    // them from adding a second set of adapters.
    if (_isAllAdsProviderAdded) return;
    // Adapters that joined earlier (the house ads) go behind the networks':
    // they fill only when no network does, and they are started already.
    std::vector<ProviderSlot> earlier = std::move(_adsProviders);
    // A moved-from vector is valid but its contents are unspecified, so it is emptied explicitly
    // before the new adapters are appended.
    _adsProviders.clear();
    // Primary before mediation is also the order in which full-screen requests ask them, so
    // swapping these lines changes which network is preferred.
    AddAdapterNamed(primaryAdapterTypeName);
    AddAdapterNamed(mediationAdapterTypeName);
    // Counts the adapters that really joined, from 0 to 2. If the primary type is not registered
    // and one house-ad adapter waits in earlier, created is 1 and the list becomes mediation,
    // house ads; the coroutine then starts just the first.
    const size_t created = _adsProviders.size();
    for (ProviderSlot& slot : earlier) _adsProviders.push_back(std::move(slot));
    // Means that the adapters are in the list, not that they are started; the last one may still
    // be waiting its turn.
    _isAllAdsProviderAdded = true;
    StartCoroutine(InitializeAdEnumerator(created));
}

void AdsManager::AddAdapterNamed(const std::string& typeName) {
    const engine::TypeDesc* desc = engine::TypeRegistry::Global().Find(typeName);
    // A registered type without a create function cannot be built by name, so it is treated like
    // an unknown one.
    if (!desc || !desc->create) {
        engine::Log::Error("AdsManager : no adapter type " + typeName + " is registered; it is left out");
        return;
    }
    std::unique_ptr<engine::Component> component = desc->create();
    // A cast across to the adapter interface, which works when the component class also derives
    // from IAdsProvider. On failure the unique_ptr still owns the component and frees it on
    // return.
    auto* provider = dynamic_cast<IAdsProvider*>(component.get());
    if (!provider) {
        engine::Log::Error("AdsManager : " + typeName + " is no ad adapter; it is left out");
        return;
    }
    // Ownership passes to the facade's object here. The provider pointer taken above stays valid,
    // as moving the unique_ptr does not move the component itself.
    gameObject()->AttachComponent(std::move(component), true);
    AddAdsProvider(provider);
}

engine::Routine AdsManager::InitializeAdEnumerator(size_t count) {
    // By index into the list, whose first `count` slots are the adapters to
    // start; a destroyed one is skipped.
    for (size_t i = 0; i < count && i < _adsProviders.size(); ++i) {
        // This reference must not be used after the co_await: an adapter added during the wait can
        // make the vector reallocate.
        const ProviderSlot& slot = _adsProviders[i];
        if (slot.tracked && !slot.object) continue;
        slot.provider->Initialize();
        // With two adapters the first starts at once and the second 3 seconds later. A destroyed
        // adapter is passed over without a wait, and the pause continues when game time is
        // stopped.
        co_await engine::WaitForSecondsRealtime{kAdapterStartStaggerSeconds};
    }
}

void AdsManager::StartCrossPromotion() {
    const auto settings = CrossPromotionManager::Settings::FromServices();
    // House ads that are not configured are a normal case, so this leaves without an error line.
    if (!settings.Enabled()) return;
    if (!CrossPromotionManager::Instance) {
        engine::Log::Error("AdsManager : house ads are configured but no CrossPromotionManager exists");
        return;
    }
    // The latch comes after the checks above, so a call that failed for want of settings or a
    // manager can be repeated later with effect.
    if (_crossPromotionStarted) return;
    _crossPromotionStarted = true;
    // The house-ad engine finds its adapter on this object, routed or not.
    auto* adapter = gameObject()->GetComponent<CrossPromotionAdsProvider>();
    if (!adapter) adapter = gameObject()->AddComponent<CrossPromotionAdsProvider>();
    // Joining before InitializeAds is fine, since that method moves earlier adapters behind the
    // networks; joining after it appends at the end. House ads come last either way.
    if (settings.fillWhenNoNetwork) AddAdsProvider(adapter);
    // Started here because InitializeAdEnumerator counts just the network adapters and would leave
    // this one out.
    adapter->Initialize();
    // Loading begins last, when the adapter is already on the object and initialized for the
    // engine to find.
    CrossPromotionManager::Instance->StartLoading(settings);
}

// --- connectivity

void AdsManager::CheckInternetConnectionStatus() {
    // Nothing cancels the call: every check made while offline schedules one more.
    if (internetConnectivityState &&
        engine::Network::GetReachability() == engine::Network::Reachability::NotReachable)
        Invoke("ShowInternetConnectivityPanel", kConnectivityPanelDelay);
}

void AdsManager::ShowInternetConnectivityPanel() {
    // The panel exists only after LoadScene has run with a prefab set; a check made earlier, or
    // without the prefab, ends here silently.
    if (_internetConnectivityPanel) _internetConnectivityPanel->SetActive(true);
}

// --- adapters

void AdsManager::AddAdsProvider(IAdsProvider* provider) {
    // Refused at the door because the walks below call through the pointers without testing them.
    if (!provider) throw engine::NullReferenceError("AdsManager.AddAdsProvider: provider is null");
    ProviderSlot slot;
    slot.provider = provider;
    // Tells world objects from plain C++ adapters. For a plain one tracked stays false, which
    // keeps its empty object reference from being read as destroyed.
    if (auto* object = dynamic_cast<engine::Object*>(provider)) {
        slot.object = object;
        slot.tracked = true;
    }
    // Duplicates are not filtered: an adapter added twice would receive each banner request twice.
    _adsProviders.push_back(std::move(slot));
}

std::vector<IAdsProvider*> AdsManager::AdsProviders() const {
    // Callers walk a copy, so an adapter that adds another one during a request does not disturb
    // the loop. Liveness is tested just once, when the copy is made.
    std::vector<IAdsProvider*> live;
    live.reserve(_adsProviders.size());
    for (const auto& slot : _adsProviders)
        if (!slot.tracked || slot.object) live.push_back(slot.provider);
    return live;
}

std::string AdsManager::ProviderName(const IAdsProvider* provider) {
    if (!provider) return "null";
    if (auto* c = dynamic_cast<const engine::Component*>(provider)) {
        // A component of type AdMobAdsProvider on an object called Ads would read as Ads
        // (AdMobAdsProvider), if TypeName returns the plain type name.
        if (c->gameObject()) return c->gameObject()->name + " (" + c->TypeName() + ")";
        return c->TypeName();
    }
    // Dereferencing gives typeid the dynamic type rather than the interface. The namespace is then
    // cut off: in ads::HouseProvider the last separator is at 3, so the name from 5 on,
    // HouseProvider, remains.
    std::string name = engine::DemangledTypeName(typeid(*provider).name());
    if (auto pos = name.rfind("::"); pos != std::string::npos) name = name.substr(pos + 2);
    return name;
}

engine::Component* AdsManager::FindComponentNamed(const std::string& typeName) const {
    for (const auto& c : gameObject()->components()) {
        // Destroyed components can still be in the object's list, so they are passed over here.
        if (c->IsDestroyed()) continue;
        const engine::TypeDesc* desc = engine::TypeRegistry::Global().Of(*c);
        // The registered name must match exactly, so a subclass registered under another name is
        // not found. The first match wins, and the returned pointer is borrowed from the object.
        if (desc && desc->name == typeName) return c.get();
    }
    return nullptr;
}

bool AdsManager::CallPrimaryAdapter(const char* operation, bool catchNullReference) {
    engine::Component* adapter = FindComponentNamed(primaryAdapterTypeName);
    // No error line here: before consent the adapter's absence is an ordinary state.
    if (!adapter) return false;
    // The descriptor needs no null test, because FindComponentNamed has just matched this
    // component through it.
    const engine::OpDesc* op = engine::TypeRegistry::Global().Of(*adapter)->FindOp(operation);
    if (!op) {
        engine::Log::Error("AdsManager : " + primaryAdapterTypeName + " has no operation " + operation);
        return false;
    }
    if (!catchNullReference) {
        op->call(*adapter, nullptr);
        return true;
    }
    try {
        op->call(*adapter, nullptr);
    } catch (const engine::NullReferenceError& e) {
        engine::Log::Info(e.what());
    }
    // True says that the operation was found and called, even when it ended in a caught
    // null-reference failure.
    return true;
}

bool AdsManager::RefuseWithoutAccount() const {
    if (accountName != Account::None) return false;
    engine::Log::Error("No Account Selected!");
    return true;
}

// --- banners

void AdsManager::ShowBanner(const AdCallback& onComplete, const AdCallback& onSkipped,
                            const AdCallback& onFailed) {
    if (RefuseWithoutAccount()) return;
    for (IAdsProvider* provider : AdsProviders()) {
        // Each adapter receives the same callbacks, so one request can make them fire more than
        // once.
        provider->ShowBannerAd(onComplete, onSkipped, onFailed);
        engine::Log::Info("AdsManager : Showing Banner Ad... " + ProviderName(provider));
    }
    // The two rectangle widgets are not part of the adapter list, so they are driven separately
    // and only while an instance is set.
    if (MRecBanner::Instance) MRecBanner::Instance->ShowHideBanner();
    if (AdmobRectBanner::Instance) ShowRectBanner();
}

void AdsManager::HideBanner() {
    if (RefuseWithoutAccount()) return;
    for (IAdsProvider* provider : AdsProviders()) provider->HideBanner();
    if (MRecBanner::Instance) MRecBanner::Instance->HideMRecBanner();
    if (AdmobRectBanner::Instance) HideRectBanner();
}

void AdsManager::DestroyBanner() {
    if (RefuseWithoutAccount()) return;
    // The rectangle widgets are left alone here, unlike in HideBanner.
    for (IAdsProvider* provider : AdsProviders()) provider->DestroyBanner();
    engine::Log::Info("Destroy Banner");
}

void AdsManager::ShowHideBanner() {
    if (RefuseWithoutAccount()) return;
    for (IAdsProvider* provider : AdsProviders()) provider->ShowHideBanner();
}

void AdsManager::LoadBannerAd(IAdsProvider* adProvider) {
    // A null adProvider matches no entry, since the list holds no null pointers, so every live
    // adapter is then asked to load.
    for (IAdsProvider* provider : AdsProviders()) {
        if (provider == adProvider)
            engine::Log::Info("discarding the banner for  : " + ProviderName(provider));
        else if (bannerInitState == BannerInitState::AutoInitialize)
            provider->LoadBannerAD();
    }
}

bool AdsManager::CheckBannerIsAvailable(IAdsProvider* adProvider) {
    // The account is not looked at, so this can report a banner that ShowBanner would refuse to
    // show.
    for (IAdsProvider* provider : AdsProviders())
        if (provider != adProvider && provider->CheckBannerIsAvailable()) return true;
    return false;
}

void AdsManager::ShowBannerAtTop() {
    DestroyBanner();
    // Changed between the teardown and the new request, so the banner is shown under the new
    // placement. The value is stored even when a missing account refuses both calls.
    bannerPlacement = BannerPlacement::Top;
    ShowBanner(nullptr, nullptr, nullptr);
}

void AdsManager::ShowBannerAtBottom() {
    DestroyBanner();
    bannerPlacement = BannerPlacement::Bottom;
    ShowBanner(nullptr, nullptr, nullptr);
}

void AdsManager::ShowRectBanner() {
    CallPrimaryAdapter("ShowRectBanner", true);
}

void AdsManager::HideRectBanner() {
    // AdmobRectBanner calls this as it is disabled, which can happen while the facade's own object
    // is inactive; the adapter is then left untouched.
    if (!gameObject()->activeInHierarchy()) return;
    CallPrimaryAdapter("HideRectBanner", true);
}

// --- full-screen ads

void AdsManager::ShowInterstitial(const AdCallback& onComplete, const AdCallback& onSkipped,
                                  const AdCallback& onFailed, const std::string& /*ironSourcePlacement*/) {
    if (RefuseWithoutAccount()) return;
    for (IAdsProvider* provider : AdsProviders())
        if (provider->CheckInterstitialIsAvailable()) {
            // The walk ends at the first ready adapter. With primary, mediation and house ads in
            // that order and just the last two ready, mediation shows. If its show fails, no other
            // adapter is tried.
            provider->ShowInterstitialAd(onComplete, onSkipped, onFailed);
            return;
        }
}

void AdsManager::ShowStaticInterstitial(const AdCallback& onComplete, const AdCallback& onSkipped,
                                        const AdCallback& onFailed,
                                        const std::string& /*ironSourcePlacement*/) {
    if (RefuseWithoutAccount()) return;
    for (IAdsProvider* provider : AdsProviders())
        if (StaticInterstitialReady(provider)) {
            provider->ShowStaticInterstitialAd(onComplete, onSkipped, onFailed);
            return;
        }
}

void AdsManager::ShowRewardAd(const AdCallback& onComplete, const AdCallback& onSkipped,
                              const AdCallback& onFailed, const std::string& /*ironSourcePlacement*/) {
    if (RefuseWithoutAccount()) return;
    for (IAdsProvider* provider : AdsProviders())
        if (provider->CheckRewardIsAvailable()) {
            provider->ShowRewardedAd(onComplete, onSkipped, onFailed);
            return;
        }
    if (!noRewardAdPanel) return;
    // The panel is made a child of the facade's object, so a scene change does not take it away
    // early. Instantiate may yield null, and then there is nothing to schedule for removal.
    if (engine::GameObject* panel = engine::Instantiate(*noRewardAdPanel, gameObject()))
        engine::Destroy(panel, kNoRewardPanelSeconds);
}

bool AdsManager::CheckInterstitialIsAvailable() {
    // Tests the account directly, so asking repeatedly without one leaves no error lines, unlike
    // CheckRewardIsAvailable.
    if (accountName == Account::None) return false;
    for (IAdsProvider* provider : AdsProviders())
        if (provider->CheckInterstitialIsAvailable()) return true;
    return false;
}

bool AdsManager::CheckStaticInterstitialIsAvailable() {
    if (accountName == Account::None) return false;
    for (IAdsProvider* provider : AdsProviders())
        if (StaticInterstitialReady(provider)) return true;
    return false;
}

bool AdsManager::CheckRewardIsAvailable() {
    // Without an account this also writes the error line, so each query made in that state is
    // logged.
    if (RefuseWithoutAccount()) return false;
    for (IAdsProvider* provider : AdsProviders())
        if (provider->CheckRewardIsAvailable()) return true;
    return false;
}
