// The shipped levels played the way a person plays them, in process on the
// test backend: a finger that moves at a few hundred pixels a second, wipes
// in loose rows about 55 px apart, lifts, comes back for the patches it can
// still see, and taps things a few pixels off their centre. Each level must
// end within a frame budget. The autoplay's dense zigzags would still finish
// a level whose threshold or brush only a real player would find too harsh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Assets/Script/DirtItems.h"
#include "Assets/Script/DragController.h"
#include "Assets/Script/GameManager.h"
#include "Assets/Script/ItemsButton.h"
#include "Assets/Script/LevelManager.h"
#include "Assets/Script/MaskingController.h"
#include "Assets/Script/MiniActivitiesCompletion.h"
#include "Assets/Script/MouseDown.h"
#include "Assets/Script/TriggerObjectChecker.h"
#include "Assets/Script/UiManager.h"
#include "engine/erase/ErasableSprite.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "gamesetting/Runtime/GameSfxController.h"
#include "tests/app/BuildFixture.h"

namespace {

using engine::Vec2;
using engine::Vec3;
using engine::test::TestWorld;

constexpr float kSpeed = 360;          // finger speed, screen px per second
constexpr float kRowGap = 55;          // distance between the rows of a loose wipe
constexpr float kCell = 40;            // size of the patches a player looks at for touch-ups
constexpr float kJitter = 4;           // how far off centre a tap lands
constexpr int kLevelBudget = 60 * 60;  // frames from the level's start to its end: a minute

bool Shown(const engine::GameObject* g) {
    return g && !g->IsDestroyed() && g->activeInHierarchy();
}

Vec2 ToScreen(Vec3 world) {
    Vec3 s = engine::Camera::WorldToScreen(engine::Camera::main(), world);
    return {s.x, s.y};
}

Vec2 CentreOf(const engine::GameObject* g) {
    return engine::RectTransform::ScreenRectOf(g).center();
}

// A finger on the test world. Every frame it spends counts against the budget.
class Finger {
  public:
    Finger(TestWorld& tw, unsigned seed) : _tw(tw), _random(seed) {}

    int frames = 0;

    void Frame() {
        _tw.Frame();
        ++frames;
    }
    void Wait(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) Frame();
    }
    void Down(Vec2 p) {
        _at = p;
        _tw.PointerDown(p);
        Frame();
    }
    // A straight move at the finger's speed, one pointer move per frame.
    void MoveTo(Vec2 to) {
        const Vec2 from = _at;
        const float len = (to - from).Length();
        const int steps = std::max(1, static_cast<int>(std::ceil(len / (kSpeed / 60))));
        for (int s = 1; s <= steps; ++s) {
            _at = from + (to - from) * (static_cast<float>(s) / steps);
            _tw.PointerMove(_at);
            Frame();
        }
    }
    void Up() {
        _tw.PointerUp(_at);
        Frame();
    }
    // A tap a few pixels off the point, held for a few frames like a fingertip.
    void Tap(Vec2 p) { TapExactly(p + Off()); }
    void TapExactly(Vec2 p) {
        Down(p);
        Wait(0.05);
        Up();
        Wait(0.3);
    }
    Vec2 Off() {
        std::uniform_real_distribution<float> d(-kJitter, kJitter);
        return {d(_random), d(_random)};
    }

  private:
    TestWorld& _tw;
    std::mt19937 _random;
    Vec2 _at;
};

// The first active button under `root` whose authored click reaches `op`.
engine::Button* ButtonFor(engine::GameObject* root, const std::string& op) {
    for (engine::Button* b : root->GetComponentsInChildren<engine::Button>())
        for (const std::string& label : b->onClick.PersistentLabels())
            if (label.find(op) != std::string::npos) return b;
    return nullptr;
}

// The screen rectangle a picture covers: min corner, max corner.
struct ScreenBox {
    Vec2 min, max;
};

ScreenBox BoxOf(const engine::Bounds& b) {
    Vec2 a = ToScreen(b.min()), c = ToScreen(b.max());
    return {{std::min(a.x, c.x), std::min(a.y, c.y)}, {std::max(a.x, c.x), std::max(a.y, c.y)}};
}

