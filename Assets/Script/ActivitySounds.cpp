/*
 * Once a frame each active component compares the tools with what it saw on the look before and
 * turns the difference into two looping sounds. Scrubbing looks for a changed erased sum and
 * Rubbing for a changed position; each also reports whether a tool is held at all, and Drive
 * starts or stops a source from the two answers. The snapshots are rebuilt on each look, so a
 * picture or tool that was missing last time has nothing to be compared with and cannot start a
 * sound yet.
 */
#include "Assets/Script/ActivitySounds.h"

#include "Assets/Script/DragController.h"
#include "Assets/Script/GameManager.h"
#include "Assets/Script/MaskingController.h"
#include "Assets/Script/TriggerObjectChecker.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/erase/ErasableSprite.h"
#include "engine/time/Time.h"

void ActivitySounds::Describe(engine::TypeInfo<ActivitySounds>& t) {
    t.Field("scrubSource", &ActivitySounds::scrubSource);
    t.Field("rubSource", &ActivitySounds::rubSource);
    t.Field("quietAfter", &ActivitySounds::quietAfter);
    t.Field("rubMinSpeed", &ActivitySounds::rubMinSpeed);
}

void ActivitySounds::FollowAll(engine::World& world) {
    for (ActivitySounds* sounds : world.FindObjectsOfType<ActivitySounds>())
        if (sounds->isActiveAndEnabled()) sounds->Follow();
}

namespace {

// A tool the finger is working with right now.
DragController* WorkingTool(engine::Component& activity) {
    DragController* tool = activity.GetComponent<DragController>();
    return tool && tool->isActiveAndEnabled() && tool->isDragDone && tool->GetDraggingCheck() ? tool
                                                                                              : nullptr;
}

}  // namespace

// held is only ever raised here, so the caller has to pass it in as false.
bool ActivitySounds::Scrubbing(bool inPlay, bool& held) {
    std::map<std::shared_ptr<engine::HandleBlock>, int64_t> sums;
    bool changing = false;
    if (inPlay) {
        for (MaskingController* masking : world().FindObjectsOfType<MaskingController>()) {
            const bool working = WorkingTool(*masking) != nullptr;
            held = held || working;
            for (auto& card : masking->maskingScratchCard) {
                const engine::EraseMask* mask = card ? card->mask() : nullptr;
                if (!mask) continue;
                const auto& key = card->handle();
                const int64_t sum = mask->ErasedSum();
                auto before = _sums.find(key);
                // Only the brush counts: a completion filling the mask has locked the tool first.
                if (working && card->stroking() && before != _sums.end() && before->second != sum)
                    changing = true;
                // Recorded for idle tools too, so that the first frame of a stroke already has a
                // sum to compare with.
                sums[key] = sum;
            }
        }
    }
    // Swapping in the new map also forgets pictures that are gone, and outside play it leaves
    // nothing, so the first look after a pause only takes a baseline.
    _sums = std::move(sums);
    return changing;
}

bool ActivitySounds::Rubbing(bool inPlay, bool& held) {
    std::map<std::shared_ptr<engine::HandleBlock>, engine::Vec3> positions;
    bool moving = false;
    const float dt = engine::Time::deltaTime();
    if (inPlay) {
        for (TriggerObjectChecker* checker : world().FindObjectsOfType<TriggerObjectChecker>()) {
            DragController* tool = WorkingTool(*checker);
            // A tool that is not held gets no entry. Its jump to the finger at the next press
            // therefore has no earlier position and does not count as movement.
            if (!tool) continue;
            held = true;
            const auto& key = tool->handle();
            const engine::Vec3 at = tool->transform().position();
            auto before = _positions.find(key);
            // The limit scales with the frame time: at rubMinSpeed 30 and a frame of 0.02 s the
            // tool must have moved 0.6 units. Without the test on dt, a frame of zero length would
            // make the limit 0 and a resting tool would pass it.
            if (before != _positions.end() && dt > 0 && (at - before->second).Length() >= rubMinSpeed * dt)
                moving = true;
            positions[key] = at;
        }
    }
    _positions = std::move(positions);
    return moving;
}

void ActivitySounds::Follow() {
    // Tools live only in the level being played; a panel over it (GamePause) silences them.
    const bool inPlay = GameManager::Instance && GameManager::Instance->gameState == GameState::Gameplay;
    bool scrubHeld = false, rubHeld = false;
    const bool scrubbing = Scrubbing(inPlay, scrubHeld);
    const bool rubbing = Rubbing(inPlay, rubHeld);
    Drive(scrubSource.Get(), _scrub, scrubHeld, scrubbing);
    Drive(rubSource.Get(), _rub, rubHeld, rubbing);
}

void ActivitySounds::Drive(engine::AudioSource* source, Loop& loop, bool held, bool changing) {
    if (!source) return;
    // Any change sets the count back to zero. With quietAfter at 0.1 and frames of 0.02 s, the
    // fifth frame in a row without change stops the loop.
    loop.quiet = changing ? 0 : loop.quiet + engine::Time::deltaTime();
    if (source->isPlaying()) {
        // A hair of slack so that whole frames summing to quietAfter count as reaching it.
        if (!held || loop.quiet + 1e-4f >= quietAfter) source->Stop();
    } else if (changing && source->isActiveAndEnabled() && source->EffectiveVolume() > 0) {
        source->Play();
    }
}

// FollowAll skips a disabled component, so nothing else would stop a loop that is still playing.
// The snapshots go too, or the first look after enabling would compare with an old state.
void ActivitySounds::OnDisable() {
    if (scrubSource) scrubSource->Stop();
    if (rubSource) rubSource->Stop();
    _sums.clear();
    _positions.clear();
}
