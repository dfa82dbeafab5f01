// The shipped levels played the way a person plays them, in process on the
// test backend: a finger that moves at a few hundred pixels a second, wipes
// in loose rows spaced by the trail its tool leaves (one and a half brush
// radii), lifts, comes back for the patches it can still see, and taps
// things a few pixels off their centre. A level must end as a player expects
// once it looks clean: within 20 seconds of game time and with at most two
// touch-up rounds (visits to a picture after its first wipe). The autoplay's
// dense zigzags would still finish a level whose threshold or brush only a
// real player would find too harsh; a brush far too small fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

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
#include "adsmanager/Runtime/ConsentManager.h"
#include "engine/audio/Audio.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/erase/ErasableSprite.h"
#include "engine/overlay/Overlay.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "gamesetting/Runtime/GameSfxController.h"
#include "sdk/adsim/FullScreenAd.h"
#include "sdk/adsim/SimNetwork.h"
#include "tests/LevelList.h"
#include "tests/app/BuildFixture.h"

namespace {

using engine::Vec2;
using engine::Vec3;
using engine::test::TestWorld;

constexpr float kSpeed = 360;          // finger speed, screen px per second
constexpr float kRowGap = 1.5f;        // brush radii between the rows of a loose wipe
constexpr float kCell = 40;            // size of the patches a player looks at for touch-ups
constexpr float kJitter = 4;           // how far off centre a tap lands
constexpr int kLevelBudget = 20 * 60;  // frames from the level's start to its end: 20 seconds
constexpr int kMostTouchUps = 2;       // rounds over what is left after the first wipe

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
    std::function<void()> afterFrame;  // a look at every frame the finger is there for
    bool released = false;             // the frame just run had the finger lift

    void Frame() {
        Idle();
        ++frames;
    }
    // A frame that does not count against the budget (waiting for a screen).
    void Idle() {
        _tw.Frame();
        if (afterFrame) afterFrame();
        released = false;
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
        released = true;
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

// The brush radius in screen pixels.
float BrushOnScreen(const engine::ErasableSprite& card) {
    const Vec3 at = card.transform().position();
    return std::fabs(ToScreen(at + Vec3{card.brushRadius, 0, 0}).x - ToScreen(at).x);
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
    int touchUps = 0;  // visits to a picture after its first wipe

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
        for (int i = 0; i < static_cast<int>(gameSeconds * 60) && !pred(); ++i) finger.Idle();
        return pred();
    }

    // From the splash to the first frame of the stored level, Play tapped by hand.
    bool StartLevel() {
        if (!FramesUntil([this] { return ui() && Shown(ui()->mainMenu.Get()) && !Covered(); }, 30))
            return false;
        finger.Wait(0.5);
        engine::Button* play = ButtonFor(ui()->mainMenu.Get(), "OnPlayButtonClick");
        if (!play) return false;
        TapButton(play);
        return FramesUntil([this] { return LevelLive() && !Covered(); }, 30);
    }

    // Plays until a level-complete screen shows or the budget is spent (an
    // action under way is finished first); levelFrames says how long it took.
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
        levelFrames = finger.frames - start;
        return LevelEnded();
    }
    // Ended within the time and the touch-ups a player gives a level.
    bool Fair() const { return LevelEnded() && levelFrames <= kLevelBudget && touchUps <= kMostTouchUps; }

    int levelFrames = 0;
    int buttonTaps = 0;  // every button the player tapped
    int itemTaps = 0;    // of them, the selection items

    void TapButton(engine::Button* b) {
        finger.Tap(CentreOf(b->gameObject()));
        ++buttonTaps;
    }
    // After the level: Continue on a new tool's panel, then Next, each once it is there.
    bool LeaveLevel() {
        UiManager* u = ui();
        if (Shown(u->newToolsUnlock.Get())) {
            finger.Wait(0.5);
            TapButton(ButtonFor(u->newToolsUnlock.Get(), "OnContinueButtonClick"));
        }
        for (engine::GameObject* screen : {u->levelComplete.Get(), u->levelCompleteNew.Get()}) {
            if (!Shown(screen)) continue;
            finger.Wait(0.5);
            TapButton(ButtonFor(screen, "OnLevelCompleteNextPressed"));
            return FramesUntil([this] { return LevelLive() && !Covered(); }, 30);
        }
        return false;
    }

