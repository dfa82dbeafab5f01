/*
 * Keeps each world's colliders and bodies in a registry, answers point and box queries from it and
 * steps the bodies. A query starts from Live, which prunes dead handles and leaves out inactive
 * components, then tests the shapes; the single-result forms let TopMost choose. Queries without a
 * world argument use World::Current, while ActiveColliders and Simulate take the world they are
 * given.
 */
#include "engine/physics/Physics2D.h"

#include <tuple>

#include "engine/core/World.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"

namespace engine {

namespace {

// Per-world enrolment; dead handles are dropped as they are met.
struct Registry {
    std::vector<Ref<Collider2D>> colliders;
    std::vector<Ref<Rigidbody2D>> bodies;
};

// Compacts in place with a write index: [a, dead, c] becomes [a, c], order kept. A disabled
// component stays in the list but out of the result, so enabling it again needs no new enrolment.
template <class T>
std::vector<T*> Live(std::vector<Ref<T>>& list) {
    std::vector<T*> out;
    out.reserve(list.size());
    size_t keep = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        T* p = list[i].Get();
        if (!p) continue;
        list[keep++] = list[i];
        if (p->isActiveAndEnabled()) out.push_back(p);
    }
    list.resize(keep);
    return out;
}

}  // namespace

void Physics2D::Enrol(Collider2D* collider) {
    collider->world().Service<Registry>().colliders.emplace_back(collider);
}

void Physics2D::Enrol(Rigidbody2D* body) {
    body->world().Service<Registry>().bodies.emplace_back(body);
}

std::vector<Collider2D*> Physics2D::ActiveColliders(World& world) {
    return Live(world.Service<Registry>().colliders);
}

Collider2D* Physics2D::TopMost(const std::vector<Collider2D*>& colliders) {
    Collider2D* best = nullptr;
    std::tuple<int, int, uint64_t> bestRank{};
    for (Collider2D* c : colliders) {
        const SpriteRenderer* r = c->GetComponent<SpriteRenderer>();
        std::tuple<int, int, uint64_t> rank{r ? r->sortingLayer : 0, r ? r->sortingOrder : 0,
                                            c->creationOrder()};
        // The test on best lets the first collider in even when its layer is negative. After that
        // tuples compare left to right, so layer 1, order 0 beats layer 0, order 9. An empty list
        // gives null.
        if (!best || rank > bestRank) {
            best = c;
            bestRank = rank;
        }
    }
    return best;
}

std::vector<Collider2D*> Physics2D::OverlapPointAll(Vec2 point) {
    std::vector<Collider2D*> hits;
    for (Collider2D* c : ActiveColliders(World::Current()))
        if (c->OverlapPoint(point)) hits.push_back(c);
    return hits;
}

Collider2D* Physics2D::OverlapPoint(Vec2 point) {
    return TopMost(OverlapPointAll(point));
}

std::vector<Collider2D*> Physics2D::OverlapBoxAll(Vec2 center, Vec2 size) {
    // A flat query box spans every z: 2D queries ignore depth.
    Bounds box{{center.x, center.y, 0}, {size.x * 0.5f, size.y * 0.5f, 0}};
    std::vector<Collider2D*> hits;
    for (Collider2D* c : ActiveColliders(World::Current())) {
        Bounds b = c->bounds();
        // The centre's z comes from the object's position, so it is flattened to meet the query
        // box at z 0.
        b.center.z = 0;
        if (b.Intersects(box)) hits.push_back(c);
    }
    return hits;
}

Collider2D* Physics2D::OverlapBox(Vec2 center, Vec2 size) {
    return TopMost(OverlapBoxAll(center, size));
}

void Physics2D::Simulate(World& world, float dt) {
    if (dt <= 0) return;
    for (Rigidbody2D* body : Live(world.Service<Registry>().bodies)) {
        World::Guard("Rigidbody2D.Step", [&] { body->Step(dt, gravity, sleepSpeed); });
    }
}

}  // namespace engine
