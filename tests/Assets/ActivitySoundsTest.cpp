// The tool loops, heard frame by frame through the recording backend: the
// scrub loop follows the picture changing under an erase stroke (not the
// press, not a finger at rest, not a pass over what is already clean), the
// rub loop follows a push tool moving, and with the sound off neither starts.
#include "Assets/Script/ActivitySounds.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Assets/Script/DragController.h"
#include "Assets/Script/MaskingController.h"
#include "Assets/Script/TriggerObjectChecker.h"
#include "ScreensFixture.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/erase/ErasableSprite.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/render/Texture.h"

namespace {

using engine::Vec2;
using engine::test::TestWorld;
using State = GameSfxController::GameSfxState;

constexpr const char* kScrub = "sounds/scrub.wav";
constexpr const char* kRub = "sounds/rub.wav";
constexpr int kQuietFrames = 6;  // ActivitySounds::quietAfter (0.1 s) at 60 frames a second

// The game scene with the loops' object, an erase tool over a 300 x 100
// picture (screen x 120..420, y 530..630) and a push tool with no targets
// left to reach, each parked below the picture.
class ToolLoops : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Audio::SetBackend(audio);
        engine::GameObject* holder = f.tw->CreateGameObject("ActivitySounds");
        sounds = holder->AddComponent<ActivitySounds>();
        sounds->scrubSource = Loop(holder, "Scrub", kScrub);
        sounds->rubSource = Loop(holder, "Rub", kRub);
    }
    void TearDown() override { engine::Audio::SetBackend(nullptr); }

    engine::AudioSource* Loop(engine::GameObject* holder, const std::string& name, const char* clip) {
        auto* source = f.tw->CreateGameObject(name, holder)->AddComponent<engine::AudioSource>();
        source->clip = engine::AudioClip::Silence(clip, 0.4);
        source->loop = true;
        source->playOnAwake = false;
        source->outputAudioMixerGroup = "Sound";
        return source;
    }

    void BuildEraseTool() {
        engine::GameObject* g = f.tw->CreateGameObject("Dirt");
        g->transform.localPosition = {0, 100, 0};
        g->SetActive(false);
        card = g->AddComponent<engine::ErasableSprite>();
        auto texture = std::make_shared<engine::Texture>(300, 100);
        texture->Fill({1, 1, 1, 1});
        card->sprite = engine::Sprite::FromTexture(texture, "dirt");
        card->brushRadius = 10;
        card->brushHardness = 1;
        g->SetActive(true);
        engine::GameObject* t = f.tw->CreateGameObject("Sponge");
        t->transform.localPosition = {0, -300, 0};
        tool = t->AddComponent<DragController>();
        auto* masking = t->AddComponent<MaskingController>();
        masking->maskingType = MaskingController::MaskingType::Erase;
        masking->maskingScratchCard.emplace_back(card);
    }

    void BuildPushTool() {
        engine::GameObject* t = f.tw->CreateGameObject("Vacuum");
        t->transform.localPosition = {0, -300, 0};
        tool = t->AddComponent<DragController>();
        auto* checker = t->AddComponent<TriggerObjectChecker>();
        checker->referenceCollider = t->AddComponent<engine::BoxCollider2D>();
        // A target far away keeps the activity going while the tool moves.
        engine::GameObject* target = f.tw->CreateGameObject("Leaf");
        target->transform.localPosition = {2000, 2000, 0};
        checker->triggerObject.emplace_back(target->AddComponent<engine::BoxCollider2D>());
        t->GetComponent<DragController>()->mouseDown.AddListener([checker] { checker->MouseDown(); });
        t->GetComponent<DragController>()->mouseUp.AddListener([checker] { checker->MouseUp(); });
    }

    void Begin(bool soundOn = true) {
        f.Begin();
        if (!soundOn) f.sfx->ChangeGameSoundState(State::Pause);
        f.game->gameState = GameState::Gameplay;
        f.tw.Frame();
    }

    bool Playing(const char* clip) const {
        for (const auto& v : audio->Playing())
            if (v.clip == clip) return true;
        return false;
    }

    // One frame after queueing `input`; `watch` sees its result.
    void Step(const std::function<void()>& input) {
        if (input) input();
        const int64_t before = card && card->mask() ? card->mask()->ErasedSum() : 0;
        f.tw.Frame();
        changed = card && card->mask() && card->mask()->ErasedSum() != before;
        if (watch) watch();
    }
    void Down(Vec2 p) {
        at = p;
        Step([&] { f.tw.PointerDown(p); });
    }
    void MoveTo(Vec2 to, int frames) {
        const Vec2 from = at;
        for (int i = 1; i <= frames; ++i) {
            at = from + (to - from) * (static_cast<float>(i) / frames);
            Step([&] { f.tw.PointerMove(at); });
        }
    }
    void Hold(int frames) {
        for (int i = 0; i < frames; ++i) Step({});
    }
    void Up() {
        Step([&] { f.tw.PointerUp(at); });
    }

    ScreensFixture f;
    std::shared_ptr<engine::RecordingAudioBackend> audio = std::make_shared<engine::RecordingAudioBackend>();
    ActivitySounds* sounds = nullptr;
    engine::ErasableSprite* card = nullptr;
    DragController* tool = nullptr;
    Vec2 at;
    bool changed = false;
    std::function<void()> watch;
};

