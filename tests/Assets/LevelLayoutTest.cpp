// Where each shipped level puts things at its start, against what can cover
// them: the bottom banner (the primary network's adaptive strip or the house
// banner, whichever is taller) hides whatever rests under it, and the Next
// button of a choice covers the props behind it. A tool, a hint, a tap
// target or a picture to clean that rests there cannot be seen or reached.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "Assets/Script/CompletionCheck.h"
#include "Assets/Script/DirtItems.h"
#include "Assets/Script/DragController.h"
#include "Assets/Script/IndicationHandler.h"
#include "Assets/Script/LevelData.h"
#include "Assets/Script/MaskingController.h"
#include "Assets/Script/MiniActivitiesCompletion.h"
#include "Assets/Script/MouseDown.h"
#include "Assets/Script/MovingDirt.h"
#include "Assets/Script/SelectionHandler.h"
#include "Assets/Script/TriggerObjectChecker.h"
#include "Assets/Script/UiManager.h"
#include "engine/backend/test/TestWorld.h"
#include "engine/data/Prefab.h"
#include "engine/erase/ErasableSprite.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "sdk/adsim/BannerAd.h"
#include "sdk/primaryads/AdTypes.h"
#include "tests/LevelList.h"

namespace {

using engine::Rect;

// Room between a thing a player needs and the edge of what covers it, so a
// fingertip on the thing's edge does not land on the ad.
constexpr float kMargin = 10;

struct Piece {
    std::string what;
    Rect rect;  // screen pixels, origin bottom-left
};

bool Overlap(Rect a, Rect b) {
    return a.x < b.xMax() && a.xMax() > b.x && a.y < b.yMax() && a.yMax() > b.y;
}

Rect Grow(Rect r, float by) {
    return {r.x - by, r.y - by, r.w + 2 * by, r.h + 2 * by};
}

std::string Describe(Rect r) {
    std::ostringstream s;
    s << "x " << r.x << ".." << r.xMax() << ", y " << r.y << ".." << r.yMax();
    return s.str();
}

Rect ToScreen(engine::Bounds b) {
    const engine::Camera* camera = engine::Camera::main();
    engine::Vec3 lo = engine::Camera::WorldToScreen(camera, b.min());
    engine::Vec3 hi = engine::Camera::WorldToScreen(camera, b.max());
    return {std::min(lo.x, hi.x), std::min(lo.y, hi.y), std::abs(hi.x - lo.x), std::abs(hi.y - lo.y)};
}

// The game scene with its camera and screens, for one test.
class GameScene {
  public:
    GameScene() {
        loaded = tw->LoadSceneFile("scenes/main.json");
        ui = tw->FindObjectOfType<UiManager>();
    }
    engine::test::TestWorld tw;
    bool loaded = false;
    UiManager* ui = nullptr;

