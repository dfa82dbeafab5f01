// One selection step: on its first frame it has UiManager build the button
// row from `selection` and listens to each button. A tap on a free item
// chooses it at once; a reward item first asks the ads manager for a
// rewarded ad, and the choice happens only when the reward is earned. After
// one earned reward every reward item of this step is free. Each choice shows
// its picture on selectionRenderer and the Next button; Next (UiManager)
// runs DelayForNext, which raises the completion of the most recently
// started step one second later.
#pragma once

#include <cstddef>
#include <memory>

#include "Assets/Script/ItemsButton.h"
#include "Assets/Script/Selections.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/Event.h"
#include "engine/data/TypeRegistry.h"
#include "engine/time/Routine.h"

namespace engine {
class SpriteRenderer;
class Sprite;
}  // namespace engine

class SelectionHandler : public engine::Component {
  public:
    Selections selection;
    engine::Ref<engine::SpriteRenderer> selectionRenderer;
    engine::Event onComplete;
    // Each choice sets UiManager.showPremiumIcon: reward item true, free item false.
    bool premiumObjectCheck = false;

    static void Describe(engine::TypeInfo<SelectionHandler>& t);

    void Start() override;

    // The chosen item's objectIcon; empty until a choice.
    std::shared_ptr<engine::Sprite> GetSelectedSprite() const { return _selectedSprite; }
    bool isRewardClaimed() const { return _isRewardClaimed; }

    // Class-wide: the completion event of the most recently started step, or
    // null when none started or its handler is gone.
    static engine::Event* OnComplete();
    // Waits 1 second of game time, then raises OnComplete() if set. Started
    // by UiManager's activity Next button on the screens' component.
    static engine::Routine DelayForNext();

  private:
    void OnItemTapped(const engine::Ref<ItemsButton>& item, size_t index);
    void OnRewardEarned(const engine::Ref<ItemsButton>& item, size_t index);
    void ChooseEntry(size_t index);

    std::shared_ptr<engine::Sprite> _selectedSprite;
    bool _isRewardClaimed = false;

    // Backs OnComplete(): a handle, so a destroyed step's event is never reached.
    static inline engine::Ref<SelectionHandler> _onCompleteOwner;
};
