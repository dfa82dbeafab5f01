// The built-in player. Each frame it either plays the next frame of a pointer
// script it made earlier (a tap, a drag along a path) or looks at the world
// and makes a new one: Play on the main menu, Next and Continue on the
// level-complete screens, a choice in the selection row and its Next button,
// a zigzag over the pictures of an erase or restore tool, a tour of the
// targets of a pushing tool, a tap on each dirt item. It reads positions and
// states from the world but changes nothing there itself: everything goes
// through the input state as a person's finger would. An ad card or the
// consent form on the SDKs' overlay comes first: it answers the form, waits
// out a rewarded countdown and presses the card's close.
//
// On the splash scene it answers the age dialog: it slides to an age and
// presses continue.
//
// In the widget sandbox (--scene scenes/sandbox.json) it tours the ads page
// once the ads have started: it opens the page and presses each ad widget's
// button in turn, waits out what each brings up, and stops.
//
// It counts a level as completed when a level-complete screen comes up; after
// the requested number it presses Next once more and stops when the next
// level has started, so a run that plays every level shows the wrap.
#include "app/Autoplay.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "Assets/Script/DragController.h"
#include "Assets/Script/GameManager.h"
#include "Assets/Script/ItemsButton.h"
#include "Assets/Script/LevelData.h"
#include "Assets/Script/LevelManager.h"
#include "Assets/Script/MaskingController.h"
#include "Assets/Script/MouseDown.h"
#include "Assets/Script/TriggerObjectChecker.h"
#include "Assets/Script/UiManager.h"
#include "adsmanager/Runtime/AdsManager.h"
#include "adsmanager/Runtime/ConsentManager.h"
#include "adsmanager/Runtime/CrossPromotion/CrossPromotionManager.h"
#include "app/SandboxController.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/erase/ErasableSprite.h"
#include "engine/overlay/Overlay.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"

namespace {

using engine::Vec2;
using engine::Vec3;

// Pointer moves per frame while dragging, in screen pixels.
constexpr float kDragStep = 44;
// Frames a finger rests at a target or at the end of a stroke, so that the
// activities' 0.1-second polls see it there.
constexpr int kRestFrames = 9;
// Frames to leave a freshly shown screen alone before pressing on it.
constexpr int kSettleFrames = 6;
// Frames without anything to do before the bot looks for a close button.
constexpr int kIdleFramesBeforeClose = 240;
// Frames after the last Next within which the next level must start (the
// loading screen takes 2 seconds).
constexpr int kWrapFramesLimit = 60 * 20;
// Frames of play without a completion before the bot gives up: something
// keeps the level from ending (a panel that never goes), and --levels must
// still end the run. A person clears a level in well under this.
constexpr int kStallFramesLimit = 60 * 120;

Vec2 WorldToScreen(Vec3 world) {
    Vec3 s = engine::Camera::WorldToScreen(engine::Camera::main(), world);
    return {s.x, s.y};
}

bool Active(const engine::GameObject* g) {
    return g && !g->IsDestroyed() && g->activeInHierarchy();
}

bool Active(const engine::Ref<engine::GameObject>& r) {
    return Active(r.Get());
}

// The first active button under `root` whose authored click reaches `op`.
engine::Button* FindButton(engine::GameObject* root, const std::string& op) {
    if (!Active(root)) return nullptr;
    for (engine::Button* b : root->GetComponentsInChildren<engine::Button>()) {
        if (!b->isActiveAndEnabled() || !b->interactable) continue;
        for (const std::string& label : b->onClick.PersistentLabels())
            if (label.find(op) != std::string::npos) return b;
    }
    return nullptr;
}

Vec2 CenterOf(const engine::GameObject* g) {
    return engine::RectTransform::ScreenRectOf(g).center();
}

bool InsideScreen(Vec2 p) {
    return p.x >= 1 && p.x <= engine::Screen::width - 1 && p.y >= 1 && p.y <= engine::Screen::height - 1;
}

}  // namespace