    // The taller of the two bottom banners, as the screen rectangle it covers.
    Rect Banner() {
        namespace pa = sdk::primaryads;
        pa::AdSize size =
            pa::AdSize::GetCurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth(pa::AdSize::FullWidth);
        Rect banner =
            sdk::adsim::BannerAd::Place({size.width, size.height}, sdk::adsim::BannerAd::Anchor::Bottom);
        // The house banner's own template, kept asleep under an inactive
        // holder: only its rectangle is wanted, not its downloads.
        engine::GameObject* holder = tw->CreateGameObject("Asleep");
        holder->SetActive(false);
        auto house = tw->assets().Load<engine::Prefab>("templates/cross_promotion.json");
        engine::GameObject* promo = house ? tw->Instantiate(*house, holder) : nullptr;
        engine::GameObject* strip = promo ? promo->transform.Find("HouseBottomBanner") : nullptr;
        EXPECT_NE(strip, nullptr);
        if (strip) {
            Rect r = engine::RectTransform::ScreenRectOf(strip);
            banner.h = std::max(banner.yMax(), r.yMax()) - banner.y;
        }
        tw->Destroy(holder);
        return banner;
    }
};

// Where a tap item's collider can be: where it is authored, and for an item
// that walks, at every point of its path (it must be reachable all the way).
std::vector<engine::Bounds> TapPlaces(engine::GameObject* item) {
    auto* collider = item->GetComponent<engine::Collider2D>();
    if (!collider) return {};
    std::vector<engine::Bounds> places{collider->bounds()};
    if (auto* mover = item->GetComponent<MovingDirt>()) {
        engine::Vec3& local = item->transform.localPosition;
        const engine::Vec3 authored = local;
        for (const engine::Vec2& point : mover->path) {
            local.x = point.x;
            local.y = point.y;
            places.push_back(collider->bounds());
        }
        local = authored;
    }
    return places;
}

// What a player needs to see or touch as the level starts (hidden steps
// included, at the places they come up).
std::vector<Piece> NeededPieces(engine::GameObject* root) {
    std::vector<Piece> out;
    auto sprite = [&](const std::string& what, const engine::GameObject* g) {
        if (auto* r = g->GetComponent<engine::SpriteRenderer>(); r && r->sprite)
            out.push_back({what + " " + g->Path(), ToScreen(r->bounds())});
    };
    for (auto* tool : root->GetComponentsInChildren<DragController>(true)) sprite("tool", tool->gameObject());
    for (auto* hint : root->GetComponentsInChildren<IndicationHandler>(true)) {
        if (!hint->indication) continue;
        auto* hand = hint->indication->GetComponent<engine::SpriteRenderer>();
        if (!hand || !hand->sprite) continue;
        if (hint->tapTargets.empty()) {
            sprite("hint", hint->indication.Get());
            continue;
        }
        // A tap hint is moved to each target in turn, and walks along with a moving one.
        for (auto& target : hint->tapTargets) {
            if (!target) continue;
            for (const engine::Bounds& place : TapPlaces(target->gameObject())) {
                engine::Bounds at = hand->bounds();
                at.center = place.center + hint->tapHintOffset;
                out.push_back({"tap hint at " + target->gameObject()->Path(), ToScreen(at)});
            }
        }
    }
    for (auto* tap : root->GetComponentsInChildren<MouseDown>(true))
        for (const engine::Bounds& place : TapPlaces(tap->gameObject()))
            out.push_back({"tap target " + tap->gameObject()->Path(), ToScreen(place)});
    for (auto* checker : root->GetComponentsInChildren<TriggerObjectChecker>(true))
        for (auto& target : checker->triggerObject)
            if (target)
                out.push_back({"push target " + target->gameObject()->Path(), ToScreen(target->bounds())});
    for (auto* card : root->GetComponentsInChildren<engine::ErasableSprite>(true))
        if (card->sprite)
            out.push_back({"picture to clean " + card->gameObject()->Path(), ToScreen(card->bounds())});
    return out;
}

// The props a choice is made over: the pictures that stay in the scene
// (not tools, hints, things tapped or pushed away, or a step switched off
// before the choice; a ground or backdrop
// drawn on a layer or at an order below 0 may lie under the button) and each choice's
// picture where it appears.
std::vector<Piece> PropsOfAChoice(engine::GameObject* root) {
    std::vector<engine::GameObject*> gone;
    for (auto* tool : root->GetComponentsInChildren<DragController>(true)) gone.push_back(tool->gameObject());
    for (auto* hint : root->GetComponentsInChildren<IndicationHandler>(true))
        if (hint->indication) gone.push_back(hint->indication.Get());
    for (auto* tap : root->GetComponentsInChildren<MouseDown>(true)) gone.push_back(tap->gameObject());
    for (auto* checker : root->GetComponentsInChildren<TriggerObjectChecker>(true))
        for (auto& target : checker->triggerObject)
            if (target) gone.push_back(target->gameObject());
    // A step that is shown at the start and switched by a step's end is switched off: the
    // plain dirt picture of a tap step, say, is gone before the choice comes up.
    std::vector<std::string> switches;
    auto collect = [&](const engine::Event& e) {
        for (const std::string& label : e.PersistentLabels())
            if (label.rfind("GameObject.SetActive on ", 0) == 0) switches.push_back(label);
    };
    for (auto* c : root->GetComponentsInChildren<MiniActivitiesCompletion>(true))
        collect(c->activityCompleted);
    for (auto* c : root->GetComponentsInChildren<MaskingController>(true)) collect(c->onComplete);
    for (auto* c : root->GetComponentsInChildren<TriggerObjectChecker>(true)) collect(c->onComplete);
    for (auto* c : root->GetComponentsInChildren<DirtItems>(true)) collect(c->onComplete);
    for (auto* c : root->GetComponentsInChildren<CompletionCheck>(true)) collect(c->onComplete);
    std::vector<engine::GameObject*> nodes{root};
    for (size_t i = 0; i < nodes.size(); ++i) {
        for (engine::GameObject* child : nodes[i]->transform.children()) nodes.push_back(child);
        if (nodes[i] != root && nodes[i]->activeSelf() &&
            std::count(switches.begin(), switches.end(), "GameObject.SetActive on " + nodes[i]->Path()) > 0)
            gone.push_back(nodes[i]);
    }
    auto isGone = [&](const engine::GameObject* g) {
        for (; g; g = g->transform.parent())
            if (std::find(gone.begin(), gone.end(), g) != gone.end()) return true;
        return false;
    };
    std::vector<Piece> out;
    for (auto* r : root->GetComponentsInChildren<engine::SpriteRenderer>(true))
        if (r->sprite && r->sortingLayer >= 0 && r->sortingOrder >= 0 && !isGone(r->gameObject()))
            out.push_back({"prop " + r->gameObject()->Path(), ToScreen(r->bounds())});
    for (auto* step : root->GetComponentsInChildren<SelectionHandler>(true)) {
        if (!step->selectionRenderer) continue;
        for (const SelectionData& item : step->selection.selection) {
            if (!item.objectIcon) continue;
            engine::Bounds at = step->selectionRenderer->bounds();
            at.extents = {item.objectIcon->width() / 2.0f, item.objectIcon->height() / 2.0f, 0};
            out.push_back(
                {"choice picture on " + step->selectionRenderer->gameObject()->Path(), ToScreen(at)});
        }
    }
    return out;
}

TEST(GameScreenLayout, EveryButtonAndTheChoiceRowClearTheBanner) {
    GameScene scene;
    ASSERT_TRUE(scene.loaded && scene.ui);
    const Rect banner = scene.Banner();
    ASSERT_GT(banner.h, 0);
    std::vector<engine::GameObject*> controls{scene.ui->scrollView.Get()};
    for (auto* canvas : scene.tw->FindObjectsOfType<engine::Button>(true))
        controls.push_back(canvas->gameObject());
    ASSERT_GT(controls.size(), 4u);
    for (engine::GameObject* control : controls) {
        Rect r = engine::RectTransform::ScreenRectOf(control);
        EXPECT_FALSE(Overlap(Grow(r, kMargin), banner))
            << control->Path() << " at " << Describe(r) << " meets the banner at " << Describe(banner);
    }
}

// The row of icons on the alternative level-complete screen stays on the
// panel's face, inside the light frame drawn 28 px in from panel.png's edges.
TEST(GameScreenLayout, TheCompleteScreensIconRowSitsOnItsPanelsFace) {
    constexpr float kPanelFrame = 28;
    GameScene scene;
    ASSERT_TRUE(scene.loaded && scene.ui);
    ASSERT_FALSE(scene.ui->levelCompleteNewIcons.empty());
    for (auto& icon : scene.ui->levelCompleteNewIcons) {
        const engine::GameObject* panel = icon->gameObject();
        while (panel && panel->name != "Panel") panel = panel->transform.parent();
        ASSERT_NE(panel, nullptr) << icon->gameObject()->Path();
        Rect face = Grow(engine::RectTransform::ScreenRectOf(panel), -kPanelFrame);
        Rect r = engine::RectTransform::ScreenRectOf(icon->gameObject());
        EXPECT_TRUE(r.x >= face.x && r.xMax() <= face.xMax() && r.y >= face.y && r.yMax() <= face.yMax())
            << icon->gameObject()->Path() << " at " << Describe(r) << " leaves the panel's face at "
            << Describe(face);
    }
}

class LevelLayoutTest : public ::testing::TestWithParam<int> {};

TEST_P(LevelLayoutTest, NothingThePlayerNeedsRestsUnderTheBanner) {
    GameScene scene;
    ASSERT_TRUE(scene.loaded);
    const Rect banner = scene.Banner();
    auto data = scene.tw->assets().Load<LevelData>("levels/LevelData.json");
    ASSERT_EQ(data->levels.size(), static_cast<size_t>(scrubtest::ShippedLevelCount()));
    engine::GameObject* root = scene.tw->Instantiate(*data->levels[GetParam()].levelPrefab);
    ASSERT_NE(root, nullptr);
    for (const Piece& p : NeededPieces(root))
        EXPECT_FALSE(Overlap(Grow(p.rect, kMargin), banner))
            << p.what << " at " << Describe(p.rect) << " meets the banner at " << Describe(banner);
}

TEST_P(LevelLayoutTest, TheNextButtonOfAChoiceCoversNoProp) {
    GameScene scene;
    ASSERT_TRUE(scene.loaded && scene.ui && scene.ui->nextButton);
    auto data = scene.tw->assets().Load<LevelData>("levels/LevelData.json");
    engine::GameObject* root = scene.tw->Instantiate(*data->levels[GetParam()].levelPrefab);
    ASSERT_NE(root, nullptr);
    if (root->GetComponentsInChildren<SelectionHandler>(true).empty())
        GTEST_SKIP() << "no choice in this level";
    const Rect next = engine::RectTransform::ScreenRectOf(scene.ui->nextButton->gameObject());
    for (const Piece& p : PropsOfAChoice(root))
        EXPECT_FALSE(Overlap(Grow(p.rect, kMargin), next))
            << p.what << " at " << Describe(p.rect) << " lies under the Next button at " << Describe(next);
}

INSTANTIATE_TEST_SUITE_P(Shipped, LevelLayoutTest, ::testing::Range(0, scrubtest::ShippedLevelCount()),
                         [](const auto& info) { return "Level" + std::to_string(info.param + 1); });

}  // namespace
