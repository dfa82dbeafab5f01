// The mask behind an erasable sprite, without any rendering: one byte per
// picture pixel, 255 where the dirty layer is fully there (intact) and 0 where
// it is fully erased. Erasing lowers the mask, restoring raises it.
//
// Only pixels the picture itself shows count: a pixel is visible when the
// picture's alpha is at or above the visibility threshold, so transparent
// margins and holes can neither hold progress back nor fake it.
//
// Invariant: _erasedSum == sum over visible pixels of (255 - mask). Every write
// goes through a path that keeps it, so a stamp costs its brush area and
// Progress() is O(1). Recount() rebuilds the sum from scratch to check it.
//
// Progress is the erased fraction in both brush modes: 0 nothing erased, 1 all
// erased. Restoring paints the layer back and lowers it, so an activity that
// restores a picture waits for Progress() to fall and shows Restored()
// (= 1 - Progress()) as what has come back.
//
// A stamp writes min(mask, 255 - s) when erasing and max(mask, s) when
// restoring, s being the brush strength at that pixel: 255 within
// hardness * radius of the centre, falling smoothly to 0 at the radius,
// measured to pixel centres. Stamps are therefore idempotent: overlapping
// stamps of a stroke, or a finger resting in place, do not harden a soft edge.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace engine {

class EraseMask {
  public:
    enum class Mode { Erase, Restore };

    struct Brush {
        float radius = 16.0f;   // pixels of the mask, > 0
        float hardness = 0.5f;  // share of the radius at full strength, 0..1; 1 is a hard edge
        float spacing = 0.25f;  // stroke stamp distance as a share of the radius, (0, 1]
    };

    // Half-open pixel rectangle [x, x + width) x [y, y + height).
    struct Rect {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        bool Empty() const { return width <= 0 || height <= 0; }
        bool Contains(int px, int py) const {
            return px >= x && px < x + width && py >= y && py < y + height;
        }
        bool operator==(const Rect&) const = default;
    };

    static constexpr std::uint8_t kIntact = 255;
    static constexpr std::uint8_t kErased = 0;
    // Pixels with less alpha than this are treated as not part of the picture.
    static constexpr std::uint8_t kDefaultVisibleAlpha = 10;

    // Every pixel visible. Sizes must be at least 1.
    EraseMask(int width, int height, std::uint8_t initial = kIntact);
    // Visibility from the picture's alpha plane, width * height bytes, row-major.
    EraseMask(int width, int height, std::span<const std::uint8_t> alpha,
              std::uint8_t visibleAlpha = kDefaultVisibleAlpha, std::uint8_t initial = kIntact);
    // Visibility from the alpha channel of tightly packed RGBA pixels.
    static EraseMask FromRgba(int width, int height, std::span<const std::uint8_t> rgba,
                              std::uint8_t visibleAlpha = kDefaultVisibleAlpha,
                              std::uint8_t initial = kIntact);

    int Width() const { return _width; }
    int Height() const { return _height; }
    // Throws IndexOutOfRangeError outside the mask.
    std::uint8_t At(int x, int y) const;
    bool IsVisible(int x, int y) const;
    // Row-major mask bytes, Width() per row.
    std::span<const std::uint8_t> Data() const { return _mask; }

    // One brush stamp centred at (x, y) in mask pixels; pixel (i, j) has its
    // centre at (i + 0.5, j + 0.5). Parts outside the mask are clipped. A bad
    // brush or a non-finite point throws ArgumentOutOfRangeError and changes nothing.
    void Stamp(Mode mode, float x, float y, const Brush& brush);
    // Stamps along the segment from (x0, y0) to (x1, y1), spaced by
    // brush.spacing * brush.radius, so a fast drag leaves no gaps. The start
    // point itself is not stamped again (the previous call did it); the end
    // is, so a zero-length stroke stamps its point once. Steps are never
    // shorter than 1/8 pixel, and the part of the segment beyond the brush's
    // reach of the mask is skipped.
    void Stroke(Mode mode, float x0, float y0, float x1, float y1, const Brush& brush);
    // Sets every pixel; kErased makes the picture fully erased, kIntact fully intact.
    void Fill(std::uint8_t value);

    // Erased fraction of the visible pixels, 0..1; 0 when no pixel is visible.
    double Progress() const;
    // 1 - Progress(): how much of the layer is there, restored or never erased.
    double Restored() const { return 1.0 - Progress(); }
    // The exact numerator and denominator: Progress() == ErasedSum() / (255 * VisibleCount()).
    std::int64_t ErasedSum() const { return _erasedSum; }
    std::int64_t VisibleCount() const { return _visibleCount; }
    // Full recount over every pixel, for tests and as the naive baseline.
    std::int64_t Recount() const;
    double RecountProgress() const;

    // Set whenever a pixel changes; the owner reads it, redraws and clears it.
    bool MaskChanged() const { return _maskChanged; }
    void ClearMaskChanged() { _maskChanged = false; }
    // Flags a full redraw without touching the pixels (texture recreated, say).
    void MarkChanged();

    // Bounding box of the pixels changed since the last TakeDirtyRect() (the
    // whole mask after Fill or MarkChanged); empty when nothing changed.
    Rect DirtyRect() const;
    Rect TakeDirtyRect();

  private:
    template <Mode M>
    void StampRows(float cx, float cy, const Brush& brush);
    void ValidateBrush(const Brush& brush) const;
    void AddDirty(int x0, int y0, int x1, int y1);  // inclusive bounds

    int _width = 0;
    int _height = 0;
    std::vector<std::uint8_t> _mask;
    std::vector<std::uint8_t> _visible;  // 0xFF visible, 0 not; masks a pixel's share of the sum
    std::int64_t _visibleCount = 0;
    std::int64_t _erasedSum = 0;
    bool _maskChanged = false;
    int _dirtyMinX = 0, _dirtyMinY = 0, _dirtyMaxX = -1, _dirtyMaxY = -1;
};

}  // namespace engine
