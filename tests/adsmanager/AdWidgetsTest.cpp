// The medium-rectangle widgets' enabling and disabling, and the no-internet
// panel's own behaviour.
#include <gtest/gtest.h>

#include "AdsTestSupport.h"
#include "adsmanager/Runtime/InternetConnectivity.h"
#include "engine/core/World.h"

namespace {

using adstest::AdsWorld;

TEST(MRecBannerWidget, EnablingMovesThenShowsTheMediationRectangle) {
    AdsWorld w;
    adstest::MediationRectRecorder sdk;
    AdsManager* ads = w.MakeFacade({{"mRecAdUnitId", "mrec-1"}});
    ads->gameObject()->AddComponent<adstest::FakeMediationAdapter>();
    nlohmann::json obj = R"({"name": "Rect", "components": [{"type": "MRecBanner",
        "fields": {"rectBannerPosition": "BottomRight"}}]})"_json;
    engine::GameObject* g = w.tw()->Instantiate(engine::Prefab{"rect.json", "Rect", obj});
    ASSERT_NE(g, nullptr);
    auto* widget = g->GetComponent<MRecBanner>();
    EXPECT_EQ(MRecBanner::Instance.Get(), widget);
    EXPECT_EQ(widget->position(), MRecBanner::RectBannerPosition::BottomRight);
    EXPECT_EQ(sdk.calls, (std::vector<std::string>{"Update mrec-1 BottomRight", "Show mrec-1"}));

    g->SetActive(false);
    EXPECT_FALSE(MRecBanner::Instance);
    EXPECT_EQ(sdk.calls.back(), "Hide mrec-1");
}

TEST(MRecBannerWidget, BeforeTheMediationAdapterExistsNothingIsShownUntilTheNextBanner) {
    AdsWorld w;
    adstest::MediationRectRecorder sdk;
    AdsManager* ads = w.MakeFacade({{"accountName", "GooglePlay"}, {"mRecAdUnitId", "mrec-1"}});
    auto* g = w.tw()->CreateGameObject("Rect");
    auto* widget = g->AddComponent<MRecBanner>();
    EXPECT_EQ(MRecBanner::Instance.Get(), widget);
    EXPECT_TRUE(sdk.calls.empty());
    EXPECT_EQ(widget->position(), MRecBanner::RectBannerPosition::TopLeft);
    ads->ShowBanner();
    // Shown where the adapter created it: only enabling moves it.
    EXPECT_EQ(sdk.calls, std::vector<std::string>{"Show mrec-1"});
}

TEST(MRecBannerWidget, WithoutAFacadeTheFailureIsCaughtAndLogged) {
    AdsWorld w;
    adstest::MediationRectRecorder sdk;
    auto* g = w.tw()->CreateGameObject("Rect");
    EXPECT_NO_THROW(g->AddComponent<MRecBanner>());
    EXPECT_TRUE(w.tw().log().Contains("Exception : "));
    EXPECT_TRUE(MRecBanner::Instance);
    EXPECT_TRUE(sdk.calls.empty());
}

TEST(MRecBannerWidget, OutOfRangePositionKeepsTheLastOne) {
    AdsWorld w;
    adstest::MediationRectRecorder sdk;
    AdsManager* ads = w.MakeFacade({{"mRecAdUnitId", "u"}});
    ads->gameObject()->AddComponent<adstest::FakeMediationAdapter>();
    nlohmann::json obj = R"({"name": "Rect", "components": [{"type": "MRecBanner",
        "fields": {"rectBannerPosition": 42}}]})"_json;
    w.tw()->Instantiate(engine::Prefab{"rect.json", "Rect", obj});
    EXPECT_EQ(sdk.calls, (std::vector<std::string>{"Update u TopLeft", "Show u"}));
}

TEST(RectangleWidgets, LastEnabledIsHeldAndDisablingAnyClearsIt) {
    AdsWorld w;
    w.MakeFacade(nlohmann::json::object());
    auto* a = w.tw()->CreateGameObject("A");
    auto* b = w.tw()->CreateGameObject("B");
    a->AddComponent<MRecBanner>();
    a->AddComponent<AdmobRectBanner>();
    auto* mb = b->AddComponent<MRecBanner>();
    auto* rb = b->AddComponent<AdmobRectBanner>();
    EXPECT_EQ(MRecBanner::Instance.Get(), mb);
    EXPECT_EQ(AdmobRectBanner::Instance.Get(), rb);
    a->SetActive(false);
    EXPECT_FALSE(MRecBanner::Instance);
    EXPECT_FALSE(AdmobRectBanner::Instance);
}

TEST(AdmobRectBannerWidget, FollowsItsEnablingThroughTheFacade) {
    AdsWorld w;
    AdsManager* ads = w.MakeFacade(nlohmann::json::object());
    auto* primary = ads->gameObject()->AddComponent<adstest::FakePrimaryAdapter>();
    auto* g = w.tw()->CreateGameObject("Rect");
    auto* widget = g->AddComponent<AdmobRectBanner>();
    EXPECT_EQ(AdmobRectBanner::Instance.Get(), widget);
    EXPECT_EQ(primary->showRect, 1);
    widget->SetEnabled(false);
    EXPECT_EQ(primary->hideRect, 1);
    EXPECT_FALSE(AdmobRectBanner::Instance);
    // A failure inside the adapter is the facade's to catch.
    primary->throwOnRect = adstest::FakePrimaryAdapter::Throw::NullReference;
    EXPECT_NO_THROW(widget->SetEnabled(true));
    EXPECT_TRUE(AdmobRectBanner::Instance);
}

TEST(InternetConnectivityWidget, PanelHidesItselfInItsFirstFrameWhileTheCheckIsOff) {
    AdsWorld w;
    w.MakeFacade(nlohmann::json::object());
    engine::Network::SetOverride(engine::Network::Reachability::NotReachable);
    auto* panel = w.tw()->CreateGameObject("Panel");
    panel->AddComponent<InternetConnectivity>();
    EXPECT_TRUE(panel->activeSelf());
    w.tw().Frame();
    EXPECT_FALSE(panel->activeSelf());
}

}  // namespace
