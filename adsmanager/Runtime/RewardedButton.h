// A button that plays a rewarded ad and, once the reward is earned, unlocks
// its item for good: the integer setting under prefName becomes 1 and the
// button's object hides itself whenever it is enabled from then on. Its
// object must carry a Button. While no rewarded ad is ready a click shows
// the facade's no-reward panel.
#pragma once

#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/Event.h"
#include "engine/data/TypeRegistry.h"
#include "engine/ui/Button.h"

class RewardedButton : public engine::Component {
  public:
    bool isItemUnlocked = false;
    std::string prefName;

    static void Describe(engine::TypeInfo<RewardedButton>& t);

    void OnEnable() override;
    void OnDisable() override;

    engine::Ref<engine::Button> itemButton() const { return _itemButton; }

  private:
    void ShowRewardAd();
    void UnlockItem(const std::string& status);

    engine::Ref<engine::Button> _itemButton;
    // The click listener of the current enabling; removed when disabled, so
    // a widget enabled again still asks for one ad per click.
    std::optional<engine::Event::ListenerId> _clickListener;
};
