// A UI picture stretched over its rect (or fitted with preserveAspect).
// fillAmount (0..1) shows part of it from the left (Horizontal) or the
// bottom (Vertical); fillOrigin 1 starts from the right / top instead.
// Without a sprite it draws a solid rectangle of its colour.
#pragma once

#include <memory>

#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Image : public Graphic {
  public:
    enum class FillMethod { None, Horizontal, Vertical };

    std::shared_ptr<Sprite> sprite;
    float fillAmount = 1;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    bool preserveAspect = false;

    static void Describe(TypeInfo<Image>& t);

    // Sets the rect's size to the sprite's pixel size.
    void SetNativeSize();
    // Opacity shorthand (color.a).
    float alpha() const { return color.a; }

    // The rect the picture covers before filling (the aspect-fitted part with preserveAspect).
    Rect DrawRect() const;
    void CollectDraws(RenderList& list) override;
};

}  // namespace engine

ENGINE_ENUM_NAMES(engine::Image::FillMethod, {"None", 0}, {"Horizontal", 1}, {"Vertical", 2})
