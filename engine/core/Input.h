// The primary pointer (mouse or first touch). Backends queue raw events
// between frames; the world latches them at the start of each frame, so
// "pressed this frame" and "released this frame" hold for exactly one frame
// (both, for a tap shorter than a frame).
//
// Screen positions are logical pixels of the 540 x 960 screen with the origin
// at the bottom-left corner, y up.
#pragma once

#include <vector>

#include "engine/core/Math.h"

namespace engine {

class World;

struct Screen {
    static constexpr int width = 540;
    static constexpr int height = 960;
    // A logical pixel counted from the top-left corner (as windows and pages
    // report them) as a screen position, kept on the screen: a finger never
    // leaves it, so neither does the pointer (a tool dragged off the edge,
    // or a mouse held outside the window, stays in reach).
    static Vec2 FromTopLeft(float x, float y);
};

class InputState {
  public:
    void QueueDown(Vec2 screenPos);
    void QueueMove(Vec2 screenPos);
    void QueueUp(Vec2 screenPos);
    // Applies queued events as this frame's state.
    void Latch();
    // Hides this frame's pointer from the game (an overlay took it): nothing
    // pressed, released or held until the next latch.
    void Withhold();
    bool withheld() const { return _withheld; }
    // The finger's state whatever was withheld.
    bool rawHeld() const { return _rawHeld; }

    bool pressedThisFrame() const { return _pressed; }
    bool releasedThisFrame() const { return _released; }
    bool held() const { return _held; }
    Vec2 position() const { return _position; }

    // What the widgets made of the latest press, published by their routing
    // (the first Input system, see engine/core/SystemOrder.h) in the press's
    // frame, before a click can change them: whether the press is theirs and
    // whether it began over any widget. Scene components below the widgets
    // (colliders, a dragged tool) read it here and need not know them.
    void ClaimPress(bool takenByWidgets, bool overWidgets);
    bool pressTakenByWidgets() const { return _pressed && _claimTaken; }
    bool pressBeganOverWidgets() const { return _claimOver; }

    // Whether a widget is under a screen point now, as the widgets answer it
    // (they install the test when they register); false without them.
    using WidgetHitTest = bool (*)(World&, Vec2);
    static void SetWidgetHitTest(WidgetHitTest test);
    static bool WidgetAt(World& world, Vec2 screenPos);

  private:
    struct Raw {
        enum class Kind { Down, Move, Up } kind;
        Vec2 pos;
    };
    std::vector<Raw> _queue;
    bool _pressed = false, _released = false, _held = false;
    bool _rawHeld = false, _withheld = false;
    bool _claimTaken = false, _claimOver = false;
    Vec2 _position{Screen::width / 2.0f, Screen::height / 2.0f};
};

// Static view of the current world's pointer, for game code.
class Input {
  public:
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static bool GetMouseButton(int button);
    static Vec3 mousePosition();
};

}  // namespace engine
