/*
 * Holds a picture's pixels together with the bookkeeping that tells a backend what to upload. Each
 * constructor takes a fresh id and starts with the whole picture dirty; later marks grow one
 * bounding rectangle until TakeDirty hands it over and empties it. Taking it is destructive, so a
 * second taker would see only what changed after the first.
 */
#include "engine/render/Texture.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <string>

#include "engine/core/Errors.h"
#include "engine/device/Png.h"

namespace engine {

namespace {
std::atomic<uint64_t> g_nextTextureId{1};

uint8_t ToByte(float v) {
    // Clamped to [0, 255] first, where adding a half and truncating rounds to the nearest byte.
    // NOLINTNEXTLINE(bugprone-incorrect-roundings)
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}
}  // namespace

RectInt RectInt::Union(RectInt a, RectInt b) {
    // Without these checks an empty {0, 0, 0, 0} would stretch the union to the top-left corner.
    if (a.Empty()) return b;
    if (b.Empty()) return a;
    int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

RectInt RectInt::Intersect(RectInt a, RectInt b) {
    int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

Texture::Texture(int width, int height) : _width(width), _height(height), _id(g_nextTextureId++) {
    if (width < 0) throw ArgumentOutOfRangeError("width", std::to_string(width));
    if (height < 0) throw ArgumentOutOfRangeError("height", std::to_string(height));
    // The cast comes first so that the product is computed in size_t, not int.
    _rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    _dirty = {0, 0, width, height};
}

// Copies the pixels, then uses the moving constructor, so the size check lives in one place.
Texture::Texture(const Pixels& pixels) : Texture(Pixels(pixels)) {}

Texture::Texture(Pixels&& pixels) : _width(pixels.width), _height(pixels.height), _id(g_nextTextureId++) {
    if (_width < 0 || _height < 0 || pixels.rgba.size() != static_cast<size_t>(_width) * _height * 4)
        throw ArgumentOutOfRangeError("pixels", std::to_string(_width) + "x" + std::to_string(_height));
    _rgba = std::move(pixels.rgba);
    _dirty = {0, 0, _width, _height};
}

void Texture::Fill(Color color) {
    const uint8_t px[4] = {ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a)};
    for (size_t i = 0; i < _rgba.size(); i += 4)
        std::copy(px, px + 4, _rgba.begin() + static_cast<std::ptrdiff_t>(i));
    MarkAllDirty();
}

void Texture::MarkDirty(int x, int y, int w, int h) {
    RectInt r = RectInt::Intersect({x, y, w, h}, {0, 0, _width, _height});
    // The version rises even when the clipped rectangle is empty.
    ++_version;
    // Marks {0, 0, 4, 4} and {10, 10, 2, 2} merge to {0, 0, 12, 12}, unchanged pixels between them
    // included.
    _dirty = RectInt::Union(_dirty, r);
}

RectInt Texture::TakeDirty() {
    RectInt r = _dirty;
    _dirty = {};
    return r;
}

}  // namespace engine
