// The ads start-up: remote values choosing a network per format, the
// connectivity switch, the consent gate, adapter creation on the facade's
// object and their staggered start on real time.
#include <gtest/gtest.h>

#include "AdsTestSupport.h"
#include "engine/core/Errors.h"
#include "engine/core/World.h"
#include "engine/device/PlayerPrefs.h"
#include "engine/time/Time.h"
#include "remoteconfig/Runtime/RemoteConfigManager.h"

namespace {

using adstest::AdsWorld;
using Network = AdsManager::NetworkType;
using Config = std::shared_ptr<sdk::remoteconfig::RemoteConfig>;

// Wrapped in an "object" key like a template file; Facade takes out the inner part to build the
// prefab.
constexpr const char* kDialog = R"({"object": {"name": "ConsentDialog"}})";

// While alive (made after the AdsWorld, whose set-up names the fake
// adapters): the start-up creates the scripted adapters, the notifications
// start empty and nothing is stored.
struct ScriptedStartup {
    // The notifications and adapter names are static and so shared by all tests. This has to run
    // before the facade is made, because clearing the notifications later would also drop the
    // facade's own handlers.
    ScriptedStartup() {
        engine::PlayerPrefs::DeleteAll();
        RemoteConfigManager::FirebaseRemoteConfigLoadedEvent.Clear();
        RemoteConfigManager::FirebaseRemoteConfigUpdatedEvent.Clear();
        AdsManager::primaryAdapterTypeName = "ScriptedPrimaryAdapter";
        AdsManager::mediationAdapterTypeName = "ScriptedMediationAdapter";
    }
    // Takes back what outlives a single test: handlers of a facade that is going away, stored
    // consent, and the time scale that the stagger test sets to 0.
    ~ScriptedStartup() {
        RemoteConfigManager::FirebaseRemoteConfigLoadedEvent.Clear();
        RemoteConfigManager::FirebaseRemoteConfigUpdatedEvent.Clear();
        engine::PlayerPrefs::DeleteAll();
        engine::Time::SetTimeScale(1);
    }
};

// Raised as RemoteConfigManager raises them.
void Loaded(const Config& c) {
    // Tests call this in place of a real fetch. The handlers run inside Emit, so the results can
    // be checked right afterwards and exceptions come back to the test.
    RemoteConfigManager::FirebaseRemoteConfigLoadedEvent.Emit(c);
}
void Updated(const Config& c) {
    RemoteConfigManager::FirebaseRemoteConfigUpdatedEvent.Emit(c);
}

// The facade's start-up with the scripted adapters standing in for the two
// networks' ones, and a dialog template of one object.
class AdsStartup : public ::testing::Test {
  protected:
    AdsManager* Facade(nlohmann::json fields) {
        // emplace leaves an existing key alone, so a test can still pass its own account; only a
        // missing one becomes GooglePlay.
        fields.emplace("accountName", "GooglePlay");
        AdsManager* ads = w.MakeFacade(fields);
        // The dialog template is set in code after the facade exists. That is early enough,
        // because it is needed only when a loaded notification arrives.
        ads->consentDialogue = std::make_shared<engine::Prefab>(
            engine::Prefab{"consent.json", "ConsentDialog", nlohmann::json::parse(kDialog)["object"]});
        return ads;
    }
    // Counts root objects only, since the dialog is placed at the root of the scene. Objects
    // already destroyed but still listed are skipped, so a replaced dialog isn't counted twice.
    int Dialogs() {
        int n = 0;
        for (engine::GameObject* root : w.tw()->RootObjects())
            if (root->name == "ConsentDialog" && !root->IsDestroyed()) ++n;
        return n;
    }
    // Null until the start-up has created the adapters, so tests dereference it only after a
    // loaded notification that passes the consent gate.
    adstest::ScriptedPrimaryAdapter* Primary(AdsManager* ads) {
        return ads->gameObject()->GetComponent<adstest::ScriptedPrimaryAdapter>();
    }
    adstest::ScriptedMediationAdapter* Mediation(AdsManager* ads) {
        return ads->gameObject()->GetComponent<adstest::ScriptedMediationAdapter>();
    }

