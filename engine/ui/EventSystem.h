// UI pointer routing, run as an Input-phase system every frame: a press hits
// the topmost raycast-target widget under the pointer (later canvases and
// later siblings on top, scroll views clip), and goes to the nearest button,
// slider or scroll view at or above it. A click is a press and a release on
// the same interactable button. A scroll view above the pressed widget takes
// the pointer over once it moves past kDragThreshold pixels.
//
// A press belongs to the user interface, and reaches no collider below it,
// when its topmost widget is inside an interactable button, a slider or a
// scroll view, or inside a shown ModalPanel. Other widgets (a progress bar, a
// label) let presses through, so dirt items can be tapped around the HUD.
//
// Scenes may author an EventSystem object (as Unity scenes do); the routing
// runs either way.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/data/Event.h"
#include "engine/data/TypeRegistry.h"

namespace engine {

class Graphic;
class World;
class Button;
class Slider;
class ScrollRect;

class EventSystem : public Component {
  public:
    static constexpr float kDragThreshold = 8;

    static void Describe(TypeInfo<EventSystem>& t);

    // Any active raycast-target UI element under the screen point (current world).
    static bool IsPointerOverUIObject(Vec2 screenPos);
    static bool IsPointerOverUIObject(World& world, Vec2 screenPos);
    // The UI widgets under a point, topmost first.
    static std::vector<Graphic*> RaycastAll(World& world, Vec2 screenPos);

    // Whether this frame's press belongs to the user interface (see above).
    // Decided once per press by Route, which runs before the other Input
    // systems, from the widgets as they were when it began, so a click in the
    // same frame that hides a panel does not let it through. Published in the
    // world's InputState for the components below the widgets.
    static bool PressTakenByUI(World& world);
    // Whether the latest press (this frame's, or the one still held) began
    // over any raycast-target widget, judged the same way: a tap whose click
    // hides a panel in its own frame still began over the panel.
    static bool PressBeganOverUI(World& world);
    static bool PressBeganOverUI();  // current world

    // Raised after every button click (its own listeners first, so a click
    // that switches the sound off is already silent) and after every press on
    // a slider: the one place a game gives all its controls a sound.
    static Event& ControlUsed(World& world);

    // The per-frame routing (registered as the "ui.events" Input system).
    static void Route(World& world);
};

}  // namespace engine