// The centres of the patches of a picture that still show what the activity
// wants gone: intact dirt when erasing, bare spots when restoring. A patch
// counts when a tenth of what it shows is left.
std::vector<Vec2> PatchesLeft(const engine::ErasableSprite& card, bool restoring) {
    std::vector<Vec2> out;
    const engine::EraseMask* mask = card.mask();
    if (!mask) return out;
    const ScreenBox box = BoxOf(card.bounds());
    const float w = box.max.x - box.min.x, h = box.max.y - box.min.y;
    if (w <= 0 || h <= 0) return out;
    const int mw = mask->Width(), mh = mask->Height();
    for (float y = box.max.y - kCell / 2; y > box.min.y; y -= kCell) {
        for (float x = box.min.x + kCell / 2; x < box.max.x; x += kCell) {
            int visible = 0, left = 0;
            // Sample the patch on a coarse grid of mask pixels (y down from the top).
            for (float sy = y - kCell / 2; sy < y + kCell / 2; sy += 4) {
                for (float sx = x - kCell / 2; sx < x + kCell / 2; sx += 4) {
                    int mx = static_cast<int>((sx - box.min.x) / w * mw);
                    int my = static_cast<int>((box.max.y - sy) / h * mh);
                    if (mx < 0 || my < 0 || mx >= mw || my >= mh || !mask->IsVisible(mx, my)) continue;
                    ++visible;
                    const bool intact = mask->At(mx, my) > 128;
                    if (intact != restoring) ++left;
                }
            }
            if (visible > 0 && left * 10 >= visible) out.push_back({x, y});
        }
    }
    return out;
}

class Player {
  public:
    Player(TestWorld& tw, unsigned seed) : finger(tw, seed), _tw(tw) {}

    Finger finger;

    UiManager* ui() const { return UiManager::Instance.Get(); }

    bool LevelEnded() const {
        UiManager* u = ui();
        return u && (Shown(u->levelComplete.Get()) || Shown(u->levelCompleteNew.Get()) ||
                     Shown(u->newToolsUnlock.Get()));
    }
    bool LevelLive() const {
        return GameManager::Instance && GameManager::Instance->gameState == GameState::Gameplay &&
               LevelManager::Instance && LevelManager::Instance->currentLevel();
    }
    // A screen between the player and the level (loading, a fade, an ad).
    bool Covered() const {
        UiManager* u = ui();
        return !_tw->hasFocus() || (u && (Shown(u->loading.Get()) || Shown(u->blackScreen->gameObject())));
    }

    // Frames (on game time, no waiting for the wall clock) until `pred` holds.
    bool FramesUntil(const std::function<bool()>& pred, double gameSeconds) {
        for (int i = 0; i < static_cast<int>(gameSeconds * 60) && !pred(); ++i) _tw.Frame();
        return pred();
    }

    // From the splash to the first frame of the stored level, Play tapped by hand.
    bool StartLevel() {
        if (!FramesUntil([this] { return ui() && Shown(ui()->mainMenu.Get()) && !Covered(); }, 30))
            return false;
        finger.Wait(0.5);
        engine::Button* play = ButtonFor(ui()->mainMenu.Get(), "OnPlayButtonClick");
        if (!play) return false;
        finger.Tap(CentreOf(play->gameObject()));
        return FramesUntil([this] { return LevelLive() && !Covered(); }, 30);
    }

    // Plays until a level-complete screen shows or the budget is spent.
    bool PlayLevel() {
        const int start = finger.frames;
        while (!LevelEnded() && finger.frames - start < kLevelBudget) {
            if (Covered() || !LevelLive()) {
                finger.Frame();
                continue;
            }
            if (Choose() || UseTool() || TapDirt()) continue;
            finger.Frame();  // an activity is animating; look again
        }
        return LevelEnded();
    }

    int framesUsed() const { return finger.frames; }

    engine::GameObject* level() const { return LevelManager::Instance->currentLevel().Get(); }

