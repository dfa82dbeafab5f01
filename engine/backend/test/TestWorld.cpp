/*
 * Drives a World from test code, one Step per frame. The timed, waiting and pointer helpers all go
 * through Frame, so input is followed by a step before the next input arrives.
 */
#include "engine/backend/test/TestWorld.h"

#include <chrono>

namespace engine::test {

TestWorld::TestWorld(World::Options options) : _world(std::make_unique<World>(std::move(options))) {
    Log::SetConsoleEnabled(false);
}

TestWorld::~TestWorld() {
    _world.reset();
}

void TestWorld::Frame(double dt) {
    _world->Step(dt);
}

void TestWorld::Frames(int count, double dt) {
    for (int i = 0; i < count; ++i) Frame(dt);
}

void TestWorld::Advance(double seconds) {
    // The small margin keeps rounding left over from the subtractions from causing an extra,
    // nearly empty step. A time of 2.5 * kStep gives two full steps and a half one.
    while (seconds > 1e-9) {
        double dt = seconds < kStep ? seconds : kStep;
        Frame(dt);
        seconds -= dt;
    }
}

bool TestWorld::RunUntil(const std::function<bool()>& pred, double realSecondsLimit) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSecondsLimit);
    // The condition is tested before the first frame, so one that already holds steps nothing. The
    // limit is real time, not world time.
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        _world->mainQueue()->WaitForWork(std::chrono::milliseconds(20));
        Frame();
    }
    return true;
}

void TestWorld::Tap(Vec2 p) {
    PointerDown(p);
    Frame();
    PointerUp(p);
    Frame();
}

void TestWorld::Drag(Vec2 from, Vec2 to, int frames) {
    PointerDown(from);
    Frame();
    // The last move has t = 1 and lands on `to`.
    for (int i = 1; i <= frames; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(frames);
        PointerMove(from + (to - from) * t);
        Frame();
    }
    PointerUp(to);
    Frame();
}

}  // namespace engine::test
