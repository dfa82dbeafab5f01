// A burst (and optionally a steady stream) of small sprites. Play() clears
// what is alive and starts again from the beginning: the burst at once, then
// `rate` per second for `duration` seconds (repeating when `loop`). Each
// particle leaves the emitter in a direction within `spread` degrees around
// `direction` (degrees, 90 = up) at a speed in [speedMin, speedMax], falls
// with `gravity` (units per second squared, downwards), and over its
// lifetime goes from startSize/startColor to endSize/endColor.
//
// Simulated in Update on scaled time (or real time with useUnscaledTime)
// with the engine's seedable Random. Particles live in world units, or in
// screen pixels when the emitter sits under a Canvas (drawn in hierarchy
// order with the UI) or `screenSpace` is set.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/data/TypeRegistry.h"
#include "engine/render/Renderable.h"
#include "engine/render/Sprite.h"

namespace engine {

class ParticleSystem : public Component, public Renderable {
  public:
    struct Particle {
        Vec2 position;
        Vec2 velocity;
        float age = 0;
        float lifetime = 1;
    };

    std::shared_ptr<Sprite> sprite;  // null: small solid squares
    bool playOnAwake = false;
    bool loop = false;
    int burstCount = 20;
    float rate = 0;
    float duration = 0;
    float lifetime = 1;
    float lifetimeVariation = 0;  // +- fraction of lifetime
    float speedMin = 100;
    float speedMax = 300;
    float direction = 90;
    float spread = 360;
    float gravity = 0;
    float startSize = 16;
    float endSize = 4;
    Color startColor;
    Color endColor{1, 1, 1, 0};
    int sortingLayer = 0;
    int sortingOrder = 0;
    bool screenSpace = false;
    bool useUnscaledTime = false;
    int maxParticles = 1000;

    static void Describe(TypeInfo<ParticleSystem>& t);

    void Play();
    void Stop();
    // Emitting or with particles alive.
    bool isPlaying() const { return _playing || !_particles.empty(); }
    const std::vector<Particle>& particles() const { return _particles; }
    // Advances the simulation by dt seconds (Update does this every frame).
    void Simulate(float dt);

    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void CollectDraws(RenderList& list) override;

  private:
    bool InScreenSpace() const;
    Vec2 EmitterPosition() const;
    void Emit(int count);

    std::vector<Particle> _particles;
    bool _playing = false;
    float _time = 0;
    float _emitDebt = 0;
};

}  // namespace engine