    // The order of these two members matters: the world sets its own adapter names first and scope
    // then overrides them. On the way out scope goes first, while the world is still there.
    AdsWorld w;
    ScriptedStartup scope;
};

struct RemoteCase {
    const char* name;
    std::map<std::string, std::string> values;  // empty with nullConfig
    bool nullConfig;
    // Fields laid over the authored set that the test starts from; it is used to rename the remote
    // keys.
    nlohmann::json authored;
    // The networks expected after the update, not inputs.
    Network banner, interstitial, rewarded, appOpen;
    AdsManager::BannerType bannerType;
};

// Gives GoogleTest a readable text for a failing parameter in place of a dump of the whole struct.
void PrintTo(const RemoteCase& c, std::ostream* os) {
    *os << c.name;
}

class RemoteValues : public AdsStartup, public ::testing::WithParamInterface<RemoteCase> {};

TEST_P(RemoteValues, SetTheNetworksAndTheBannerType) {
    const RemoteCase& c = GetParam();
    // Each format starts from a value other than None, so a format left alone by the update can be
    // told from one that was reset.
    nlohmann::json authored = {{"bannerNetworkType", "Admob"},
                               {"interstitialNetworkType", "Applovin"},
                               {"rewardedNetworkType", "Admob"},
                               {"appOpenNetworkType", "Applovin"},
                               {"bannerType", "Adaptive"}};
    // Cases without extra fields hold a null JSON value, and update() throws for anything but an
    // object, so they have to be skipped.
    if (c.authored.is_object()) authored.update(c.authored);
    AdsManager* ads = Facade(authored);
    Config config = c.nullConfig ? nullptr : w.Config(c.values);
    // Raises the updated notification and not the loaded one, so only the values are applied and
    // neither consent nor adapters come into play.
    Updated(config);
    EXPECT_EQ(ads->bannerNetworkType, c.banner);
    EXPECT_EQ(ads->interstitialNetworkType, c.interstitial);
    EXPECT_EQ(ads->rewardedNetworkType, c.rewarded);
    EXPECT_EQ(ads->appOpenNetworkType, c.appOpen);
    EXPECT_EQ(ads->bannerType, c.bannerType);
    // An update never starts the ads.
    EXPECT_FALSE(ads->isAllAdsProviderAdded());
    EXPECT_EQ(Dialogs(), 0);
}

using BT = AdsManager::BannerType;
// The numbers map to the networks as 0 None, 1 Admob, 2 Applovin. In AllFourAndAdaptive banner "2"
// gives Applovin and reward "0" gives None, while 3 and -1 in the next case are outside the range
// and leave the authored network. The banner type behaves differently: it is set on every update,
// and anything but a present "true" ends in Banner.
INSTANTIATE_TEST_SUITE_P(
    Cases, RemoteValues,
    ::testing::Values(RemoteCase{"AllFourAndAdaptive",
                                 {{"banner", "2"},
                                  {"interstitial", "1"},
                                  {"reward", "0"},
                                  {"appOpen", "1"},
                                  {"adaptiveBanner", "true"}},
                                 false,
                                 {},
                                 Network::Applovin,
                                 Network::Admob,
                                 Network::None,
                                 Network::Admob,
                                 BT::Adaptive},
                      RemoteCase{"OutOfRangeKeepsTheNetwork",
                                 {{"interstitial", "3"}, {"banner", "-1"}, {"adaptiveBanner", "false"}},
                                 false,
                                 {},
                                 Network::Admob,
                                 Network::Applovin,
                                 Network::Admob,
                                 Network::Applovin,
                                 BT::Banner},
                      RemoteCase{"MinusOneForTheInterstitial",
                                 {{"interstitial", "-1"}},
                                 false,
                                 {},
                                 Network::Admob,
                                 Network::Applovin,
                                 Network::Admob,
                                 Network::Applovin,
                                 BT::Banner},
                      // Without the key the authored Adaptive falls back to Banner.
                      RemoteCase{"NoAdaptiveBannerKey",
                                 {{"reward", "2"}},
                                 false,
                                 {},
                                 Network::Admob,
                                 Network::Applovin,
                                 Network::Applovin,
                                 Network::Applovin,
                                 BT::Banner},
                      RemoteCase{"NullConfiguration",
                                 {},
                                 true,
                                 {},
                                 Network::Admob,
                                 Network::Applovin,
                                 Network::Admob,
                                 Network::Applovin,
                                 BT::Banner},
                      // Renamed keys: the default names no longer count.
                      RemoteCase{"RenamedKeys",
                                 {{"banner", "0"}, {"bn", "2"}, {"adaptiveBanner", "true"}, {"wide", "true"}},
                                 false,
                                 {{"bannerRemoteConfigId", "bn"}, {"adaptiveBannerRemoteConfigId", "wide"}},
                                 Network::Applovin,
                                 Network::Applovin,
                                 Network::Admob,
                                 Network::Applovin,
                                 BT::Adaptive}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsStartup, LoadedKeepsTheObjectUpdatedLeavesItAndBothSwitchTheConnectivityCheck) {
    AdsManager* ads = Facade({{"userConsent", "None"}});
    Config on = w.Config({{"internetConnectivity", "true"}});
    Loaded(on);
    // Compares shared pointers, so this asks for the very object that was raised and not for one
    // with equal values.
    EXPECT_EQ(ads->FirebaseRemoteConfigObject, on);
    EXPECT_TRUE(ads->internetConnectivityState);

    Config off = w.Config({{"internetConnectivity", "false"}});
    Updated(off);
    // Only a loaded notification replaces the stored object; an update applies its values and
    // leaves the older object in place.
    EXPECT_EQ(ads->FirebaseRemoteConfigObject, on);
    EXPECT_FALSE(ads->internetConnectivityState);

    // Without the key, or without an object, the switch stays.
    ads->internetConnectivityState = true;
    Updated(w.Config({{"banner", "1"}}));
    EXPECT_TRUE(ads->internetConnectivityState);
    // A loaded notification with null does overwrite the stored object, but since it carries no
    // value, the connectivity switch isn't touched.
    Loaded(nullptr);
    EXPECT_EQ(ads->FirebaseRemoteConfigObject, nullptr);
    EXPECT_TRUE(ads->internetConnectivityState);
}

TEST_F(AdsStartup, WithoutStoredConsentEachLoadShowsADialogAndNoAdapterExistsUntilConfirmed) {
    AdsManager* ads = Facade({{"userConsent", "ShowConsent"}});
    Config config = w.Config({{"banner", "1"}});
    // The remote values are applied first and the gate is reached second, so the networks are
    // already chosen while the question is still open.
    Loaded(config);
    EXPECT_EQ(Dialogs(), 1);
    EXPECT_TRUE(ads->AdsProviders().empty());
    EXPECT_EQ(ads->bannerNetworkType, Network::Admob) << "the values are set before the gate";
    EXPECT_TRUE(w.tw()->Find("/ConsentDialog")) << "at the root of the scene";

    Loaded(config);  // a retry while the question is open asks it no second time
    EXPECT_EQ(Dialogs(), 1);
    EXPECT_TRUE(ads->AdsProviders().empty());

    // Stands in for the dialog's confirm. It stores the consent and the age and continues the
    // start-up that the gate had held back, so the adapters exist right after the call.
    ads->OnConsentUser(true, 27);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("consent"), 1);
    EXPECT_EQ(ads->GetUserCurrentAge(), 27);
    ASSERT_EQ(ads->AdsProviders().size(), 2u);
    // The list order is primary first, mediation second, and it decides who is asked first later.
    // The cast brings both sides to the interface pointer held in the list.
    EXPECT_EQ(ads->AdsProviders()[0], static_cast<IAdsProvider*>(Primary(ads)));
    EXPECT_EQ(ads->AdsProviders()[1], static_cast<IAdsProvider*>(Mediation(ads)));

    // Consent holds: a later notification makes no dialog and no new adapters.
    Loaded(config);
    EXPECT_EQ(Dialogs(), 1);
    EXPECT_EQ(ads->AdsProviders().size(), 2u);
}

TEST_F(AdsStartup, AnOpenDialogOutlivesTheMainSceneLoadAndStaysTheOnlyOne) {
    AdsManager* ads = Facade({{"userConsent", "ShowConsent"}});
    // A null configuration still opens the dialog, so a failed fetch doesn't keep the user from
    // being asked.
    Loaded(nullptr);
    ASSERT_EQ(Dialogs(), 1);
    // Starts the scene change while the question is open. The dialog sits at the root and would go
    // with the old scene unless the facade keeps it.
    ads->LoadScene();
    w.tw().Frame();
    ASSERT_TRUE(w.MainSceneLoaded());
    EXPECT_EQ(Dialogs(), 1) << "still waiting for its answer";
    EXPECT_TRUE(ads->AdsProviders().empty());
    for (int retry = 0; retry < 3; ++retry) Loaded(nullptr);  // the offline retries, 60 seconds apart
    EXPECT_EQ(Dialogs(), 1);
    EXPECT_TRUE(w.tw().log().Contains("AdsManager : the age dialog is still open"));
}

// Confirmed without an account: the dialog hid itself and nothing was
// stored, so the next loaded notification asks again, with one dialog.
TEST_F(AdsStartup, ARefusedAnswerIsAskedAgainByTheNextLoadWithOneDialog) {
    AdsManager* ads = Facade({{"userConsent", "ShowConsent"}});
    // Removed after the facade was made and before the answer, so the dialog opens normally and
    // only the confirmation is refused.
    ads->accountName = AdsManager::Account::None;
    Loaded(nullptr);
    ASSERT_EQ(Dialogs(), 1);
    ads->OnConsentUser(true, 30);
    // Without this step the dialog would count as still open, and the next notification would
    // leave it as it is. Once it is hidden, the facade has to bring up an active one.
    w.tw()->Find("/ConsentDialog")->SetActive(false);  // as the dialog does after its call
    Loaded(nullptr);
    w.tw().Frame();
    EXPECT_EQ(Dialogs(), 1);
    EXPECT_TRUE(w.tw()->Find("/ConsentDialog")->activeSelf());
}

// A plain TEST with its own world in each round, because the loop needs a fresh facade for both
// ways through the gate.
TEST(AdsStartupGate, StoredConsentOrNoGateStartsTheAdsOnTheFirstLoadEvenWithoutValues) {
    for (bool stored : {true, false}) {
        SCOPED_TRACE(stored ? "ShowConsent with stored consent" : "userConsent None");
        AdsWorld local;
        ScriptedStartup scope;
        // Has to come after scope, whose constructor deletes all stored values.
        if (stored) engine::PlayerPrefs::SetInt("consent", 1);
        AdsManager* ads = local.MakeFacade(
            {{"accountName", "GooglePlay"}, {"userConsent", stored ? "ShowConsent" : "None"}});
        Loaded(nullptr);
        EXPECT_EQ(ads->AdsProviders().size(), 2u);
        // The age is known only from an answer given in this run. Stored consent opens the gate
        // but brings no age with it, so it stays 0.
        EXPECT_EQ(ads->GetUserCurrentAge(), 0);
        EXPECT_EQ(ads->bannerType, AdsManager::BannerType::Banner);
    }
}

TEST_F(AdsStartup, AGateValueOutsideTheEnumerationStartsNothing) {
    AdsManager* ads = Facade({{"userConsent", "None"}});
    // Neither None nor ShowConsent. The gate must treat such a value as closed and not fall
    // through to the start-up.
    ads->userConsent = static_cast<AdsManager::UserConsent>(7);
    Loaded(nullptr);
    EXPECT_TRUE(ads->AdsProviders().empty());
    EXPECT_EQ(Dialogs(), 0);
}

TEST(AdsStartupGate, ConsentIsRefusedWhenNotGivenOrWithoutAnAccount) {
    struct Case {
        const char* name;
        bool status;
        const char* account;
        // Separates the two refusals: a missing account is reported as an error, while a user who
        // declines is a normal outcome without a line.
        bool errorLine;
    };
    for (const Case& c :
         {Case{"not given", false, "GooglePlay", false}, Case{"no account", true, "None", true}}) {
        SCOPED_TRACE(c.name);
        AdsWorld local;
        ScriptedStartup scope;
        AdsManager* ads = local.MakeFacade({{"accountName", c.account}, {"userConsent", "ShowConsent"}});
        ads->OnConsentUser(c.status, 30);
        // HasKey is checked rather than the value, because a stored 0 would also be wrong: a
        // refusal must leave nothing behind.
        EXPECT_FALSE(engine::PlayerPrefs::HasKey("consent"));
        EXPECT_EQ(ads->GetUserCurrentAge(), 0);
        EXPECT_TRUE(ads->AdsProviders().empty());
        EXPECT_EQ(local.tw().log().ContainsError("No Account Selected!"), c.errorLine);
    }
}

TEST_F(AdsStartup, AdaptersAreCreatedOnceAndStartThreeRealSecondsApart) {
    AdsManager* ads = Facade({{"userConsent", "None"}});
    // With a scale of 0 a timer on game time would never advance, so the second adapter starting
    // at all proves that the wait uses real time.
    engine::Time::SetTimeScale(0);  // the stagger runs on real time
    Loaded(nullptr);
    ASSERT_NE(Primary(ads), nullptr);
    ASSERT_NE(Mediation(ads), nullptr);
    // The first adapter starts inside the notification itself; the wait applies only between
    // adapters.
    EXPECT_EQ(Primary(ads)->Count("Initialize"), 1);
    EXPECT_EQ(Mediation(ads)->Count("Initialize"), 0);

    // A second loaded notification (a retry) adds no adapters and starts nothing again.
    Loaded(nullptr);
    EXPECT_EQ(ads->gameObject()->GetComponents<adstest::ScriptedPrimaryAdapter>().size(), 1u);
    EXPECT_EQ(ads->AdsProviders().size(), 2u);

    // The wait is 3 seconds: nothing yet at 2.95, started at 3.05. The 10 seconds after that would
    // expose a second stagger begun by the repeated notification.
    w.tw().Advance(2.95);
    EXPECT_EQ(Mediation(ads)->Count("Initialize"), 0);
    w.tw().Advance(0.1);
    EXPECT_EQ(Mediation(ads)->Count("Initialize"), 1);
    w.tw().Advance(10);
    EXPECT_EQ(Primary(ads)->Count("Initialize"), 1);
    EXPECT_EQ(Mediation(ads)->Count("Initialize"), 1);
}

TEST_F(AdsStartup, AnAdapterThatJoinedEarlierGoesBehindTheNetworksAndIsNotStartedAgain) {
    AdsManager* ads = Facade({{"userConsent", "None"}});
    adstest::FakeAdsProvider house(AdsManager::NetworkType::None);
    // Joins before the start-up, so it is at index 0 for now. The network adapters must still end
    // up in front of it, which gives primary, mediation, house.
    ads->AddAdsProvider(&house);
    Loaded(nullptr);
    w.tw().Advance(10);
    ASSERT_EQ(ads->AdsProviders().size(), 3u);
    EXPECT_EQ(ads->AdsProviders()[0], static_cast<IAdsProvider*>(Primary(ads)));
    EXPECT_EQ(ads->AdsProviders()[1], static_cast<IAdsProvider*>(Mediation(ads)));
    EXPECT_EQ(ads->AdsProviders()[2], static_cast<IAdsProvider*>(&house));
    // The staggered start covers only the adapters that the start-up created. One that joined by
    // itself is expected to have been initialised by its owner.
    EXPECT_EQ(house.Count("Initialize"), 0);
    EXPECT_EQ(Mediation(ads)->Count("Initialize"), 1);
}

TEST_F(AdsStartup, EveryLoadSetsTheAppOpenGateAndAddsTheSceneHookTarget) {
    AdsManager* ads = Facade({{"userConsent", "None"}, {"splashSceneSwitch", "Enable"}});
    // Set to false to make the effect visible, since the default is already true.
    ads->isReadyToShowAppOpen = false;
    Loaded(nullptr);
    EXPECT_TRUE(ads->isReadyToShowAppOpen);
    Loaded(nullptr);
    // Each notification adds a listener without removing the earlier one, so two loads give two.
    // Invoking both is harmless for the scene, because the switch runs only once.
    EXPECT_EQ(ads->OnLoadSceneOnAppOpenCloseOnStart.ListenerCount(), 2u);
    // The target brings the main scene forward.
    ads->OnLoadSceneOnAppOpenCloseOnStart.Invoke();
    w.tw().Frame();
    EXPECT_TRUE(w.MainSceneLoaded());
}

TEST_F(AdsStartup, AnAdapterTypeThatIsNotRegisteredIsLeftOutWithAnErrorLine) {
    // Must follow scope, which set the scripted name, and come before the notification, when the
    // name is looked up. The next ScriptedStartup puts the scripted name back.
    AdsManager::primaryAdapterTypeName = "NoSuchAdapter";
    AdsManager* ads = Facade({{"userConsent", "None"}});
    Loaded(nullptr);
    EXPECT_TRUE(w.tw().log().ContainsError("AdsManager : no adapter type NoSuchAdapter is registered"));
    ASSERT_EQ(ads->AdsProviders().size(), 1u);
    // A missing type takes no slot in the stagger. Mediation is now the first adapter and starts
    // without the 3 seconds.
    EXPECT_EQ(Mediation(ads)->Count("Initialize"), 1) << "the one left starts at once";
    EXPECT_TRUE(ads->isAllAdsProviderAdded());
}

TEST_F(AdsStartup, AValueThatIsNoNumberStopsTheHandlerBeforeTheStartUp) {
    AdsManager* ads = Facade({{"userConsent", "None"}, {"rewardedNetworkType", "Admob"}});
    // The values are applied in the order banner, interstitial, reward. Banner "2" is taken over,
    // "one" can't be converted and throws, and reward "2" is never read.
    Config bad = w.Config({{"banner", "2"}, {"interstitial", "one"}, {"reward", "2"}});
    EXPECT_THROW(Loaded(bad), engine::FormatError);
    EXPECT_EQ(ads->bannerNetworkType, Network::Applovin) << "steps before the bad value ran";
    EXPECT_EQ(ads->rewardedNetworkType, Network::Admob) << "steps after it did not";
    // The exception leaves the handler before the gate, so no adapters are created even though
    // userConsent is None.
    EXPECT_TRUE(ads->AdsProviders().empty());

    // A later notification runs the handler again.
    Loaded(w.Config({{"interstitial", "1"}}));
    // The failure leaves no lasting mark: the handler is still subscribed, and a good
    // configuration completes the start-up that the bad one had cut short.
    EXPECT_EQ(ads->interstitialNetworkType, Network::Admob);
    EXPECT_EQ(ads->AdsProviders().size(), 2u);
}

}  // namespace
