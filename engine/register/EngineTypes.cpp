/*
 * Fills the engine's tables at start-up: component types by name, and systems by phase and slot.
 * The one public call runs both lists once, then gives InputState the widget hit test. The pointer
 * systems form a chain: the overlay filters the input, ui.events routes it to the widgets, and the
 * collider dispatch takes what they leave.
 */
#include "engine/register/EngineTypes.h"

#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Input.h"
#include "engine/core/SystemOrder.h"
#include "engine/core/World.h"
#include "engine/data/TypeRegistry.h"
#include "engine/erase/ErasableSprite.h"
#include "engine/overlay/Overlay.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/ColliderPointerDispatch.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/VisibilitySystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/ModalPanel.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {

// The strings are the names scenes use, so renaming one breaks the scenes that hold it. Collider2D
// is listed beside its two shapes because authored references of the base type must resolve.
void RegisterComponents(TypeRegistry& r) {
    r.RegisterComponent<AudioSource>("AudioSource");
    r.RegisterComponent<BoxCollider2D>("BoxCollider2D");
    r.RegisterComponent<Button>("Button");
    r.RegisterComponent<Camera>("Camera");
    r.RegisterComponent<Canvas>("Canvas");
    r.RegisterComponent<CircleCollider2D>("CircleCollider2D");
    r.RegisterComponent<Collider2D>("Collider2D");
    r.RegisterComponent<ErasableSprite>("ErasableSprite");
    r.RegisterComponent<EventSystem>("EventSystem");
    r.RegisterComponent<Image>("Image");
    r.RegisterComponent<ModalPanel>("ModalPanel");
    r.RegisterComponent<ParticleSystem>("ParticleSystem");
    r.RegisterComponent<RectTransform>("RectTransform");
    r.RegisterComponent<Rigidbody2D>("Rigidbody2D");
    r.RegisterComponent<ScrollRect>("ScrollRect");
    r.RegisterComponent<Slider>("Slider");
    r.RegisterComponent<SpriteRenderer>("SpriteRenderer");
    r.RegisterComponent<Text>("Text");
}

// The trailing true marks a system that keeps running while the game is suspended.
void RegisterSystems() {
    using P = World::Phase;
    namespace O = SystemOrder;
    // The overlay serves its views while the game under them is suspended.
    World::RegisterGlobalSystem(
        P::Overlay, O::kOverlay, "Overlay", [](World& w) { Overlay::Of(w).FilterInput(w.input()); }, true);
    // Keeps running so a suspending view made of widgets (the house interstitial) can be closed.
    World::RegisterGlobalSystem(P::Input, O::kUiEvents, "ui.events", EventSystem::Route, true);
    // Its slot must come after ui.events, because Press reads pressTakenByWidgets, which the
    // widgets have to publish first.
    World::RegisterGlobalSystem(P::Input, O::kColliderPointer, "ColliderPointerDispatch",
                                ColliderPointerDispatch::Run);
    // The step uses the clock's scaled time; when that is 0, Simulate returns at once and the
    // bodies hold still.
    World::RegisterGlobalSystem(P::PostUpdate, O::kPhysics, "Physics2D", [](World& w) {
        Physics2D::Simulate(w, static_cast<float>(w.clock().deltaTime));
    });
    // Keeps running under a suspension: that is when it pauses the voices, and
    // voices that end meanwhile are still let go.
    World::RegisterGlobalSystem(P::LateUpdate, O::kAudio, "Audio", Audio::Run, true);
    World::RegisterGlobalSystem(P::EndOfFrame, O::kVisibility, "render.visibility", VisibilitySystem::Run);
}

}  // namespace

void RegisterEngineTypes() {
    // A function-local static is initialised once, even with several threads calling, so a second
    // call registers nothing. The lambda returns a value only because the static needs one.
    static const bool once = [] {
        RegisterComponents(TypeRegistry::Global());
        RegisterSystems();
        // Scene components below the widgets ask them through the input state.
        InputState::SetWidgetHitTest(EventSystem::IsPointerOverUIObject);
        return true;
    }();
    (void)once;
}

}  // namespace engine