    engine::GameObject* level() const { return LevelManager::Instance->currentLevel().Get(); }

  private:
    // The selection row: a free item, then Next once it shows.
    bool Choose() {
        UiManager* u = ui();
        if (Shown(u->nextButton->gameObject())) {
            finger.Wait(0.4);
            TapButton(u->nextButton.Get());
            return true;
        }
        if (!Shown(u->scrollView.Get())) return false;
        for (ItemsButton* item : u->content->GetComponentsInChildren<ItemsButton>()) {
            if (item->GetButtonType() != ItemsButton::ButtonType::SimpleItem) continue;
            finger.Wait(0.5);
            TapButton(item->GetButton().Get());
            ++itemTaps;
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
    bool Wipe(DragController* toolNow, MaskingController* masking) {
        // The level, tool included, can end and be destroyed during the
        // frames a wipe takes: hold the tool weakly.
        const engine::Ref<DragController> tool(toolNow);
        engine::ErasableSprite* card = NextPicture(masking);
        if (!card) return false;
        const bool restoring = masking->maskingType == MaskingController::MaskingType::Restore;
        int& visits = _visits[card];
        if (visits > 0) ++touchUps;
        finger.Down(ToScreen(tool->transform().position()) + finger.Off());
        if (visits++ == 0) {
            const ScreenBox box = BoxOf(card->bounds());
            const float gap = kRowGap * BrushOnScreen(*card);
            bool right = true;
            for (float y = box.max.y - gap / 2; y > box.min.y; y -= gap, right = !right) {
                const float x0 = box.min.x + 15, x1 = box.max.x - 15;
                finger.MoveTo(Vec2{right ? x0 : x1, y} + finger.Off());
                finger.MoveTo(Vec2{right ? x1 : x0, y} + finger.Off());
            }
        } else {
            std::vector<Vec2> patches = PatchesLeft(*card, restoring);
            if (patches.empty()) patches.push_back(BoxOf(card->bounds()).min);  // it looks done: a last dab
            for (Vec2 p : patches) {
                if (!tool || !tool->isDragDone) break;  // done: the player stops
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
        // Each tap runs frames, in which tapped items (or the whole level) go.
        std::vector<engine::Ref<MouseDown>> items;
        for (MouseDown* item : level()->GetComponentsInChildren<MouseDown>()) items.emplace_back(item);
        for (const engine::Ref<MouseDown>& item : items) {
            if (!item) continue;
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
    EXPECT_TRUE(player.PlayLevel()) << "level " << index + 1 << " still going after " << kLevelBudget / 60
                                    << " s of play by hand";
    EXPECT_LE(player.levelFrames, kLevelBudget) << "level " << index + 1;
    EXPECT_LE(player.touchUps, kMostTouchUps) << "level " << index + 1;
    RecordProperty("frames", player.levelFrames);
    RecordProperty("touchUps", player.touchUps);
    engine::PlayerPrefs::DeleteAll();
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, PlayByHand, ::testing::Range(0, scrubtest::ShippedLevelCount()),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Level" + std::to_string(info.param + 1);
                         });

// The same finger with a brush a quarter of the authored size, on an erase
// and a restore level: it must not get through as if the brush were fair.
TEST(PlayByHandSmallBrush, ABrushFarTooSmallDoesNotClearALevelInTime) {
    for (int index : {0, 2}) {
        SCOPED_TRACE("level " + std::to_string(index + 1));
        buildtest::TempDir data("by-hand-small-" + std::to_string(index));
        TestWorld tw;
        buildtest::StartBuild(tw, data.path, index);
        buildtest::PutAwayAgeDialog(tw);
        Player player(tw, 1000u + index);
        ASSERT_TRUE(player.StartLevel());
        auto cards = player.level()->GetComponentsInChildren<engine::ErasableSprite>();
        ASSERT_FALSE(cards.empty());
        for (engine::ErasableSprite* card : cards) card->brushRadius /= 4;
        player.PlayLevel();
        EXPECT_FALSE(player.Fair()) << "cleared in " << player.levelFrames << " frames with "
                                    << player.touchUps << " touch-ups";
        engine::PlayerPrefs::DeleteAll();
    }
}

// What the audio backend was asked, frame by frame, while the finger plays
// a level from the menu's Play to the next level's first frame.
class Earwitness {
  public:
    explicit Earwitness(Player& player) : _player(player) {
        engine::Audio::SetBackend(audio);
        player.finger.afterFrame = [this] { Look(); };
    }
    ~Earwitness() {
        _player.finger.afterFrame = nullptr;
        engine::Audio::SetBackend(nullptr);
    }

    std::shared_ptr<engine::RecordingAudioBackend> audio = std::make_shared<engine::RecordingAudioBackend>();
    std::map<std::string, int> started;  // clip -> voices started
    bool checkMoments = true;

  private:
    bool Playing(const std::string& clip) const {
        for (const auto& v : audio->Playing())
            if (v.clip == clip) return true;
        return false;
    }
    static bool Dragging(DragController* tool) { return tool->isDragDone && tool->GetDraggingCheck(); }

    void Look() {
        ++_frame;
        std::map<std::string, int> now;
        for (size_t i = _seen; i < audio->voices().size(); ++i) ++now[audio->voices()[i].clip];
        _seen = audio->voices().size();
        for (auto& [clip, n] : now) started[clip] += n;

        UiManager* u = _player.ui();
        const bool complete = u && (Shown(u->levelComplete.Get()) || Shown(u->levelCompleteNew.Get()));
        const bool unlockPanel = u && Shown(u->newToolsUnlock.Get());
        bool changed = false, scrubbing = false, moved = false, pushing = false;
        int64_t sum = 0;
        engine::GameObject* level =
            LevelManager::Instance ? LevelManager::Instance->currentLevel().Get() : nullptr;
        if (level) {
            for (auto* card : level->GetComponentsInChildren<engine::ErasableSprite>())
                if (card->mask()) sum += card->mask()->ErasedSum();
            for (auto* tool : level->GetComponentsInChildren<DragController>()) {
                if (!Dragging(tool)) continue;
                if (tool->GetComponent<MaskingController>()) scrubbing = true;
                if (tool->GetComponent<TriggerObjectChecker>()) {
                    // Moving along under the finger; the jump under it at the press is no rub.
                    const Vec3 at = tool->transform().position();
                    moved = moved || (_pushing && (at - _toolAt).Length() >= 0.5f);
                    pushing = true;
                    _toolAt = at;
                }
            }
        }
        changed = level == _level && sum != _sum;
        _level = level;
        _sum = sum;
        _sinceChange = changed ? 0 : _sinceChange + 1;
        _sinceMove = moved ? 0 : _sinceMove + 1;
        _pushing = pushing;

        if (checkMoments) {
            const std::string at = " at frame " + std::to_string(_frame);
            EXPECT_EQ(now["sounds/success.wav"], complete && !_complete ? 1 : 0) << "success" << at;
            EXPECT_EQ(now["sounds/unlock.wav"], unlockPanel && !_unlockPanel ? 1 : 0) << "unlock" << at;
            if (now["sounds/click.wav"] || now["sounds/pick.wav"]) {
                EXPECT_TRUE(_player.finger.released) << "a click or pick without a tap" << at;
            }
            if (changed && scrubbing) {
                EXPECT_TRUE(Playing("sounds/scrub.wav")) << "the stroke is silent" << at;
            }
            if (Playing("sounds/scrub.wav")) {
                EXPECT_LE(_sinceChange, 6) << "the scrub outlived the change" << at;
            }
            if (moved && pushing) {
                EXPECT_TRUE(Playing("sounds/rub.wav")) << "the push tool is silent" << at;
            }
            if (Playing("sounds/rub.wav")) {
                EXPECT_LE(_sinceMove, 6) << "the rub outlived the move" << at;
            }
            if (_player.finger.released) {
                EXPECT_FALSE(Playing("sounds/scrub.wav")) << "the scrub outlived the stroke" << at;
                EXPECT_FALSE(Playing("sounds/rub.wav")) << "the rub outlived the drag" << at;
            }
        }
        _complete = complete;
        _unlockPanel = unlockPanel;
    }

    Player& _player;
    size_t _seen = 0;
    int _frame = 0;
    bool _complete = false, _unlockPanel = false;
    engine::GameObject* _level = nullptr;
    int64_t _sum = 0;
    Vec3 _toolAt;
    bool _pushing = false;
    int _sinceChange = 100, _sinceMove = 100;
};

// An erase level (1), a restore level that unlocks a tool (3), a push level
// (4) and a selection level (6), played with the sound on and with it off.
// Off, the game's own sounds are not started at all, and what a level's
// authored sources play (the push whoosh, the dirt pop) the "Sound" group
// holds at volume 0.
TEST(PlayByHandSounds, EachSoundComesAtItsMomentAndNoneWithTheSoundOff) {
    struct Case {
        int index;
        const char* loop;  // the tool loop the level must make heard
        int successes, unlocks;
    };
    for (bool soundOn : {true, false}) {
        for (const Case& c : {Case{0, "sounds/scrub.wav", 1, 0}, Case{2, "sounds/scrub.wav", 1, 1},
                              Case{3, "sounds/rub.wav", 1, 0}, Case{5, nullptr, 1, 0}}) {
            SCOPED_TRACE("level " + std::to_string(c.index + 1) + (soundOn ? ", sound on" : ", sound off"));
            buildtest::TempDir data("by-hand-sounds-" + std::to_string(c.index));
            TestWorld tw;
            Player player(tw, 1000u + c.index);
            Earwitness ear(player);
            ear.checkMoments = soundOn;
            buildtest::StartBuild(tw, data.path, c.index);
            buildtest::PutAwayAgeDialog(tw);
            if (!soundOn) {
                // As the settings panel switches it.
                GameSfxController::Instance->gameSoundSfx = GameSfxController::GameSfxState::Pause;
                GameSfxController::Instance->ChangeGameSoundState(GameSfxController::GameSfxState::Pause);
            }
            ASSERT_TRUE(player.StartLevel());
            ASSERT_TRUE(player.PlayLevel());
            ASSERT_TRUE(player.LeaveLevel()) << "the next level did not start";
            if (!soundOn) {
                for (const char* own : {"sounds/click.wav", "sounds/pick.wav", "sounds/success.wav",
                                        "sounds/unlock.wav", "sounds/scrub.wav", "sounds/rub.wav"})
                    EXPECT_EQ(ear.started[own], 0) << own;
                for (const auto& v : ear.audio->voices()) {
                    if (v.clip != "sounds/music_loop.wav") {
                        EXPECT_EQ(v.volume, 0) << v.clip;
                    }
                }
                engine::PlayerPrefs::DeleteAll();
                continue;
            }
            EXPECT_EQ(ear.started["sounds/click.wav"], player.buttonTaps) << "one click per button";
            EXPECT_EQ(ear.started["sounds/pick.wav"], player.itemTaps) << "one pick per choice";
            EXPECT_EQ(ear.started["sounds/success.wav"], c.successes);
            EXPECT_EQ(ear.started["sounds/unlock.wav"], c.unlocks);
            if (c.loop) {
                EXPECT_GT(ear.started[c.loop], 0) << c.loop;
            }
            engine::PlayerPrefs::DeleteAll();
        }
    }
}

// A network interstitial comes up over the level-complete screen, as after a
// level, while the music loop and the success sound play: both pause in the
// frame the card comes up, stay paused in every frame it is up, and go on in
// the frame it closes as the same voices, the success sound for what was left
// of it. The sound switch and the mixer are as they were.
TEST(PlayByHandSounds, ANetworkAdCardPausesTheGamesSoundUntilItCloses) {
    buildtest::TempDir data("by-hand-card");
    TestWorld tw;
    auto audio = std::make_shared<engine::RecordingAudioBackend>();
    engine::Audio::SetBackend(audio);
    buildtest::StartBuild(tw, data.path, 0);
    buildtest::PutAwayAgeDialog(tw);
    Player player(tw, 11);
    ASSERT_TRUE(player.StartLevel());
    ASSERT_TRUE(player.PlayLevel());
    auto heard = [&] {
        std::map<std::string, engine::IAudioBackend::VoiceId> out;
        for (const auto& v : audio->Playing())
            if (!v.paused) out[v.clip] = v.id;
        return out;
    };
    const auto before = heard();
    ASSERT_TRUE(before.count("sounds/music_loop.wav") && before.count("sounds/success.wav"));
    const auto switches =
        std::make_pair(GameSfxController::Instance->gameSoundSfx, GameSfxController::Instance->gameMusicSfx);

    sdk::adsim::LoadResult filled;
    filled.unit = "card-test";
    auto card =
        std::make_shared<sdk::adsim::FullScreenAd>(sdk::adsim::SimNetwork::Of(tw.world(), "primary"),
                                                   sdk::adsim::FullScreenAd::Format::Interstitial, filled);
    card->Show();
    int frame = 0;
    player.finger.afterFrame = [&] {
        ++frame;
        for (const auto& v : audio->Playing()) {
            EXPECT_TRUE(v.paused) << v.clip << " heard under the card at frame " << frame;
        }
    };
    player.finger.Wait(3);
    player.finger.afterFrame = nullptr;
    ASSERT_TRUE(card->view());
    engine::OverlayControl* close = card->view()->FindControl("close");
    ASSERT_TRUE(close && close->onPress);
    close->onPress();
    player.finger.Idle();
    EXPECT_EQ(heard(), before) << "the same voices go on";
    EXPECT_EQ(GameSfxController::Instance->gameSoundSfx, switches.first);
    EXPECT_EQ(GameSfxController::Instance->gameMusicSfx, switches.second);
    float soundDb = -1, musicDb = -1;
    auto mixer = engine::Audio::MainMixer(tw.world());
    ASSERT_TRUE(mixer && mixer->GetFloat("Sound", soundDb) && mixer->GetFloat("Music", musicDb));
    EXPECT_EQ(soundDb, 0);
    EXPECT_EQ(musicDb, 0);
    player.finger.Wait(0.5);
    EXPECT_TRUE(heard().count("sounds/success.wav")) << "0.8 s long, paused for 3 s";
    player.finger.Wait(0.5);
    EXPECT_FALSE(heard().count("sounds/success.wav"));
    EXPECT_EQ(heard().at("sounds/music_loop.wav"), before.at("sounds/music_loop.wav"));
    engine::Audio::SetBackend(nullptr);
    engine::PlayerPrefs::DeleteAll();
}

// The age dialog on the splash: the slider clicks at its press, Continue
// (live once an age is set) at its tap.
TEST(PlayByHandSounds, TheAgeDialogsControlsClick) {
    buildtest::TempDir data("by-hand-age");
    TestWorld tw;
    Player player(tw, 3);
    Earwitness ear(player);
    ear.checkMoments = false;  // a slider clicks as it is pressed, not at the release
    buildtest::StartBuild(tw, data.path, 0);
    auto* consent = tw->FindObjectOfType<ConsentManager>();
    ASSERT_NE(consent, nullptr);
    engine::GameObject* window = consent->gameObject()->transform.Find("AgeDialog/Window");
    ASSERT_NE(window, nullptr);
    engine::GameObject* slider = window->transform.Find("AgeSlider");
    ASSERT_NE(slider, nullptr);
    const engine::Rect track = engine::RectTransform::ScreenRectOf(slider);
    player.finger.Down({track.x + track.w * 0.6f, track.y + track.h / 2});
    EXPECT_EQ(ear.started["sounds/click.wav"], 1) << "the slider's press";
    player.finger.Up();
    player.finger.Wait(0.3);
    EXPECT_EQ(ear.started["sounds/click.wav"], 1) << "one click for a press and its release";
    engine::Button* go = ButtonFor(window, "OnConsentButtonPressed");
    ASSERT_NE(go, nullptr);
    ASSERT_TRUE(go->interactable) << "an age is set";
    player.TapButton(go);
    EXPECT_EQ(ear.started["sounds/click.wav"], 2) << "Continue";
    engine::PlayerPrefs::DeleteAll();
}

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