struct Autoplay::State {
    struct PointerEvent {
        enum class Kind { Down, Move, Up } kind;
        Vec2 pos;
    };
    std::deque<std::vector<PointerEvent>> script;  // one entry per frame
    int completed = 0;
    bool completeScreenSeen = false;
    bool wrapping = false;  // the last Next was pressed; waiting for the level after it
    int wrapFrames = 0;     // frames since then
    int framesSinceCompletion = 0;
    bool finished = false;
    int houseAdFrames = 0;  // frames the house interstitial has been up
    int settle = 0;
    int idleFrames = 0;
    // Which erase pass a tool is on (the zigzag shifts each time).
    // Handles, not addresses: a new object may take a destroyed one's address.
    engine::Ref<DragController> passTool;
    int pass = 0;
    // The reward item is asked for once per selection row.
    engine::Ref<ItemsButton> rewardTriedRow;
    // The ad card or form the bot is looking at, and for how many frames.
    const void* overlayView = nullptr;
    int overlayFrames = 0;

    void Queue(std::vector<PointerEvent> frame) { script.push_back(std::move(frame)); }
    void Wait(int frames) {
        for (int i = 0; i < frames; ++i) script.push_back({});
    }
    void Tap(Vec2 p) {
        Queue({{PointerEvent::Kind::Down, p}});
        Queue({{PointerEvent::Kind::Up, p}});
        Wait(2);
    }
    // A press at the first point, moves along the path (subdivided to
    // kDragStep), a rest at each listed stop, and a release at the end.
    void Drag(const std::vector<Vec2>& path, const std::vector<size_t>& restAt = {}) {
        if (path.empty()) return;
        Queue({{PointerEvent::Kind::Down, path[0]}});
        Vec2 at = path[0];
        for (size_t i = 1; i < path.size(); ++i) {
            Vec2 to = path[i];
            float len = (to - at).Length();
            int steps = std::max(1, static_cast<int>(std::ceil(len / kDragStep)));
            for (int s = 1; s <= steps; ++s)
                Queue({{PointerEvent::Kind::Move, at + (to - at) * (static_cast<float>(s) / steps)}});
            at = to;
            if (std::find(restAt.begin(), restAt.end(), i) != restAt.end()) Wait(kRestFrames);
        }
        Wait(kRestFrames);
        Queue({{PointerEvent::Kind::Up, at}});
        Wait(2);
    }
    // The sandbox tour: the step to take next and the frames waited so far.
    int tourStep = 0;
    int tourFrames = 0;

    // Looks at the world and queues what to do next, if anything.
    void Decide(engine::World& world, int levelsToPlay);
    void TourSandbox(SandboxController& sandbox);
    // An ad card or the consent form over the game: answers the form, waits
    // out a rewarded countdown, presses a card's close. True while one is up.
    bool HandleOverlay(engine::World& world);
};

Autoplay::Autoplay(Options options) : _options(options), _state(std::make_unique<State>()) {}
Autoplay::~Autoplay() = default;

bool Autoplay::Finished() const {
    return _state->finished;
}

