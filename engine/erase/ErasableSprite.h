// A picture whose per-pixel mask the pointer erases, or paints back in
// restore mode, with a soft round brush. It draws itself like a sprite:
// centred on its object, sized by its sprite (or `size`) times the lossy
// scale, ordered by sortingLayer and sortingOrder.
//
// The brush: a stroke begins when the primary pointer is pressed while the
// component is enabled and the press is not on a user-interface element; it
// follows the pointer, converted to the world with the main camera, while the
// pointer is held, and ends on release or when the component is disabled.
// Between two frames the brush is stamped all along the segment, so a fast
// drag leaves no gaps. brushRadius is in world units, so the brush keeps its
// size on screen whatever the picture's scale.
//
// The mask (EraseMask) has one byte per mask pixel; quality (0, 1] scales the
// mask against the picture. Only pixels the picture shows (alpha) count
// towards progress. Picture x mask is composed into the component's own
// texture, and only the changed rectangle is marked dirty, so a backend
// re-uploads just that.
//
// The texture is composed only when it is drawn or asked for (texture()):
// the mask keeps the union of what changed meanwhile, and composing is a pure
// function of picture and mask, so the pixels come out the same whenever it
// runs, and a run that draws no frame does no composing at all.
//
// Progress is the erased fraction 0..1 in both modes: restoring lowers it.
// FillMask uses the colour's alpha: 1 erases everything, 0 makes it intact;
// in between the mask is uniform, so progress moves in steps of 1/255.
#pragma once

#include <memory>
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/data/TypeRegistry.h"
#include "engine/erase/EraseMask.h"
#include "engine/render/Renderable.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

namespace engine {

class ErasableSprite : public Component, public Renderable {
  public:
    enum class BrushMode { Erase = 0, Restore = 1 };

    std::shared_ptr<Sprite> sprite;  // the picture erased or restored
    Color color;
    int sortingLayer = 0;
    int sortingOrder = 0;
    Vec2 size;  // world units before the object's scale; zero: the sprite's pixel size
    BrushMode mode = BrushMode::Erase;
    float brushRadius = 24;      // world units, > 0
    float brushHardness = 0.5f;  // share of the radius at full strength, 0..1
    float brushSpacing = 0.25f;  // stamp distance along a stroke, share of the radius, (0, 1]
    float quality = 1;           // mask pixels per picture pixel, (0, 1]
    bool startErased = false;    // the mask starts fully erased (pictures to restore)

    // Set it to make the next update recompute progress and redraw the whole picture.
    bool maskChanged = false;

    static void Describe(TypeInfo<ErasableSprite>& t);

    // The picture's texture and mask exist (after Awake, with a sprite).
    bool hasRenderer() const { return _mask.has_value(); }
    // Erased fraction of the visible pixels, 0..1; 0 without a renderer.
    float progress() const;
    // Sets the whole mask from the colour's alpha. Throws NullReferenceError
    // before the renderer exists.
    void FillMask(Color color);
    // Replaces the picture and starts a fresh mask.
    void SetSprite(std::shared_ptr<Sprite> picture);

    // One brush stamp at a world point, and stamps along a world segment
    // (its start not stamped again), in the component's mode.
    void StampAt(Vec2 world);
    void StrokeBetween(Vec2 fromWorld, Vec2 toWorld);
    // A world point in mask pixels (x right, y down from the top-left).
    Vec2 WorldToMask(Vec2 world) const;

    // Composes what changed into the texture now; drawing and texture() call it.
    void Redraw();

    // Null before the renderer exists.
    EraseMask* mask() { return _mask ? &*_mask : nullptr; }
    const EraseMask* mask() const { return _mask ? &*_mask : nullptr; }
    // The picture as drawn, every change so far composed in.
    const std::shared_ptr<Texture>& texture() {
        Redraw();
        return _texture;
    }
    bool stroking() const { return _stroking; }

    Vec2 drawnSize() const;
    // World rectangle drawn (z extent 0).
    Bounds bounds() const;
    void CollectDraws(RenderList& list) override;

    void Awake() override;
    void Update() override;
    void OnDisable() override;

  private:
    void Build();
    EraseMask::Brush MaskBrush() const;
    EraseMask::Mode MaskMode() const;
    void Compose(RectInt pictureRect);
    void FollowPointer();

    std::optional<EraseMask> _mask;
    std::shared_ptr<Texture> _texture;
    std::shared_ptr<Sprite> _builtFrom;
    // Its picture's replaced() when built: a picture that arrives late (drawn
    // clear until then) is built from again.
    uint64_t _builtReplaced = 0;
    bool _stroking = false;
    Vec2 _lastMaskPoint;
};

}  // namespace engine

ENGINE_ENUM_NAMES(engine::ErasableSprite::BrushMode, {"Erase", 0}, {"Restore", 1})
