#include "Assets/Script/BecameInvisible.h"

#include "engine/core/World.h"

ENGINE_REGISTER_COMPONENT(BecameInvisible)

void BecameInvisible::OnBecameInvisible() {
    engine::Destroy(gameObject());
}
