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
// In the widget sandbox (--scene scenes/sandbox.json) it tours the ads page:
// it opens the page, which starts the ads, and once they have started
// presses each ad widget's button in turn, waits out what each brings up,
// and stops.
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
    bool stalled = false;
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
                Queue({{PointerEvent::Kind::Move,
                        at + (to - at) * (static_cast<float>(s) / static_cast<float>(steps))}});
            at = to;
            if (std::find(restAt.begin(), restAt.end(), i) != restAt.end()) Wait(kRestFrames);
        }
        Wait(kRestFrames);
        Queue({{PointerEvent::Kind::Up, at}});
        Wait(2);
    }
    // What the screen handlers look at in one frame.
    struct Look {
        engine::World& world;
        int levelsToPlay;
        UiManager* ui = nullptr;
        GameManager* game = nullptr;
        LevelManager* levels = nullptr;
        bool completeUp = false;  // a level-complete screen is showing
        engine::GameObject* level = nullptr;
    };
    // One screen (or gate) the bot knows: true when it has dealt with this
    // frame (queued input or chosen to wait), so the handlers after it do not run.
    using ScreenHandler = bool (State::*)(Look&);
    struct Screen {
        const char* name;
        ScreenHandler handle;
    };
    static const Screen kScreens[];

    // Looks at the world and queues what to do next, if anything: the first
    // handler of kScreens that deals with the frame decides.
    void Decide(engine::World& world, int levelsToPlay);
    bool AgeDialog(Look& look);
    // The widget sandbox's ads page, one widget after another.
    bool Sandbox(Look& look);
    int tourStep = 0;    // the sandbox tour's next step
    int tourFrames = 0;  // frames waited for it
    bool GameNotReady(Look& look);
    bool HouseInterstitial(Look& look);
    bool LevelComplete(Look& look);
    bool MainMenu(Look& look);
    bool NotPlaying(Look& look);
    bool SelectionStep(Look& look);
    bool Tools(Look& look);
    bool TapItems(Look& look);
    // An ad card or the consent form over the game: answers the form, waits
    // out a rewarded countdown, presses a card's close. True while one is up.
    bool HandleOverlay(engine::World& world);
};

Autoplay::Autoplay(Options options) : _options(options), _state(std::make_unique<State>()) {}
Autoplay::~Autoplay() = default;

bool Autoplay::Finished() const {
    return _state->finished;
}

