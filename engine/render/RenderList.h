// One frame's draw items, in the order a backend paints them.
//
// World items (destination in world units, y up) are sorted by sorting layer,
// then sorting order, then the creation order of their component; the
// screen-space UI (destination in logical screen pixels, origin bottom-left)
// follows on top: canvases by their sortingOrder, inside a canvas in
// hierarchy order; the overlay layer of the SDK stand-ins comes last. Collect() walks a world and builds
// exactly that, so the same list feeds every backend and the tests.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace engine {

class Camera;
class Component;

class World;
class GameObject;

// Float rectangle: minimum corner (left, bottom in y-up spaces) and size.
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    float xMax() const { return x + w; }
    float yMax() const { return y + h; }
    Vec2 center() const { return {x + w / 2, y + h / 2}; }
    bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    static Rect Intersect(Rect a, Rect b);
    friend bool operator==(Rect a, Rect b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }
};

struct DrawItem {
    enum class Kind { Quad, Text };
    enum class Space { World, Screen };
    enum class Align {
        UpperLeft,
        UpperCenter,
        UpperRight,
        MiddleLeft,
        MiddleCenter,
        MiddleRight,
        LowerLeft,
        LowerCenter,
        LowerRight
    };

    Kind kind = Kind::Quad;
    Space space = Space::World;
    // Quad: the picture (null draws a solid colour rectangle) and the part of
    // it to draw, in texture pixels from the top-left.
    std::shared_ptr<Texture> texture;
    RectInt source;
    // An erasable picture's own picture, before the mask: `texture` is it
    // times the mask, at the same size. A backend that draws pictures from
    // their vector source draws this one and takes only the mask from `texture`.
    std::shared_ptr<Texture> unmasked;
    // Where it lands (world units or screen pixels, by space).
    Rect dest;
    // Multiplies the picture; alpha is the opacity.
    Color color;
    bool flipX = false;
    bool flipY = false;
    // Clipping rectangle in the item's space (scroll views).
    std::optional<Rect> clip;
    // Text: drawn inside dest with the alignment; wraps at dest's width.
    std::string text;
    int fontSize = 14;
    bool bold = false;
    Align align = Align::UpperLeft;

    // Ordering (world items); sequence is filled in by RenderList::Add.
    int sortLayer = 0;
    int sortOrder = 0;
    uint64_t sequence = 0;
    // The object that produced it, for tests and traces (may be gone later).
    const GameObject* sourceObject = nullptr;

    // A world-space quad of `size` centred on the component's object, flipped
    // where its scale is negative (sprite-like renderers fill in the picture).
    static DrawItem WorldQuad(const Component& owner, Vec2 size, Color color, int sortLayer, int sortOrder);
};

// A world rectangle as the camera shows it, in screen pixels (origin bottom-left).
Rect WorldToScreenRect(const Camera* camera, Rect world);

class RenderList {
  public:
    void Clear();
    // Appends an item; screen items pick up the current clip and tint.
    DrawItem& Add(DrawItem item);

    // Builds the frame of `world`: world renderables sorted, then the canvases.
    void Collect(World& world);

    const std::vector<DrawItem>& items() const { return _items; }
    std::vector<DrawItem>& items() { return _items; }
    size_t size() const { return _items.size(); }

    // State applied to screen items while a canvas subtree is walked
    // (buttons dim and darken their subtree, scroll views clip it).
    Color uiTint{1, 1, 1, 1};
    std::optional<Rect> uiClip;
    // For SubtreeDrawState: multiplies the tint, narrows the clip.
    void TintSubtree(Color tint);
    void ClipSubtree(Rect screenRect);

  private:
    std::vector<DrawItem> _items;
    uint64_t _sequence = 0;
};

}  // namespace engine
