/*
 * Fills the global type registry and installs the game's two per-frame systems, all inside the
 * initialiser of one static. The packages' own registration functions run first, then the game's
 * components, then the systems. A new component needs its header and a line in the list.
 */
#include "Assets/Script/GameTypes.h"

#include "Assets/Script/ActivitySounds.h"
#include "Assets/Script/BecameInvisible.h"
#include "Assets/Script/CompletionCheck.h"
#include "Assets/Script/DirtItems.h"
#include "Assets/Script/DragController.h"
#include "Assets/Script/GameManager.h"
#include "Assets/Script/IndicationHandler.h"
#include "Assets/Script/ItemsButton.h"
#include "Assets/Script/LevelManager.h"
#include "Assets/Script/MaskingController.h"
#include "Assets/Script/MiniActivitiesCompletion.h"
#include "Assets/Script/MouseDown.h"
#include "Assets/Script/MovingDirt.h"
#include "Assets/Script/PlayParticles.h"
#include "Assets/Script/RowLayout.h"
#include "Assets/Script/SelectionHandler.h"
#include "Assets/Script/SetSelectedSprite.h"
#include "Assets/Script/ToolChoice.h"
#include "Assets/Script/TriggerObjectChecker.h"
#include "Assets/Script/UiManager.h"
#include "Assets/Script/UiPanel.h"
#include "adsmanager/Runtime/AdsManagerTypes.h"
#include "analytics/Runtime/AnalyticsTypes.h"
#include "engine/core/SystemOrder.h"
#include "engine/core/World.h"
#include "engine/data/TypeRegistry.h"
#include "gamesetting/Runtime/GameSettingTypes.h"
#include "remoteconfig/Runtime/RemoteConfigTypes.h"

void RegisterGameTypes() {
    // The initialiser of a local static runs once, even if two threads arrive together: the second
    // waits for the first to finish. If it throws, the static stays uninitialised and the next
    // call starts again from the top of the list.
    static const bool once = [] {
        RegisterGameSettingTypes();
        RegisterAnalyticsTypes();
        RegisterRemoteConfigTypes();
        RegisterAdsManagerTypes();
        engine::TypeRegistry& r = engine::TypeRegistry::Global();
        // The string is the name that scenes and templates use, so it has to stay as it is even if
        // the C++ class is renamed.
        r.RegisterComponent<ActivitySounds>("ActivitySounds");
        r.RegisterComponent<BecameInvisible>("BecameInvisible");
        r.RegisterComponent<CompletionCheck>("CompletionCheck");
        r.RegisterComponent<DirtItems>("DirtItems");
        r.RegisterComponent<DragController>("DragController");
        r.RegisterComponent<GameManager>("GameManager");
        r.RegisterComponent<IndicationHandler>("IndicationHandler");
        r.RegisterComponent<ItemsButton>("ItemsButton");
        r.RegisterComponent<LevelManager>("LevelManager");
        r.RegisterComponent<MaskingController>("MaskingController");
        r.RegisterComponent<MiniActivitiesCompletion>("MiniActivitiesCompletion");
        r.RegisterComponent<MouseDown>("MouseDown");
        r.RegisterComponent<MovingDirt>("MovingDirt");
        r.RegisterComponent<PlayParticles>("PlayParticles");
        r.RegisterComponent<RowLayout>("RowLayout");
        r.RegisterComponent<SelectionHandler>("SelectionHandler");
        r.RegisterComponent<SetSelectedSprite>("SetSelectedSprite");
        r.RegisterComponent<ToolChoice>("ToolChoice");
        r.RegisterComponent<TriggerObjectChecker>("TriggerObjectChecker");
        r.RegisterComponent<UiManager>("UiManager");
        r.RegisterComponent<UiPanel>("UiPanel");
        using P = engine::World::Phase;
        namespace O = engine::SystemOrder;
        // This system depends on its phase. DragController moves the tool in Update, and the
        // sounds compare positions and erased sums afterwards; run before Update, they would
        // notice each movement one frame late. The system is a static function that searches the
        // world itself, so it can be registered before any ActivitySounds exists.
        engine::World::RegisterGlobalSystem(P::LateUpdate, O::kActivitySounds, "game.activitySounds",
                                            ActivitySounds::FollowAll);
        // The order constant, not the sequence of these calls, is what states the place of a
        // system within its phase.
        engine::World::RegisterGlobalSystem(P::LateUpdate, O::kRowLayout, "game.rowLayout",
                                            RowLayout::ArrangeAll);
        // The value carries no meaning; the lambda returns something only so that the static can
        // be initialised from it.
        return true;
    }();
    (void)once;
}