TEST_F(ToolLoops, TheScrubLoopPlaysExactlyWhileTheStrokeChangesThePicture) {
    BuildEraseTool();
    Begin();
    // Every frame: a change is heard in that very frame, and the loop never
    // runs on more than kQuietFrames frames past the last change.
    int sinceChange = 1000, starts = 0;
    bool was = false;
    watch = [&] {
        sinceChange = changed ? 0 : sinceChange + 1;
        const bool now = Playing(kScrub);
        if (changed) {
            EXPECT_TRUE(now) << "the picture changed unheard at frame " << f.tw->clock().frameCount;
        }
        if (now) {
            EXPECT_LT(sinceChange, kQuietFrames) << "the loop outlived the change";
        }
        if (now && !was) ++starts;
        was = now;
    };

    Down({270, 300});  // the press lands below the picture: nothing changes
    EXPECT_FALSE(Playing(kScrub)) << "a press alone is silent";
    MoveTo({150, 580}, 20);  // onto the dirt
    EXPECT_TRUE(Playing(kScrub));
    MoveTo({390, 580}, 40);  // a row across it
    EXPECT_TRUE(Playing(kScrub));
    Hold(kQuietFrames + 2);  // the finger rests: the picture stops changing
    EXPECT_FALSE(Playing(kScrub)) << "a resting finger keeps scrubbing";
    MoveTo({150, 580}, 40);  // back over the clean row
    EXPECT_FALSE(Playing(kScrub)) << "a pass over clean glass scrubs";
    MoveTo({150, 610}, 10);  // onto dirt again
    EXPECT_TRUE(Playing(kScrub));
    MoveTo({390, 610}, 20);
    ASSERT_TRUE(Playing(kScrub));
    Up();
    EXPECT_FALSE(Playing(kScrub)) << "the loop outlived the stroke";
    EXPECT_EQ(starts, 2) << "once onto the dirt, once back onto it after the rest and the clean pass";
    EXPECT_EQ(audio->PlayCount(kScrub), 2);
    for (const auto& v : audio->voices()) EXPECT_EQ(v.clip, kScrub) << "only the scrub loop plays";
}

TEST_F(ToolLoops, TheScrubLoopStopsWhenTheActivityCompletesUnderTheFinger) {
    BuildEraseTool();
    card->brushRadius = 80;  // a few rows clear the whole picture
    Begin();
    Down({270, 300});
    MoveTo({120, 610}, 10);
    for (int row = 0; row < 4 && tool->isDragDone; ++row) {
        MoveTo({row % 2 ? 120.0f : 420.0f, 610.0f - 30 * row}, 30);
        MoveTo({row % 2 ? 120.0f : 420.0f, 580.0f - 30 * row}, 5);
    }
    ASSERT_FALSE(tool->isDragDone) << "the activity did not complete";
    // The finger goes on rubbing the now clean picture, still held.
    MoveTo({270, 580}, 10);
    EXPECT_FALSE(Playing(kScrub)) << "a completed activity still scrubs";
    Up();
    EXPECT_FALSE(Playing(kScrub));
}

TEST_F(ToolLoops, TheRubLoopPlaysWhileThePushToolMoves) {
    BuildPushTool();
    Begin();
    Down({270, 300});
    EXPECT_FALSE(Playing(kRub)) << "a press alone is silent";
    MoveTo({270, 500}, 20);
    EXPECT_TRUE(Playing(kRub));
    Hold(kQuietFrames + 2);
    EXPECT_FALSE(Playing(kRub)) << "a tool at rest keeps rubbing";
    MoveTo({400, 500}, 20);
    EXPECT_TRUE(Playing(kRub));
    Up();
    EXPECT_FALSE(Playing(kRub)) << "the loop outlived the drag";
    EXPECT_EQ(audio->PlayCount(kRub), 2);
}

TEST_F(ToolLoops, NoLoopStartsWithTheSoundSwitchedOff) {
    BuildEraseTool();
    BuildPushTool();
    Begin(/*soundOn=*/false);
    Down({270, 300});
    MoveTo({150, 580}, 20);
    MoveTo({390, 580}, 40);
    Up();
    EXPECT_LT(card->progress(), 1.0f);
    EXPECT_GT(card->progress(), 0.0f) << "the stroke erased nothing";
    EXPECT_TRUE(audio->voices().empty()) << audio->voices().front().clip;
}

}  // namespace
