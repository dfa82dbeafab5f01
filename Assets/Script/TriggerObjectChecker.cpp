/*
 * Pulls the listed targets towards a dragged tool and completes once the list is empty. MouseDown
 * starts a repeating call by name, each run tests the remaining targets against referenceCollider
 * and writes the shortened list back, and MouseUp cancels the call. Start has to come first,
 * because the finish uses the DragController it looks up.
 */
#include "Assets/Script/TriggerObjectChecker.h"

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "gamesetting/Runtime/GameSfxController.h"

void TriggerObjectChecker::Describe(engine::TypeInfo<TriggerObjectChecker>& t) {
    t.Field("referenceCollider", &TriggerObjectChecker::referenceCollider);
    t.Field("triggerObject", &TriggerObjectChecker::triggerObject);
    t.Field("forceMagnitude", &TriggerObjectChecker::forceMagnitude);
    t.Field("itemRemove", &TriggerObjectChecker::itemRemove);
    t.Field("onComplete", &TriggerObjectChecker::onComplete);
    t.Operation("MouseDown", &TriggerObjectChecker::MouseDown);
    t.Operation("MouseUp", &TriggerObjectChecker::MouseUp);
    // The repeating poll reaches it by this name.
    t.Operation("CheckTriggerObject", &TriggerObjectChecker::CheckTriggerObject);
}

void TriggerObjectChecker::Start() {
    _dragController = GetComponent<DragController>();
}

void TriggerObjectChecker::MouseDown() {
    InvokeRepeating("CheckTriggerObject", 0.1, 0.1);
}

void TriggerObjectChecker::MouseUp() {
    CancelInvoke("CheckTriggerObject");
}

// On each axis neither box may begin past the other's end: 0..2 and 2..5 overlap because 2 <= 2,
// while 0..2 and 2.1..5 do not.
bool TriggerObjectChecker::CheckIntersectingCollider(const engine::Collider2D& colliderA,
                                                     const engine::Collider2D& colliderB) {
    const engine::Bounds a = colliderA.bounds();
    const engine::Bounds b = colliderB.bounds();
    const engine::Vec3 aMin = a.min(), aMax = a.max(), bMin = b.min(), bMax = b.max();
    return aMin.x <= bMax.x && aMax.x >= bMin.x && aMin.y <= bMax.y && aMax.y >= bMin.y && aMin.z <= bMax.z &&
           aMax.z >= bMin.z;
}

void TriggerObjectChecker::CheckTriggerObject() {
    std::vector<engine::Ref<engine::Collider2D>> remaining = triggerObject;
    const engine::Collider2D& reference = *referenceCollider;

    // Back to front, so that striking an entry off leaves the ones still to visit in place.
    for (size_t i = remaining.size(); i-- > 0;) {
        engine::Collider2D& target = *remaining[i];
        if (!CheckIntersectingCollider(target, reference)) continue;

        // d points from the tool to the target and is scaled to length 1, so distance does not
        // change the push. For d = (3, 4, 0) the length is 5, n is (0.6, 0.8, 0) and a magnitude
        // of 5 gives the impulse (-3, -4). Centres that coincide give no push instead of a
        // division by zero.
        const engine::Vec3 d = target.bounds().center - reference.bounds().center;
        const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        const engine::Vec3 n = length > 0.00001f ? engine::Vec3{d.x / length, d.y / length, d.z / length}
                                                 : engine::Vec3{0, 0, 0};

        if (auto* body = target.GetComponent<engine::Rigidbody2D>()) {
            // Towards the tool's centre.
            body->AddForce(engine::Vec2{-n.x * forceMagnitude, -n.y * forceMagnitude},
                           engine::ForceMode2D::Impulse);
            engine::Log::Info("Added force to " + target.gameObject()->name + " in opposite direction.");
            if (itemRemove) itemRemove->Play();
            GameSfxController::Instance->MediumVibration();
        }
        // A target without a body gets no push, sound or vibration, but it is still struck off and
        // counts towards completion.
        remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(i));
    }

    // Written back before the events below, so their listeners see the current list.
    triggerObject = std::move(remaining);

    if (triggerObject.empty()) {
        // Locked before mouseUp is raised, so its listeners already find the tool locked.
        _dragController->isDragDone = false;
        // Among its listeners is MouseUp, which ends this poll.
        _dragController->mouseUp.Invoke();
        onComplete.Invoke();
    }
}
