// Sits inside a level's content and ends the level, or plays a black-screen
// transition between two steps of it. Both operations are reached through
// the level's authored events.
#pragma once

#include "engine/core/Component.h"
#include "engine/data/Event.h"
#include "engine/data/TypeRegistry.h"

class CompletionCheck : public engine::Component {
  public:
    // Raised while the screen is fully black during PlayBlackScreenTransition.
    engine::Event onComplete;

    static void Describe(engine::TypeInfo<CompletionCheck>& t);

    // Ends the level one second of game time later.
    void OnLevelComplete();
    void PlayBlackScreenTransition();

    // Target of the delayed call scheduled by OnLevelComplete.
    void CompleteLevel();
};
