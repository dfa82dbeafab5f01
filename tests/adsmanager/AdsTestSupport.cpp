/*
 * Builds the world the ads tests run in. AdsWorld writes a content folder, opens a test world over
 * it with the splash scene loaded, and sets the ads classes' static pointers and adapter type
 * names to test values, which its destructor replaces again. MakeFacade instantiates an AdsManager
 * from JSON fields, and Config fetches a template file from the same folder. The fakes count or
 * record calls, and the registrations at the end give them the names by which they can be created.
 * As that state is static, two AdsWorld objects alive together would overwrite each other's
 * settings.
 */
#include "AdsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/data/TypeRegistry.h"
#include "tests/TestTypes.h"
#include "tests/sdk/remoteconfig/TemplateServer.h"

namespace adstest {

namespace {
constexpr const char* kNoInternetPanel = R"({"object": {"name": "NoInternetPanel", "active": false,
    "components": [{"type": "InternetConnectivity"}]}})";
constexpr const char* kNoRewardPanel = R"({"object": {"name": "NoRewardPanel"}})";
}  // namespace

AdsWorld::AdsWorld(int sceneCount) {
    // Any count below 2 gives the splash-only build. The main scene file is still written then,
    // but the build does not list it.
    std::string scenes =
        sceneCount >= 2 ? R"(["scenes/splash.json", "scenes/main.json"])" : R"(["scenes/splash.json"])";
    _content.Write("build.json", std::string(R"({"scenes": )") + scenes + "}");
    _content.Write("scenes/splash.json", R"({"objects": [{"name": "SplashMarker"}]})");
    _content.Write("scenes/main.json", R"({"objects": [{"name": "MainMarker"}]})");
    _content.Write("templates/no_internet_panel.json", kNoInternetPanel);
    _content.Write("templates/no_reward_panel.json", kNoRewardPanel);
    engine::World::Options options;
    options.contentRoots = {_content.path()};
    _tw = std::make_unique<engine::test::TestWorld>(options);
    (*_tw)->LoadBuild("build.json");
    (*_tw)->LoadSceneFile("scenes/splash.json");
    // Static pointers outlive a world, so they are cleared before a facade of this one is made.
    AdsManager::Instance = nullptr;
    MRecBanner::Instance = nullptr;
    AdmobRectBanner::Instance = nullptr;
    AdsManager::primaryAdapterTypeName = "FakePrimaryAdapter";
    AdsManager::mediationAdapterTypeName = "FakeMediationAdapter";
    engine::Network::SetOverride(engine::Network::Reachability::ReachableViaLocalAreaNetwork);
}

AdsWorld::~AdsWorld() {
    // The world goes first, while the test type names and network override still hold. The
    // pointers are cleared after it, and the folder is removed last, with the _content member.
    _tw.reset();
    AdsManager::Instance = nullptr;
    MRecBanner::Instance = nullptr;
    AdmobRectBanner::Instance = nullptr;
    AdsManager::primaryAdapterTypeName = "AdMobAdsProvider";
    AdsManager::mediationAdapterTypeName = "MaxAdsProvider";
    engine::Network::SetOverride(std::nullopt);
}

AdsManager* AdsWorld::MakeFacade(const nlohmann::json& fields, const std::string& name) {
    // The extra brace level makes "components" an array of one object.
    nlohmann::json object = {{"name", name}, {"components", {{{"type", "AdsManager"}, {"fields", fields}}}}};
    engine::GameObject* g = (*_tw)->Instantiate(engine::Prefab{"facade.json", name, object});
    return g ? g->GetComponent<AdsManager>() : nullptr;
}

std::shared_ptr<sdk::remoteconfig::RemoteConfig> AdsWorld::Config(
    const std::map<std::string, std::string>& values) {
    // The counter gives every call its own file, starting at template_1.json, so a later
    // configuration does not overwrite an earlier template.
    std::string rel = "remote/template_" + std::to_string(++_configs) + ".json";
    _content.Write(rel, scrubtest::TemplateText(values));
    sdk::remoteconfig::RemoteConfig::Settings settings;
    settings.templateUrl = "file://" + (_content.path() / rel).string();
    auto config = sdk::remoteconfig::RemoteConfig::Create(settings);
    auto fetch = config->FetchAsync(std::chrono::seconds(0));
    EXPECT_TRUE(_tw->RunUntil([&] { return fetch.IsCompleted(); })) << "the template fetch never ended";
    EXPECT_FALSE(fetch.IsFaulted()) << fetch.Error();
    config->ActivateAsync();
    return config;
}

void FakePrimaryAdapter::Describe(engine::TypeInfo<FakePrimaryAdapter>& t) {
    t.Operation("LoadAdsPlacements", &FakePrimaryAdapter::LoadAdsPlacements);
    t.Operation("ShowRectBanner", &FakePrimaryAdapter::ShowRectBanner);
    t.Operation("HideRectBanner", &FakePrimaryAdapter::HideRectBanner);
}

void FakePrimaryAdapter::ShowRectBanner() {
    // Counted before any throw, so a failing call is still seen by the test.
    ++showRect;
    if (throwOnRect == Throw::NullReference) throw engine::NullReferenceError("rect view is gone");
    if (throwOnRect == Throw::Other) throw std::runtime_error("rect view broke");
}

void FakePrimaryAdapter::HideRectBanner() {
    // Throw::Other has no effect here; hiding throws just for NullReference.
    ++hideRect;
    if (throwOnRect == Throw::NullReference) throw engine::NullReferenceError("rect view is gone");
}

MediationRectRecorder::MediationRectRecorder() {
    // The hooks capture this, so the destructor has to remove them before the recorder's memory
    // goes.
    MRecBanner::mediationSdk.UpdateMRecPosition = [this](const std::string& unit,
                                                         MRecBanner::RectBannerPosition p) {
        calls.push_back("Update " + unit + " " + engine::EnumToString(p));
    };
    MRecBanner::mediationSdk.ShowMRec = [this](const std::string& unit) { calls.push_back("Show " + unit); };
    MRecBanner::mediationSdk.HideMRec = [this](const std::string& unit) { calls.push_back("Hide " + unit); };
}

MediationRectRecorder::~MediationRectRecorder() {
    MRecBanner::mediationSdk = {};
}

}  // namespace adstest

// The name strings carry no namespace and must match the type names set in the AdsWorld
// constructor.
TEST_REGISTER_COMPONENT_NAMED(adstest::FakePrimaryAdapter, "FakePrimaryAdapter")
TEST_REGISTER_COMPONENT_NAMED(adstest::FakeMediationAdapter, "FakeMediationAdapter")
TEST_REGISTER_COMPONENT_NAMED(adstest::ScriptedPrimaryAdapter, "ScriptedPrimaryAdapter")
TEST_REGISTER_COMPONENT_NAMED(adstest::ScriptedMediationAdapter, "ScriptedMediationAdapter")
