/*
 * Delayed calls, one from the start and one after each release or tap, end in ShowIfIdle, which
 * decides at that moment whether the hint may appear. A tool's drag events or the taps on the
 * targets hide it again, and Update keeps a visible hint on a moving target. The two delayed
 * methods do the same work under different names, so each can be scheduled and cancelled by
 * itself.
 */
#include "Assets/Script/IndicationHandler.h"

#include "Assets/Script/DragController.h"
#include "Assets/Script/MouseDown.h"
#include "engine/physics/Collider2D.h"

ENGINE_REGISTER_COMPONENT(IndicationHandler)

void IndicationHandler::Describe(engine::TypeInfo<IndicationHandler>& t) {
    t.Field("dragController", &IndicationHandler::dragController);
    t.Field("indication", &IndicationHandler::indication);
    t.Field("tapTargets", &IndicationHandler::tapTargets);
    t.Field("tapHintOffset", &IndicationHandler::tapHintOffset);
    t.Operation("MouseDown", &IndicationHandler::MouseDown);
    t.Operation("DisplayIndicationAfterDelay", &IndicationHandler::DisplayIndicationAfterDelay);
    t.Operation("DisableObject", &IndicationHandler::DisableObject);
}

void IndicationHandler::Awake() {
    indication->SetActive(false);
}

void IndicationHandler::Start() {
    // The tool and the items may outlive this handler; the listeners check it is still here.
    engine::Ref<IndicationHandler> self(this);
    // A tool's hint needs its tool; a tap step's hint may have none.
    if (dragController || tapTargets.empty()) {
        dragController->mouseDown.AddListener([self] {
            if (self) self->MouseDown();
        });
        dragController->mouseUp.AddListener([self] {
            // Each release adds its own check: releases at 1 s and 3 s lead to checks at 5 s and 7
            // s.
            if (self) self->Invoke("DisableObject", kDelay);
        });
    }
    for (auto& target : tapTargets)
        if (target)
            target->mouseDown.AddListener([self] {
                if (self) self->Tapped();
            });
    Invoke("DisplayIndicationAfterDelay", kDelay);
}

void IndicationHandler::MouseDown() {
    indication->SetActive(false);
}

void IndicationHandler::Tapped() {
    MouseDown();
    // Taps come one by one: the hint waits for 4 seconds without one.
    CancelInvoke("DisplayIndicationAfterDelay");
    // Both names have to go, since the waiting display may be the one from Start or one from an
    // earlier tap. With taps at 1 s and 3 s the hint comes at 7 s and not before.
    CancelInvoke("DisableObject");
    Invoke("DisableObject", kDelay);
}

void IndicationHandler::DisplayIndicationAfterDelay() {
    ShowIfIdle();
}

void IndicationHandler::DisableObject() {
    ShowIfIdle();
}

::MouseDown* IndicationHandler::NextTapTarget() const {
    for (auto& target : tapTargets) {
        if (!target || !target->isActiveAndEnabled()) continue;
        // The collider tells whether an item is finished: DirtItems, for one, switches its own off
        // when tapped and so drops out of the search.
        auto* collider = target->GetComponent<engine::Collider2D>();
        if (collider && collider->isActiveAndEnabled()) return target.Get();
    }
    return nullptr;
}

void IndicationHandler::ShowIfIdle() {
    if (dragController && dragController->GetDraggingCheck()) return;
    if (!tapTargets.empty()) {
        ::MouseDown* target = NextTapTarget();
        // Leaving before SetActive is what keeps the hint hidden once every item is done.
        if (!target) return;
        _over = target;
        PlaceOver(target);
    }
    indication->SetActive(true);
}

// The target must have a collider; NextTapTarget and Update both check that before this is called.
void IndicationHandler::PlaceOver(::MouseDown* target) {
    const engine::Vec3 at = target->GetComponent<engine::Collider2D>()->bounds().center;
    // Only x and y follow the target, so the hint keeps its own depth.
    indication->transform.SetPosition(
        {at.x + tapHintOffset.x, at.y + tapHintOffset.y, indication->transform.position().z});
}

void IndicationHandler::Update() {
    // A target that walks takes the hand along; a tapped one has hidden it already.
    if (!_over || !indication || !indication->activeSelf()) return;
    auto* collider = _over->GetComponent<engine::Collider2D>();
    // If the collider has gone off, the hint stays where it was instead of following a finished
    // item.
    if (collider && collider->isActiveAndEnabled()) PlaceOver(_over.Get());
}
