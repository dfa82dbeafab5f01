/*
 * Turns queued pointer events into one state per frame and answers the game's queries from it.
 * Queue calls only append; Latch replays the events in order, and Withhold can then blank the
 * result until the next Latch.
 */
#include "engine/core/Input.h"

#include <algorithm>

#include "engine/core/World.h"

namespace engine {

Vec2 Screen::FromTopLeft(float x, float y) {
    x = std::clamp(x, 0.0f, static_cast<float>(width - 1));
    // Clamping y to 959 before the flip gives results from 1 to 960: y 0 becomes 960 and y 2000
    // becomes 1.
    y = std::clamp(y, 0.0f, static_cast<float>(height - 1));
    return {x, static_cast<float>(height) - y};
}

void InputState::QueueDown(Vec2 p) {
    _queue.push_back({Raw::Kind::Down, p});
}
void InputState::QueueMove(Vec2 p) {
    _queue.push_back({Raw::Kind::Move, p});
}
void InputState::QueueUp(Vec2 p) {
    _queue.push_back({Raw::Kind::Up, p});
}

void InputState::Latch() {
    _pressed = false;
    _released = false;
    _withheld = false;
    // Starts from the raw state, because Withhold clears _held; a finger still down shows as held
    // again in the next frame.
    _held = _rawHeld;
    for (const Raw& r : _queue) {
        _position = r.pos;
        if (r.kind == Raw::Kind::Down) {
            _pressed = true;
            _held = true;
        } else if (r.kind == Raw::Kind::Up) {
            _released = true;
            _held = false;
        }
    }
    _rawHeld = _held;
    _queue.clear();
}

namespace {
InputState::WidgetHitTest g_widgetHitTest = nullptr;
}  // namespace

void InputState::ClaimPress(bool takenByWidgets, bool overWidgets) {
    _claimTaken = takenByWidgets;
    _claimOver = overWidgets;
}

void InputState::SetWidgetHitTest(WidgetHitTest test) {
    g_widgetHitTest = test;
}

bool InputState::WidgetAt(World& world, Vec2 screenPos) {
    return g_widgetHitTest && g_widgetHitTest(world, screenPos);
}

void InputState::Withhold() {
    _pressed = false;
    _released = false;
    _held = false;
    _withheld = true;
}

bool Input::GetMouseButtonDown(int button) {
    // Other buttons are simply false, without asking for a world.
    return button == 0 && World::Current().input().pressedThisFrame();
}
bool Input::GetMouseButtonUp(int button) {
    return button == 0 && World::Current().input().releasedThisFrame();
}
bool Input::GetMouseButton(int button) {
    return button == 0 && World::Current().input().held();
}
Vec3 Input::mousePosition() {
    Vec2 p = World::Current().input().position();
    return {p.x, p.y, 0};
}

}  // namespace engine
