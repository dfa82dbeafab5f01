/*
 * Copies the picture chosen in the linked selection step onto this object's own renderer once, in
 * Start. The choice has to be made before then, since GetSelectedSprite is empty until one exists.
 */
#include "Assets/Script/SetSelectedSprite.h"

#include "engine/render/SpriteRenderer.h"

void SetSelectedSprite::Describe(engine::TypeInfo<SetSelectedSprite>& t) {
    t.Field("selectionHandler", &SetSelectedSprite::selectionHandler);
}

void SetSelectedSprite::Start() {
    spriteRenderer = GetComponent<engine::SpriteRenderer>();
    spriteRenderer->sprite = selectionHandler->GetSelectedSprite();
}
