/*
 * MouseDown creates both tweens at once and a delay puts them in sequence; the completion of the
 * second leads to OnAnimationEnd. That method switches the targets on before it raises onComplete,
 * so listeners find the next item ready.
 */
#include "Assets/Script/DirtItems.h"

#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider2D.h"
#include "engine/tween/Tween.h"
#include "gamesetting/Runtime/GameSfxController.h"

void DirtItems::Describe(engine::TypeInfo<DirtItems>& t) {
    t.Field("referenceCollider", &DirtItems::referenceCollider);
    t.Field("referenceHighLight", &DirtItems::referenceHighLight);
    t.Field("targetCollider", &DirtItems::targetCollider);
    t.Field("targetHighLight", &DirtItems::targetHighLight);
    t.Field("onComplete", &DirtItems::onComplete);
    t.Operation("MouseDown", &DirtItems::MouseDown);
}

void DirtItems::MouseDown() {
    // Off first, so that the item reacts to one tap only.
    referenceCollider->SetEnabled(false);
    if (referenceHighLight) referenceHighLight->SetActive(false);
    // The sound is optional; an item without an AudioSource still animates.
    if (auto* sound = GetComponent<engine::AudioSource>()) sound->Play();
    GameSfxController::Instance->MediumVibration();

    engine::Tween::Scale(gameObject(), engine::Vec3{1.1f, 1.1f, 1.1f}, 0.5f);
    engine::Ref<DirtItems> self(this);
    // The delay equals the length of the swelling, so the slide starts as that ends and finishes
    // at 0.5 + 0.5 = 1 s. A new length for the first tween needs the same change here. The
    // callback tests self because the item may be destroyed before then.
    engine::Tween::LocalMoveX(gameObject(), 15.0f, 0.5f).SetDelay(0.5f).OnComplete([self] {
        if (self) self->OnAnimationEnd();
    });
}

void DirtItems::OnAnimationEnd() {
    GameSfxController::Instance->MediumVibration();
    if (targetCollider) targetCollider->SetEnabled(true);
    if (targetHighLight) targetHighLight->SetActive(true);
    onComplete.Invoke();
}
