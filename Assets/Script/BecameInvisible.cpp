/*
 * Destroys the whole game object, not just this component, when its OnBecameInvisible callback
 * runs.
 */
#include "Assets/Script/BecameInvisible.h"

#include "engine/core/World.h"

void BecameInvisible::OnBecameInvisible() {
    engine::Destroy(gameObject());
}