  private:
    // The selection row: a free item, then Next once it shows.
    bool Choose() {
        UiManager* u = ui();
        if (Shown(u->nextButton->gameObject())) {
            finger.Wait(0.4);
            finger.Tap(CentreOf(u->nextButton->gameObject()));
            return true;
        }
        if (!Shown(u->scrollView.Get())) return false;
        for (ItemsButton* item : u->content->GetComponentsInChildren<ItemsButton>()) {
            if (item->GetButtonType() != ItemsButton::ButtonType::SimpleItem) continue;
            finger.Wait(0.5);
            finger.Tap(CentreOf(item->gameObject()));
            return true;
        }
        return false;
    }

    bool UseTool() {
        for (DragController* tool : level()->GetComponentsInChildren<DragController>()) {
            if (!tool->isDragDone) continue;
            if (auto* masking = tool->GetComponent<MaskingController>()) return Wipe(tool, masking);
            if (auto* checker = tool->GetComponent<TriggerObjectChecker>()) return Sweep(tool, checker);
        }
        return false;
    }

    engine::ErasableSprite* NextPicture(MaskingController* masking) const {
        const auto& done = masking->progressCheck();
        for (size_t i = 0; i < masking->maskingScratchCard.size(); ++i)
            if (i < done.size() && !done[i] && masking->maskingScratchCard[i])
                return masking->maskingScratchCard[i].Get();
        return nullptr;
    }

    // One loose wipe of the next picture in rows; later visits go over the
    // patches still showing, a small scrub on each, and lift in between.
    bool Wipe(DragController* tool, MaskingController* masking) {
        engine::ErasableSprite* card = NextPicture(masking);
        if (!card) return false;
        const bool restoring = masking->maskingType == MaskingController::MaskingType::Restore;
        int& visits = _visits[card];
        finger.Down(ToScreen(tool->transform().position()) + finger.Off());
        if (visits++ == 0) {
            const ScreenBox box = BoxOf(card->bounds());
            bool right = true;
            for (float y = box.max.y - kRowGap / 2; y > box.min.y; y -= kRowGap, right = !right) {
                const float x0 = box.min.x + 15, x1 = box.max.x - 15;
                finger.MoveTo(Vec2{right ? x0 : x1, y} + finger.Off());
                finger.MoveTo(Vec2{right ? x1 : x0, y} + finger.Off());
            }
        } else {
            std::vector<Vec2> patches = PatchesLeft(*card, restoring);
            if (patches.empty()) patches.push_back(BoxOf(card->bounds()).min);  // it looks done: a last dab
            for (Vec2 p : patches) {
                if (!tool->isDragDone) break;  // done: the player stops
                finger.MoveTo(p + finger.Off());
                finger.MoveTo(p + Vec2{kCell / 3, kCell / 3});
                finger.MoveTo(p - Vec2{kCell / 3, kCell / 3});
            }
        }
        finger.Up();
        finger.Wait(0.3);  // a look at what is left
        return true;
    }

    // Drags the tool over the targets still there, nearest first, and lifts.
    bool Sweep(DragController* tool, TriggerObjectChecker* checker) {
        std::vector<Vec2> left;
        for (auto& target : checker->triggerObject)
            if (target && Shown(target->gameObject())) left.push_back(ToScreen(target->bounds().center));
        if (left.empty()) return false;
        Vec2 at = ToScreen(tool->transform().position());
        finger.Down(at + finger.Off());
        while (!left.empty()) {
            auto nearest = std::min_element(left.begin(), left.end(), [&](Vec2 a, Vec2 b) {
                return (a - at).Length() < (b - at).Length();
            });
            at = *nearest + finger.Off();
            finger.MoveTo(at);
            left.erase(nearest);
        }
        finger.Up();
        finger.Wait(0.3);
        return true;
    }

    // Taps every dirt item that can be tapped now, a little apart in time.
    bool TapDirt() {
        bool tapped = false;
        for (MouseDown* item : level()->GetComponentsInChildren<MouseDown>()) {
            auto* collider = item->GetComponent<engine::Collider2D>();
            if (!collider || !collider->isActiveAndEnabled()) continue;
            finger.Tap(ToScreen(collider->bounds().center));
            tapped = true;
        }
        return tapped;
    }

    TestWorld& _tw;
    std::map<const engine::ErasableSprite*, int> _visits;
};

int ShippedLevelCount() {
    std::ifstream in(std::string(SCRUB_CONTENT_DIR) + "/levels/LevelData.json");
    nlohmann::json data = nlohmann::json::parse(in, nullptr, false);
    if (data.is_discarded()) return 0;
    return static_cast<int>(data["fields"]["levels"].size());
}