void Autoplay::Step(engine::World& world, engine::InputState& input) {
    using PointerEvent = State::PointerEvent;
    State& s = *_state;
    if (s.finished) return;
    // The last Next was pressed but no level follows (a panel that does not
    // go away covers the game): the levels asked for are played all the same.
    if (s.wrapping && ++s.wrapFrames > kWrapFramesLimit) {
        engine::Log::Info("Autoplay: played " + std::to_string(s.completed) +
                          " levels; the next level did not start, stopping");
        s.finished = true;
        return;
    }
    if (++s.framesSinceCompletion > kStallFramesLimit) {
        engine::Log::Info("Autoplay: no level completed in " + std::to_string(kStallFramesLimit / 60) +
                          " s of play; stopping after " + std::to_string(s.completed) + " of " +
                          (_options.levels > 0 ? std::to_string(_options.levels) : std::string("all")) +
                          " levels");
        s.finished = true;
        return;
    }
    if (!s.script.empty()) {
        for (const PointerEvent& e : s.script.front()) {
            switch (e.kind) {
                case PointerEvent::Kind::Down:
                    input.QueueDown(e.pos);
                    break;
                case PointerEvent::Kind::Move:
                    input.QueueMove(e.pos);
                    break;
                case PointerEvent::Kind::Up:
                    input.QueueUp(e.pos);
                    break;
            }
        }
        s.script.pop_front();
        return;
    }

    if (s.HandleOverlay(world)) return;
    s.Decide(world, _options.levels);
    if (!s.script.empty()) {
        s.idleFrames = 0;
        return;
    }
    // Long with nothing to do: something covers the game that the bot does
    // not know (a panel, an ad with its own close button). Close it the way
    // a person would.
    if (++s.idleFrames < kIdleFramesBeforeClose) return;
    s.idleFrames = 0;
    engine::Button* close = nullptr;
    for (engine::Button* b : world.FindObjectsOfType<engine::Button>()) {
        if (!b->interactable) continue;
        std::string path = b->gameObject()->Path();
        std::transform(path.begin(), path.end(), path.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        if (path.find("close") != std::string::npos) close = b;  // the one made last is on top
    }
    if (close) {
        engine::Log::Info("Autoplay: nothing to do for a while; pressing " + close->gameObject()->Path());
        s.Tap(CenterOf(close->gameObject()));
    }
}

void Autoplay::State::TourSandbox(SandboxController& sandbox) {
    // Long enough for each widget's ad to load and show after its press.
    constexpr int kFramesPerStep = 60 * 3;
    // Opening the page starts the ads; the widgets wait for their start-up.
    AdsManager* ads = AdsManager::Instance.Get();
    if (tourStep > 0 && (!ads || !ads->isAllAdsProviderAdded())) return;
    if (++tourFrames < kFramesPerStep) return;
    tourFrames = 0;
    engine::GameObject* page = sandbox.adsPage.Get();
    auto press = [&](engine::GameObject* root, const std::string& op) {
        if (engine::Button* b = FindButton(root, op)) {
            engine::Log::Info("Autoplay: sandbox: pressing " + b->gameObject()->name);
            Tap(CenterOf(b->gameObject()));
        }
    };
    switch (tourStep++) {
        case 0:
            press(sandbox.gameObject()->world().Find("/Canvas/Hud"), "SandboxController.ShowAdsPage");
            break;
        case 1:
        case 2:  // on, then off: the two rectangles share the top edge
            press(page, "SandboxController.ToggleMRec");
            break;
        case 3:
        case 4:
            press(page, "SandboxController.ToggleRectBanner");
            break;
        case 5:
            // Its click is added in code when it is enabled, not authored.
            if (Active(sandbox.unlockButton)) {
                engine::Log::Info("Autoplay: sandbox: pressing Unlock");
                Tap(CenterOf(sandbox.unlockButton.Get()));
            }
            break;
        case 6:
            press(page, "GameUpdate.OnUpdateButtonPressed");
            break;
        case 7:
            press(page, "ATTConsent.ShowIOSNativeConsent");
            break;
        default:
            engine::Log::Info("Autoplay: sandbox tour done");
            finished = true;
    }
}

bool Autoplay::State::HandleOverlay(engine::World& world) {
    std::shared_ptr<engine::OverlayView> view = engine::Overlay::Of(world).TopCapturing();
    if (!view) {
        overlayView = nullptr;
        return false;
    }
    if (overlayView != view.get()) {
        overlayView = view.get();
        overlayFrames = 0;
    }
    // A person looks at it for a moment before pressing.
    if (++overlayFrames < kSettleFrames * 5) return true;
    for (const char* id : {"consent", "close"}) {
        const engine::OverlayControl* c = view->FindControl(id);
        if (!c || !c->enabled) continue;
        engine::Log::Info("Autoplay: pressing \"" + c->label + "\" on " + view->name);
        Tap(c->rect.center());
        overlayFrames = 0;
        return true;
    }
    return true;  // a countdown runs: wait for the close control
}

void Autoplay::State::Decide(engine::World& world, int levelsToPlay) {
    State& s = *this;
    UiManager* ui = UiManager::Instance.Get();
    GameManager* game = GameManager::Instance.Get();
    LevelManager* levels = LevelManager::Instance.Get();

    // --- the age dialog: slide to an age, then continue
    for (ConsentManager* consent : world.FindObjectsOfType<ConsentManager>()) {
        if (!consent->isActiveAndEnabled()) continue;
        engine::Button* go = consent->continueButton.Get();
        if (go && go->interactable && go->isActiveAndEnabled()) {
            s.Tap(CenterOf(go->gameObject()));
            return;
        }
        engine::Slider* slider = consent->ageSlider.Get();
        if (!slider || !slider->isActiveAndEnabled()) continue;
        engine::Rect track = engine::RectTransform::ScreenRectOf(slider->gameObject());
        s.Wait(kSettleFrames * 5);  // a person reads the dialog first
        s.Drag({{track.x + 4, track.center().y}, {track.x + track.w * 0.27f, track.center().y}});
        return;
    }

    if (SandboxController* sandbox = world.FindObjectOfType<SandboxController>()) {
        s.TourSandbox(*sandbox);
        return;
    }
    if (!ui || !game || !levels) return;  // still on the splash scene
    if (levelsToPlay <= 0 && levels->levelData)
        levelsToPlay = static_cast<int>(levels->levelData->levels.size());

    // A completion is counted once per stay of the complete screens, however
    // many presses of Next something covering them swallows.
    bool completeUp = Active(ui->levelComplete) || Active(ui->levelCompleteNew) || Active(ui->newToolsUnlock);
    if (!completeUp) s.completeScreenSeen = false;

    // A full-screen ad holds the focus until it closes; screens that cover
    // the game (loading, the fade) end by themselves.
    if (!world.hasFocus() || Active(ui->loading) ||
        (ui->blackScreen && Active(ui->blackScreen->gameObject())))
        return;

    // --- a house interstitial: look at it a moment, then close it
    if (CrossPromotionManager* house = CrossPromotionManager::Instance.Get();
        house && Active(house->interstitialADGameObject)) {
        if (s.houseAdFrames++ < kSettleFrames * 5) return;
        if (engine::Button* close =
                FindButton(house->interstitialADGameObject.Get(),
                           "CrossPromotionManager.OnCrossPromotionInterstitialADClosed")) {
            engine::Log::Info("Autoplay: closing the house interstitial");
            s.Tap(CenterOf(close->gameObject()));
            s.houseAdFrames = 0;
        }
        return;
    }

    // --- level-complete screens
    if (completeUp && !s.completeScreenSeen) {
        s.completeScreenSeen = true;
        ++s.completed;
        s.framesSinceCompletion = 0;
        s.settle = kSettleFrames;
        engine::Log::Info("Autoplay: level " + std::to_string(levels->currentLevelIndex() + 1) +
                          " complete (" + std::to_string(s.completed) + " of " +
                          std::to_string(levelsToPlay) + ")");
    }
    if (s.settle > 0) {
        --s.settle;
        return;
    }
    if (completeUp) {
        if (engine::Button* b = FindButton(ui->newToolsUnlock.Get(), "UiManager.OnContinueButtonClick")) {
            s.Tap(CenterOf(b->gameObject()));
            s.settle = kSettleFrames;
            return;
        }
        engine::Button* next = FindButton(ui->levelComplete.Get(), "UiManager.OnLevelCompleteNextPressed");
        if (!next) next = FindButton(ui->levelCompleteNew.Get(), "UiManager.OnLevelCompleteNextPressed");
        if (next) {
            if (s.completed >= levelsToPlay) s.wrapping = true;
            s.Tap(CenterOf(next->gameObject()));
        }
        return;
    }

    // --- main menu
    if (Active(ui->mainMenu)) {
        if (engine::Button* play = FindButton(ui->mainMenu.Get(), "UiManager.OnPlayButtonClick"))
            s.Tap(CenterOf(play->gameObject()));
        return;
    }

    engine::GameObject* level = levels->currentLevel().Get();
    if (game->gameState != GameState::Gameplay || !Active(level)) return;
    if (s.wrapping) {
        engine::Log::Info("Autoplay: played " + std::to_string(s.completed) + " levels; level " +
                          std::to_string(levels->currentLevelIndex() + 1) + " has started");
        s.finished = true;
        return;
    }

    // --- selection step: the Next button once something is chosen, else a choice
    if (ui->nextButton && Active(ui->nextButton->gameObject())) {
        s.Tap(CenterOf(ui->nextButton->gameObject()));
        return;
    }
    if (Active(ui->scrollView) && ui->content) {
        std::vector<ItemsButton*> items;
        for (ItemsButton* item : ui->content->GetComponentsInChildren<ItemsButton>())
            if (item->isActiveAndEnabled() && item->button) items.push_back(item);
        if (!items.empty()) {
            ItemsButton* pick = nullptr;
            ItemsButton* row = items.front();
            // A reward item first, once per row, when an ad can pay for it.
            if (!(s.rewardTriedRow == row) && AdsManager::Instance &&
                AdsManager::Instance->CheckRewardIsAvailable())
                for (ItemsButton* item : items)
                    if (item->GetButtonType() == ItemsButton::ButtonType::RewardItem) pick = item;
            if (pick) {
                s.rewardTriedRow = row;
            } else {
                for (ItemsButton* item : items)
                    if (item->GetButtonType() == ItemsButton::ButtonType::SimpleItem) {
                        pick = item;
                        break;
                    }
            }
            if (pick) {
                s.Tap(CenterOf(pick->gameObject()));
                s.Wait(20);
                return;
            }
        }
    }

    // --- tools
    for (DragController* tool : level->GetComponentsInChildren<DragController>()) {
        if (!tool->isActiveAndEnabled() || !tool->isDragDone) continue;
        Vec2 toolAt = WorldToScreen(tool->transform().position());

        if (auto* masking = tool->GetComponent<MaskingController>()) {
            if (!(s.passTool == tool)) {
                s.passTool = tool;
                s.pass = 0;
            }
            const std::vector<bool>& done = masking->progressCheck();
            std::vector<Vec2> path;
            for (size_t i = 0; i < masking->maskingScratchCard.size(); ++i) {
                engine::ErasableSprite* card = masking->maskingScratchCard[i].Get();
                if (!card || (i < done.size() && done[i])) continue;
                // Rows one brush radius apart, shifted by half a row on every
                // other pass, across the picture and a little beyond its edges.
                engine::Bounds b = card->bounds();
                float rowGap = std::max(12.0f, card->brushRadius * 1.1f);
                float margin = card->brushRadius * 0.5f;
                float left = b.center.x - b.extents.x - margin, right = b.center.x + b.extents.x + margin;
                float top = b.center.y + b.extents.y + margin, bottom = b.center.y - b.extents.y - margin;
                float offset = (s.pass % 2) * rowGap * 0.5f;
                bool leftToRight = true;
                for (float y = top - offset; y >= bottom - rowGap * 0.5f; y -= rowGap) {
                    Vec2 a = WorldToScreen({leftToRight ? left : right, y, 0});
                    Vec2 c = WorldToScreen({leftToRight ? right : left, y, 0});
                    path.push_back(a);
                    path.push_back(c);
                    leftToRight = !leftToRight;
                }
            }
            for (Vec2& p : path) {
                p.x = std::clamp(p.x, 2.0f, engine::Screen::width - 2.0f);
                p.y = std::clamp(p.y, 2.0f, engine::Screen::height - 2.0f);
            }
            if (path.empty()) path.push_back(toolAt);
            // The press must land off the screens' widgets or no drag starts.
            if (engine::EventSystem::IsPointerOverUIObject(world, path.front()))
                path.insert(path.begin(), toolAt);
            ++s.pass;
            s.Drag(path);
            return;
        }

        if (auto* trigger = tool->GetComponent<TriggerObjectChecker>()) {
            std::vector<Vec2> path{toolAt};
            std::vector<size_t> rests;
            for (auto& target : trigger->triggerObject) {
                if (!target || !Active(target->gameObject())) continue;
                Vec2 p = WorldToScreen(target->bounds().center);
                if (!InsideScreen(p)) continue;
                path.push_back(p);
                rests.push_back(path.size() - 1);
            }
            if (path.size() == 1) path.push_back(toolAt + Vec2{0, 1});
            s.Drag(path, rests);
            return;
        }
    }

    // --- tappable items with a live collider
    for (MouseDown* tap : level->GetComponentsInChildren<MouseDown>()) {
        if (!tap->isActiveAndEnabled()) continue;
        auto* collider = tap->GetComponent<engine::Collider2D>();
        if (!collider || !collider->isActiveAndEnabled()) continue;
        Vec2 p = WorldToScreen(collider->bounds().center);
        if (!InsideScreen(p)) continue;
        s.Tap(p);
        s.Wait(4);
        return;
    }
}
