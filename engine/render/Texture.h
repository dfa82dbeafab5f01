// CPU-side RGBA8 picture that backends mirror on the GPU. Writers change the
// pixels and mark the changed rectangle; the version counter moves on each
// mark so a backend can tell a changed texture without comparing pixels, and
// TakeDirty hands it the union of the rectangles changed since the last take
// (everything, for a fresh texture), so it uploads only those rows.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/device/BigBuffer.h"

namespace engine {

struct Pixels;

// Integer pixel rectangle, x right, y down from the top-left corner.
struct RectInt {
    int x = 0, y = 0, w = 0, h = 0;
    bool Empty() const { return w <= 0 || h <= 0; }
    friend bool operator==(RectInt a, RectInt b) {
        return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
    }
    // Smallest rectangle holding both (an empty one adds nothing).
    static RectInt Union(RectInt a, RectInt b);
    static RectInt Intersect(RectInt a, RectInt b);
};

class Texture {
  public:
    // Transparent black; throws ArgumentOutOfRangeError for a negative size.
    Texture(int width, int height);
    explicit Texture(const Pixels& pixels);
    explicit Texture(Pixels&& pixels);

    int width() const { return _width; }
    int height() const { return _height; }
    // Rows top to bottom, 4 bytes per pixel. Call MarkDirty after writing.
    uint8_t* data() { return _rgba.data(); }
    const uint8_t* data() const { return _rgba.data(); }
    const PixelBytes& rgba() const { return _rgba; }
    uint8_t* PixelAt(int x, int y) { return _rgba.data() + (static_cast<size_t>(y) * _width + x) * 4; }
    const uint8_t* PixelAt(int x, int y) const {
        return _rgba.data() + (static_cast<size_t>(y) * _width + x) * 4;
    }

    // Fills the whole picture with one colour and marks it all dirty.
    void Fill(Color color);

    // Adds a changed rectangle (clipped to the picture) and bumps the version.
    void MarkDirty(int x, int y, int w, int h);
    void MarkAllDirty() { MarkDirty(0, 0, _width, _height); }
    // The pixels were replaced as a whole (a picture that arrived after it
    // was first shown clear): what was derived from the old ones is built
    // again by whoever watches replaced(). Marks everything dirty too.
    void MarkReplaced() {
        ++_replaced;
        MarkAllDirty();
    }
    uint64_t replaced() const { return _replaced; }
    // The changed rectangle since the last take (empty when none); clears it.
    RectInt TakeDirty();
    RectInt dirty() const { return _dirty; }
    uint64_t version() const { return _version; }
    // Process-wide unique, never reused: a cache key that survives frees.
    uint64_t id() const { return _id; }

  private:
    int _width = 0, _height = 0;
    PixelBytes _rgba;
    RectInt _dirty;
    uint64_t _version = 1;
    uint64_t _replaced = 0;
    uint64_t _id = 0;
};

}  // namespace engine
