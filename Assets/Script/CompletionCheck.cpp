/*
 * Offers two separate ways on from a step: a delayed call that hands the end of the level to
 * GameManager, and a fade by UiManager that raises onComplete. The delayed call finds
 * CompleteLevel by its name, so the string in Invoke has to change with it.
 */
#include "Assets/Script/CompletionCheck.h"

#include "Assets/Script/GameManager.h"
#include "Assets/Script/UiManager.h"
#include "engine/core/World.h"

void CompletionCheck::Describe(engine::TypeInfo<CompletionCheck>& t) {
    t.Field("onComplete", &CompletionCheck::onComplete);
    t.Operation("OnLevelComplete", &CompletionCheck::OnLevelComplete);
    t.Operation("PlayBlackScreenTransition", &CompletionCheck::PlayBlackScreenTransition);
    t.Operation("CompleteLevel", &CompletionCheck::CompleteLevel);
}

// Nothing cancels it; it is dropped if the level goes first.
void CompletionCheck::OnLevelComplete() {
    Invoke("CompleteLevel", 1.0);
}

void CompletionCheck::CompleteLevel() {
    GameManager::Instance->OnLevelComplete();
}

void CompletionCheck::PlayBlackScreenTransition() {
    // The callback runs later, when the level may be gone, so it tests a reference instead of
    // using a bare this.
    engine::Ref<CompletionCheck> self(this);
    UiManager::Instance->PlayFadingEffect([self] {
        if (auto* me = self.Get()) me->onComplete.Invoke();
    });
}