class PlayByHand : public ::testing::TestWithParam<int> {};

TEST_P(PlayByHand, ALevelEndsWhenPlayedLooselyByHand) {
    const int index = GetParam();
    buildtest::TempDir data("by-hand-" + std::to_string(index));
    TestWorld tw;
    buildtest::StartBuild(tw, data.path, index);
    buildtest::PutAwayAgeDialog(tw);
    Player player(tw, 1000u + index);
    ASSERT_TRUE(player.StartLevel()) << "level " << index + 1 << " did not start from the menu";
    ASSERT_EQ(LevelManager::Instance->currentLevelIndex(), index);
    const int before = player.framesUsed();
    EXPECT_TRUE(player.PlayLevel()) << "level " << index + 1 << " still going after " << kLevelBudget
                                    << " frames of play by hand";
    RecordProperty("frames", player.framesUsed() - before);
    engine::PlayerPrefs::DeleteAll();
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, PlayByHand, ::testing::Range(0, ShippedLevelCount()),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Level" + std::to_string(info.param + 1);
                         });

// The settings panel open over the plate: a tap on its Music button where a
// crumb lies underneath switches the music and leaves the crumb alone; once
// the panel is closed, the same tap clears the crumb.
TEST(PlayByHandPanels, ATapOnTheSettingsPanelDoesNotReachTheDirtBelowIt) {
    buildtest::TempDir data("by-hand-panel");
    TestWorld tw;
    buildtest::StartBuild(tw, data.path, 4);  // the plate with its crumbs
    buildtest::PutAwayAgeDialog(tw);
    Player player(tw, 7);
    ASSERT_TRUE(player.StartLevel());
    UiManager* ui = player.ui();
    engine::GameObject* crumb = player.level()->transform.Find("Dirt/Crumb1");
    ASSERT_NE(crumb, nullptr);
    auto* crumbCollider = crumb->GetComponent<engine::Collider2D>();
    auto* counter = player.level()->GetComponentInChildren<MiniActivitiesCompletion>();
    ASSERT_NE(counter, nullptr);

    engine::Button* settings = ButtonFor(ui->gameplay.Get(), "OnSettingPressed");
    ASSERT_NE(settings, nullptr);
    player.finger.Tap(CentreOf(settings->gameObject()));
    ASSERT_TRUE(Shown(ui->settingsPanel.Get()));
    engine::Button* music = ButtonFor(ui->settingsPanel.Get(), "OnMusicButtonValueChange");
    ASSERT_NE(music, nullptr);
    const engine::Rect button = engine::RectTransform::ScreenRectOf(music->gameObject());
    const ScreenBox dirt = BoxOf(crumbCollider->bounds());
    const Vec2 overlapMin{std::max(button.x, dirt.min.x), std::max(button.y, dirt.min.y)};
    const Vec2 overlapMax{std::min(button.x + button.w, dirt.max.x),
                          std::min(button.y + button.h, dirt.max.y)};
    ASSERT_TRUE(overlapMin.x < overlapMax.x && overlapMin.y < overlapMax.y)
        << "the crumb is not under the button";
    const Vec2 both = (overlapMin + overlapMax) * 0.5f;

    player.finger.TapExactly(both);
    EXPECT_EQ(GameSfxController::Instance->gameMusicSfx, GameSfxController::GameSfxState::Pause);
    player.finger.Wait(1.5);
    EXPECT_TRUE(crumbCollider->isActiveAndEnabled()) << "the crumb took the panel's tap";
    EXPECT_EQ(counter->currentActivityCount, 0);

    player.finger.Tap(CentreOf(ButtonFor(ui->settingsPanel.Get(), "HideSettingPanel")->gameObject()));
    ASSERT_FALSE(Shown(ui->settingsPanel.Get()));
    player.finger.TapExactly(both);
    player.finger.Wait(1.5);
    EXPECT_FALSE(crumbCollider->isActiveAndEnabled());
    EXPECT_EQ(counter->currentActivityCount, 1);
    engine::PlayerPrefs::DeleteAll();
}

}  // namespace
