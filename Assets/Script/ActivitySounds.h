// The sounds a tool makes while it works, in the level being played: the
// scrub loop plays while a stroke of an erase or restore tool is actually
// changing one of its pictures, and the rub loop while a push tool is moving.
// A press alone, a finger resting in place or a stroke over a part already
// clean makes no sound; a loop stops quietAfter seconds (game time) after the
// last change, at once when the finger lifts, the tool is done or the game
// leaves Gameplay.
//
// It looks after the frame's updates and delayed calls (a LateUpdate system),
// so it hears the brush stamps of the same frame and a completion's lock.
// Loops start only when their source would be heard: with the sound off no
// voice is started at all.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/data/TypeRegistry.h"

namespace engine {
class AudioSource;
struct HandleBlock;
class World;
}  // namespace engine

class ActivitySounds : public engine::Component {
  public:
    engine::Ref<engine::AudioSource> scrubSource;  // a looping clip
    engine::Ref<engine::AudioSource> rubSource;    // a looping clip
    float quietAfter = 0.1f;                       // seconds without change before a loop stops
    float rubMinSpeed = 30;                        // world units a second that count as moving

    static void Describe(engine::TypeInfo<ActivitySounds>& t);
    static void FollowAll(engine::World& world);

    // One look at the tools; called once a frame by FollowAll.
    void Follow();

    void OnDisable() override;

  private:
    struct Loop {
        float quiet = 0;
    };
    void Drive(engine::AudioSource* source, Loop& loop, bool held, bool changing);
    bool Scrubbing(bool inPlay, bool& held);
    bool Rubbing(bool inPlay, bool& held);

    Loop _scrub;
    Loop _rub;
    // Last look's erased sums of the pictures and positions of the push
    // tools, by handle (held, so a new object never takes an old one's place).
    std::map<std::shared_ptr<engine::HandleBlock>, int64_t> _sums;
    std::map<std::shared_ptr<engine::HandleBlock>, engine::Vec3> _positions;
};
