/*
 * Simulates a particle emitter and draws its particles. Play resets the state and fires the burst;
 * each Update picks a clock and hands the step to Simulate, which ages, moves and removes
 * particles before it emits new ones; CollectDraws turns the live ones into draw items. A particle
 * keeps its own position once emitted, so moving the emitter affects only later ones.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/device/Random.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderList.h"
#include "engine/time/Time.h"

namespace engine {

void ParticleSystem::Describe(TypeInfo<ParticleSystem>& t) {
    t.Field("sprite", &ParticleSystem::sprite);
    t.Field("playOnAwake", &ParticleSystem::playOnAwake);
    t.Field("loop", &ParticleSystem::loop);
    t.Field("burstCount", &ParticleSystem::burstCount);
    t.Field("rate", &ParticleSystem::rate);
    t.Field("duration", &ParticleSystem::duration);
    t.Field("lifetime", &ParticleSystem::lifetime);
    t.Field("lifetimeVariation", &ParticleSystem::lifetimeVariation);
    t.Field("speedMin", &ParticleSystem::speedMin);
    t.Field("speedMax", &ParticleSystem::speedMax);
    t.Field("direction", &ParticleSystem::direction);
    t.Field("spread", &ParticleSystem::spread);
    t.Field("gravity", &ParticleSystem::gravity);
    t.Field("startSize", &ParticleSystem::startSize);
    t.Field("endSize", &ParticleSystem::endSize);
    t.Field("startColor", &ParticleSystem::startColor);
    t.Field("endColor", &ParticleSystem::endColor);
    t.Field("sortingLayer", &ParticleSystem::sortingLayer);
    t.Field("sortingOrder", &ParticleSystem::sortingOrder);
    t.Field("screenSpace", &ParticleSystem::screenSpace);
    t.Field("useUnscaledTime", &ParticleSystem::useUnscaledTime);
    t.Field("maxParticles", &ParticleSystem::maxParticles);
    t.Operation("Play", &ParticleSystem::Play);
    t.Operation("Stop", &ParticleSystem::Stop);
}

void ParticleSystem::Awake() {
    if (playOnAwake) Play();
}

// Stop also discards the live particles, so none are left over when the component is enabled
// again.
void ParticleSystem::OnDisable() {
    Stop();
}

void ParticleSystem::Play() {
    _particles.clear();
    _playing = true;
    _time = 0;
    _emitDebt = 0;
    Emit(burstCount);
    // A pure burst has nothing more to emit.
    if (rate <= 0 || duration <= 0) _playing = false;
}

void ParticleSystem::Stop() {
    _playing = false;
    _particles.clear();
}

bool ParticleSystem::InScreenSpace() const {
    return screenSpace || ScreenLayer::Of(gameObject()) != nullptr;
}

// Must agree with InScreenSpace, which tells CollectDraws how to read the positions made here. A
// screen layer decides first, then the screenSpace flag, which maps the world position through the
// main camera; otherwise the result is in world units.
Vec2 ParticleSystem::EmitterPosition() const {
    if (const ScreenLayer* layer = ScreenLayer::Of(gameObject())) return layer->ScreenCenterOf(gameObject());
    if (screenSpace) return Camera::WorldToScreen(Camera::main(), transform().position()).xy();
    return transform().position().xy();
}

void ParticleSystem::Emit(int count) {
    const Vec2 origin = EmitterPosition();
    const float degToRad = std::numbers::pi_v<float> / 180.0f;
    // At maxParticles the loop ends, and the rest of count is dropped rather than saved for later.
    for (int i = 0; i < count && static_cast<int>(_particles.size()) < maxParticles; ++i) {
        float angle = (direction + Random::Range(-spread / 2, spread / 2)) * degToRad;
        float speed = Random::Range(std::min(speedMin, speedMax), std::max(speedMin, speedMax));
        float life = lifetime * (1 + Random::Range(-lifetimeVariation, lifetimeVariation));
        Particle p;
        p.position = origin;
        p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
        // A variation of 1 or more can bring life down to 0 or below; the floor keeps the division
        // by lifetime in CollectDraws defined.
        p.lifetime = std::max(life, 0.001f);
        _particles.push_back(p);
    }
}

void ParticleSystem::Update() {
    Simulate(static_cast<float>(useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime()));
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0) return;
    for (Particle& p : _particles) {
        p.age += dt;
        p.velocity.y -= gravity * dt;
        p.position = p.position + p.velocity * dt;
    }
    // Removal comes before emission, so dead particles free their places under maxParticles, and
    // new ones start at age 0 and first move in the next step.
    std::erase_if(_particles, [](const Particle& p) { return p.age >= p.lifetime; });

    if (!_playing) return;
    _time += dt;
    float emitTime = dt;
    if (_time >= duration) {
        // Only the part of the step before the end counts: duration 1, _time 0.9 and dt 0.25 reach
        // 1.15, which leaves 0.1 s of emission.
        emitTime -= _time - duration;
        if (loop) {
            // The overshoot carries into the next cycle, so 1.15 becomes 0.15 and the loop keeps
            // its period.
            _time = std::fmod(_time, duration);
            Emit(burstCount);
        } else {
            _playing = false;
        }
    }
    _emitDebt += rate * std::max(emitTime, 0.0f);
    // The fraction is carried between steps: rate 10 at dt 0.25 owes 2.5, emits 2 and keeps 0.5,
    // so the next such step emits 3. Without it, a low rate would never emit.
    int n = static_cast<int>(_emitDebt);
    _emitDebt -= static_cast<float>(n);
    Emit(n);
}

void ParticleSystem::CollectDraws(RenderList& list) {
    if (_particles.empty()) return;
    const bool screen = InScreenSpace();
    for (const Particle& p : _particles) {
        float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
        float size = Lerp(startSize, endSize, t);
        if (size <= 0) continue;
        Color c{Lerp(startColor.r, endColor.r, t), Lerp(startColor.g, endColor.g, t),
                Lerp(startColor.b, endColor.b, t), Lerp(startColor.a, endColor.a, t)};
        if (c.a <= 0) continue;
        DrawItem item;
        item.space = screen ? DrawItem::Space::Screen : DrawItem::Space::World;
        if (sprite) {
            item.texture = sprite->texture();
            item.source = sprite->rect();
        }
        // The particle's position is its centre, so half the size is taken off to get the corner.
        item.dest = {p.position.x - size / 2, p.position.y - size / 2, size, size};
        item.color = c;
        item.sortLayer = sortingLayer;
        item.sortOrder = sortingOrder;
        item.sourceObject = gameObject();
        list.Add(std::move(item));
    }
}

}  // namespace engine