bool Autoplay::Stalled() const {
    return _state->stalled;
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
        s.stalled = true;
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

// In the order they are looked at: the age dialog comes before the game's
// screens exist; nothing is pressed while an ad or a fade covers the game.
const Autoplay::State::Screen Autoplay::State::kScreens[] = {
    {"age dialog", &State::AgeDialog},
    {"sandbox", &State::Sandbox},
    {"game not ready", &State::GameNotReady},
    {"house interstitial", &State::HouseInterstitial},
    {"level complete", &State::LevelComplete},
    {"main menu", &State::MainMenu},
    {"not playing", &State::NotPlaying},
    {"selection step", &State::SelectionStep},
    {"tools", &State::Tools},
    {"tap items", &State::TapItems},
};

void Autoplay::State::Decide(engine::World& world, int levelsToPlay) {
    Look look{world, levelsToPlay};
    for (const Screen& screen : kScreens)
        if ((this->*screen.handle)(look)) return;
}

// Slides to an age, then continues.
bool Autoplay::State::AgeDialog(Look& look) {
    for (ConsentManager* consent : look.world.FindObjectsOfType<ConsentManager>()) {
        if (!consent->isActiveAndEnabled()) continue;
        engine::Button* go = consent->continueButton.Get();
        if (go && go->interactable && go->isActiveAndEnabled()) {
            Tap(CenterOf(go->gameObject()));
            return true;
        }
        engine::Slider* slider = consent->ageSlider.Get();
        if (!slider || !slider->isActiveAndEnabled()) continue;
        engine::Rect track = engine::RectTransform::ScreenRectOf(slider->gameObject());
        Wait(kSettleFrames * 5);  // a person reads the dialog first
        Drag({{track.x + 4, track.center().y}, {track.x + track.w * 0.27f, track.center().y}});
        return true;
    }
    return false;
}

bool Autoplay::State::Sandbox(Look& look) {
    SandboxController* found = look.world.FindObjectOfType<SandboxController>();
    if (!found) return false;
    SandboxController& sandbox = *found;
    // Long enough for each widget's ad to load and show after its press.
    constexpr int kFramesPerStep = 60 * 3;
    // Opening the page starts the ads; the widgets wait for their start-up.
    AdsManager* ads = AdsManager::Instance.Get();
    if (tourStep > 0 && (!ads || !ads->isAllAdsProviderAdded())) return true;
    if (++tourFrames < kFramesPerStep) return true;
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
    return true;
}

// Still on the splash scene, or the game is covered by something that ends by itself.
bool Autoplay::State::GameNotReady(Look& look) {
    look.ui = UiManager::Instance.Get();
    look.game = GameManager::Instance.Get();
    look.levels = LevelManager::Instance.Get();
    UiManager* ui = look.ui;
    if (!ui || !look.game || !look.levels) return true;  // still on the splash scene
    if (look.levelsToPlay <= 0 && look.levels->levelData)
        look.levelsToPlay = static_cast<int>(look.levels->levelData->levels.size());

    // A completion is counted once per stay of the complete screens, however
    // many presses of Next something covering them swallows.
    look.completeUp = Active(ui->levelComplete) || Active(ui->levelCompleteNew) || Active(ui->newToolsUnlock);
    if (!look.completeUp) completeScreenSeen = false;

    // A full-screen ad holds the focus until it closes; screens that cover
    // the game (loading, the fade) end by themselves.
    return !look.world.hasFocus() || Active(ui->loading) ||
           (ui->blackScreen && Active(ui->blackScreen->gameObject()));
}

// Looks at it a moment, then closes it.
bool Autoplay::State::HouseInterstitial(Look&) {
    CrossPromotionManager* house = CrossPromotionManager::Instance.Get();
    if (!house || !Active(house->interstitialADGameObject)) return false;
    if (houseAdFrames++ < kSettleFrames * 5) return true;
    if (engine::Button* close = FindButton(house->interstitialADGameObject.Get(),
                                           "CrossPromotionManager.OnCrossPromotionInterstitialADClosed")) {
        engine::Log::Info("Autoplay: closing the house interstitial");
        Tap(CenterOf(close->gameObject()));
        houseAdFrames = 0;
    }
    return true;
}

bool Autoplay::State::LevelComplete(Look& look) {
    UiManager* ui = look.ui;
    if (look.completeUp && !completeScreenSeen) {
        completeScreenSeen = true;
        ++completed;
        framesSinceCompletion = 0;
        settle = kSettleFrames;
        engine::Log::Info("Autoplay: level " + std::to_string(look.levels->currentLevelIndex() + 1) +
                          " complete (" + std::to_string(completed) + " of " +
                          std::to_string(look.levelsToPlay) + ")");
    }
    if (settle > 0) {
        --settle;
        return true;
    }
    if (!look.completeUp) return false;
    if (engine::Button* b = FindButton(ui->newToolsUnlock.Get(), "UiManager.OnContinueButtonClick")) {
        Tap(CenterOf(b->gameObject()));
        settle = kSettleFrames;
        return true;
    }
    engine::Button* next = FindButton(ui->levelComplete.Get(), "UiManager.OnLevelCompleteNextPressed");
    if (!next) next = FindButton(ui->levelCompleteNew.Get(), "UiManager.OnLevelCompleteNextPressed");
    if (next) {
        if (completed >= look.levelsToPlay) wrapping = true;
        Tap(CenterOf(next->gameObject()));
    }
    return true;
}

bool Autoplay::State::MainMenu(Look& look) {
    if (!Active(look.ui->mainMenu)) return false;
    if (engine::Button* play = FindButton(look.ui->mainMenu.Get(), "UiManager.OnPlayButtonClick"))
        Tap(CenterOf(play->gameObject()));
    return true;
}

// No level in play; or the level after the last one asked for has started.
bool Autoplay::State::NotPlaying(Look& look) {
    look.level = look.levels->currentLevel().Get();
    if (look.game->gameState != GameState::Gameplay || !Active(look.level)) return true;
    if (wrapping) {
        engine::Log::Info("Autoplay: played " + std::to_string(completed) + " levels; level " +
                          std::to_string(look.levels->currentLevelIndex() + 1) + " has started");
        finished = true;
        return true;
    }
    return false;
}

// The Next button once something is chosen, else a choice.
bool Autoplay::State::SelectionStep(Look& look) {
    UiManager* ui = look.ui;
    if (ui->nextButton && Active(ui->nextButton->gameObject())) {
        Tap(CenterOf(ui->nextButton->gameObject()));
        return true;
    }
    if (!Active(ui->scrollView) || !ui->content) return false;
    std::vector<ItemsButton*> items;
    for (ItemsButton* item : ui->content->GetComponentsInChildren<ItemsButton>())
        if (item->isActiveAndEnabled() && item->button) items.push_back(item);
    if (items.empty()) return false;
    ItemsButton* pick = nullptr;
    ItemsButton* row = items.front();
    // A reward item first, once per row, when an ad can pay for it.
    if (!(rewardTriedRow == row) && AdsManager::Instance && AdsManager::Instance->CheckRewardIsAvailable())
        for (ItemsButton* item : items)
            if (item->GetButtonType() == ItemsButton::ButtonType::RewardItem) pick = item;
    if (pick) {
        rewardTriedRow = row;
    } else {
        for (ItemsButton* item : items)
            if (item->GetButtonType() == ItemsButton::ButtonType::SimpleItem) {
                pick = item;
                break;
            }
    }
    if (!pick) return false;
    Tap(CenterOf(pick->gameObject()));
    Wait(20);
    return true;
}

// A zigzag over the pictures of an erase or restore tool, a tour of a pushing tool's targets.
bool Autoplay::State::Tools(Look& look) {
    for (DragController* tool : look.level->GetComponentsInChildren<DragController>()) {
        if (!tool->isActiveAndEnabled() || !tool->isDragDone) continue;
        Vec2 toolAt = WorldToScreen(tool->transform().position());

        if (auto* masking = tool->GetComponent<MaskingController>()) {
            if (!(passTool == tool)) {
                passTool = tool;
                pass = 0;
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
                float offset = static_cast<float>(pass % 2) * rowGap * 0.5f;
                bool leftToRight = true;
                // A float walk: the recorded runs and pictures depend on these exact rows.
                // NOLINTNEXTLINE(clang-analyzer-security.FloatLoopCounter)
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
            if (engine::EventSystem::IsPointerOverUIObject(look.world, path.front()))
                path.insert(path.begin(), toolAt);
            ++pass;
            Drag(path);
            return true;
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
            Drag(path, rests);
            return true;
        }
    }
    return false;
}

// Tappable items with a live collider.
bool Autoplay::State::TapItems(Look& look) {
    for (MouseDown* tap : look.level->GetComponentsInChildren<MouseDown>()) {
        if (!tap->isActiveAndEnabled()) continue;
        auto* collider = tap->GetComponent<engine::Collider2D>();
        if (!collider || !collider->isActiveAndEnabled()) continue;
        Vec2 p = WorldToScreen(collider->bounds().center);
        if (!InsideScreen(p)) continue;
        Tap(p);
        Wait(4);
        return true;
    }
    return false;
}
