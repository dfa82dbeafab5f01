// A world on the in-memory backend for tests: time advances only when the
// test says so (fixed steps; real time is simulated alongside), the pointer
// is scripted in screen pixels, and the log is captured.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine::test {

class TestWorld {
  public:
    static constexpr double kStep = 1.0 / 60.0;

    explicit TestWorld(World::Options options = {});
    ~TestWorld();

    World& world() { return *_world; }
    World* operator->() { return _world.get(); }
    CaptureSink& log() { return _capture.sink(); }

    // One frame of `dt` seconds (game and real).
    void Frame(double dt = kStep);
    void Frames(int count, double dt = kStep);
    // Frames of kStep until `seconds` more have passed (the last one shortened).
    void Advance(double seconds);
    // Frames until `pred` holds, waiting on posted async work between frames
    // (real I/O on workers), at most `realSecondsLimit` of wall time. Returns pred().
    bool RunUntil(const std::function<bool()>& pred, double realSecondsLimit = 10.0);

    // Pointer script, screen pixels (origin bottom-left). Each takes effect next frame.
    void PointerDown(Vec2 p) { _world->input().QueueDown(p); }
    void PointerMove(Vec2 p) { _world->input().QueueMove(p); }
    void PointerUp(Vec2 p) { _world->input().QueueUp(p); }
    // Press and release over two frames.
    void Tap(Vec2 p);
    // Press at `from`, move to `to` over `frames` frames, release.
    void Drag(Vec2 from, Vec2 to, int frames = 20);
    // World position (units = pixels, origin at the screen centre) to screen pixels.
    static Vec2 WorldToScreen(Vec3 world) {
        return {world.x + Screen::width / 2.0f, world.y + Screen::height / 2.0f};
    }

  private:
    ScopedLogCapture _capture;
    std::unique_ptr<World> _world;
};

}  // namespace engine::test
