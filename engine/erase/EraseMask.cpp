#include "engine/erase/EraseMask.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/Errors.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

namespace {

std::string ToText(double value) {
    if (std::isnan(value)) return "NaN";
    std::string text = std::to_string(value);
    // Keep "-1" rather than "-1.000000" in messages.
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0') text.pop_back();
        if (!text.empty() && text.back() == '.') text.pop_back();
    }
    return text;
}

void CheckFinite(const char* name, float value) {
    if (!std::isfinite(value)) throw ArgumentOutOfRangeError(name, ToText(value));
}

std::int64_t CheckedArea(int width, int height) {
    if (width < 1) throw ArgumentOutOfRangeError("width", std::to_string(width));
    if (height < 1) throw ArgumentOutOfRangeError("height", std::to_string(height));
    return static_cast<std::int64_t>(width) * height;
}

// The shortest stroke step, so a tiny brush on a long stroke stays bounded.
constexpr double kMinStrokeStep = 0.125;

// The brush in the terms one pixel needs: q is the squared distance to the
// centre over the squared radius. The falloff runs over q rather than the
// distance, which spares a square root per pixel: s = (1 - t)^2 with t going
// from 0 at the hard core to 1 at the radius, a smooth bump under a finger.
struct Profile {
    float invR2;
    float core;     // hardness^2: full strength below it
    float invSoft;  // 1 / (1 - core), huge for a hard brush
};

Profile MakeProfile(const EraseMask::Brush& brush) {
    const double r = brush.radius;
    const float core = brush.hardness * brush.hardness;
    const float invSoft = core < 1.0f ? 1.0f / (1.0f - core) : 1e30f;
    return {static_cast<float>(1.0 / (r * r)), core, invSoft};
}

// Strength 0..255 at normalised squared distance q, 0 from the radius on.
// The SSE2 path does the same operations in the same order, so both give
// identical bytes.
inline std::uint8_t Strength(float q, const Profile& p) {
    float w = 1.0f - (q - p.core) * p.invSoft;
    w = std::min(std::max(w, 0.0f), 1.0f);
    const float s = q < 1.0f ? w * w : 0.0f;
    // s is never negative, so adding a half and truncating rounds.
    return static_cast<std::uint8_t>(
        static_cast<int>(s * 255.0f + 0.5f));  // NOLINT(bugprone-incorrect-roundings)
}

// Bounds of the changed pixels of one row, inclusive; lo > hi when none.
struct RowChange {
    int lo = std::numeric_limits<int>::max();
    int hi = -1;
    void Add(int a, int b) {
        lo = std::min(lo, a);
        hi = std::max(hi, b);
    }
};

// One row span done pixel by pixel. Returns the summed change of visible
// pixels (always >= 0: erasing only lowers, restoring only raises).
template <EraseMask::Mode M>
std::int64_t ScalarSpan(std::uint8_t* row, const std::uint8_t* visible, int i0, int i1, float x0, float dy2,
                        const Profile& p, RowChange& change) {
    std::int64_t sum = 0;
    for (int i = i0; i <= i1; ++i) {
        const float dx = x0 + static_cast<float>(i - i0);
        const std::uint8_t s = Strength(dx * dx * p.invR2 + dy2, p);
        const std::uint8_t old = row[i];
        std::uint8_t now;
        unsigned diff;
        if constexpr (M == EraseMask::Mode::Erase) {
            now = std::min<std::uint8_t>(old, static_cast<std::uint8_t>(~s));
            diff = static_cast<unsigned>(old - now);
        } else {
            now = std::max<std::uint8_t>(old, s);
            diff = static_cast<unsigned>(now - old);
        }
        row[i] = now;
        sum += diff & visible[i];
        if (diff != 0) change.Add(i, i);
    }
    return sum;
}

#if defined(__SSE2__)
// Sixteen pixels from `row + b`, whose first pixel lies `k` pixels right of
// the span start x0. Pixels beyond the radius get strength 0 and stay as they
// are, and pixels a previous block already did have nothing left to change,
// so blocks may run past the span and overlap each other.
template <EraseMask::Mode M>
void SimdBlock(std::uint8_t* row, const std::uint8_t* visible, int b, int k, float x0, float dy2,
               const Profile& p, __m128i& sum, RowChange& change) {
    const __m128 one = _mm_set1_ps(1.0f), zero = _mm_setzero_ps(), four = _mm_set1_ps(4.0f);
    const __m128 core = _mm_set1_ps(p.core), invSoft = _mm_set1_ps(p.invSoft);
    const __m128 invR2 = _mm_set1_ps(p.invR2), dyq = _mm_set1_ps(dy2), base = _mm_set1_ps(x0);
    // Small whole numbers are exact in float, so base + offset equals the
    // scalar x0 + float(i - i0).
    __m128 offset = _mm_add_ps(_mm_set1_ps(static_cast<float>(k)), _mm_setr_ps(0.0f, 1.0f, 2.0f, 3.0f));
    __m128i ints[4];
    for (int g = 0; g < 4; ++g) {
        const __m128 dx = _mm_add_ps(base, offset);
        offset = _mm_add_ps(offset, four);
        const __m128 q = _mm_add_ps(_mm_mul_ps(_mm_mul_ps(dx, dx), invR2), dyq);
        __m128 w = _mm_sub_ps(one, _mm_mul_ps(_mm_sub_ps(q, core), invSoft));
        w = _mm_min_ps(_mm_max_ps(w, zero), one);
        const __m128 s = _mm_and_ps(_mm_mul_ps(w, w), _mm_cmplt_ps(q, one));
        ints[g] = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(s, _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f)));
    }
    const __m128i strength =
        _mm_packus_epi16(_mm_packs_epi32(ints[0], ints[1]), _mm_packs_epi32(ints[2], ints[3]));
    auto* at = reinterpret_cast<__m128i*>(row + b);
    const __m128i old = _mm_loadu_si128(at);
    __m128i now, diff;
    if constexpr (M == EraseMask::Mode::Erase) {
        now = _mm_min_epu8(old, _mm_xor_si128(strength, _mm_set1_epi8(static_cast<char>(0xFF))));
        diff = _mm_subs_epu8(old, now);
    } else {
        now = _mm_max_epu8(old, strength);
        diff = _mm_subs_epu8(now, old);
    }
    _mm_storeu_si128(at, now);
    const __m128i seen = _mm_and_si128(diff, _mm_loadu_si128(reinterpret_cast<const __m128i*>(visible + b)));
    sum = _mm_add_epi64(sum, _mm_sad_epu8(seen, _mm_setzero_si128()));
    const unsigned moved =
        ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(diff, _mm_setzero_si128()))) & 0xFFFFu;
    if (moved != 0) change.Add(b + std::countr_zero(moved), b + 31 - std::countl_zero(moved));
}
#endif

}  // namespace

EraseMask::EraseMask(int width, int height, std::uint8_t initial)
    : _width(width),
      _height(height),
      _mask(CheckedArea(width, height), initial),
      _visible(_mask.size(), 0xFF) {
    _visibleCount = static_cast<std::int64_t>(_mask.size());
    _erasedSum = (kIntact - initial) * _visibleCount;
}

EraseMask::EraseMask(int width, int height, std::span<const std::uint8_t> alpha, std::uint8_t visibleAlpha,
                     std::uint8_t initial)
    : _width(width), _height(height), _mask(CheckedArea(width, height), initial), _visible(_mask.size(), 0) {
    if (alpha.size() != _mask.size())
        throw ArgumentOutOfRangeError("alpha.size", std::to_string(alpha.size()));
    for (std::size_t i = 0; i < alpha.size(); ++i) {
        const bool seen = alpha[i] >= visibleAlpha;
        _visible[i] = seen ? 0xFF : 0;
        _visibleCount += seen ? 1 : 0;
    }
    _erasedSum = (kIntact - initial) * _visibleCount;
}

EraseMask EraseMask::FromRgba(int width, int height, std::span<const std::uint8_t> rgba,
                              std::uint8_t visibleAlpha, std::uint8_t initial) {
    const std::int64_t area = CheckedArea(width, height);
    if (static_cast<std::int64_t>(rgba.size()) != area * 4)
        throw ArgumentOutOfRangeError("rgba.size", std::to_string(rgba.size()));
    std::vector<std::uint8_t> alpha(static_cast<std::size_t>(area));
    for (std::size_t i = 0; i < alpha.size(); ++i) alpha[i] = rgba[i * 4 + 3];
    return EraseMask(width, height, alpha, visibleAlpha, initial);
}

std::uint8_t EraseMask::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height)
        throw IndexOutOfRangeError("EraseMask pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                                   ") is outside " + std::to_string(_width) + "x" + std::to_string(_height));
    return _mask[static_cast<std::size_t>(y) * _width + x];
}

bool EraseMask::IsVisible(int x, int y) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return false;
    return _visible[static_cast<std::size_t>(y) * _width + x] != 0;
}

void EraseMask::ValidateBrush(const Brush& brush) const {
    if (!std::isfinite(brush.radius) || brush.radius <= 0.0f)
        throw ArgumentOutOfRangeError("radius", ToText(brush.radius));
    if (!(brush.hardness >= 0.0f && brush.hardness <= 1.0f))
        throw ArgumentOutOfRangeError("hardness", ToText(brush.hardness));
    if (!(brush.spacing > 0.0f && brush.spacing <= 1.0f))
        throw ArgumentOutOfRangeError("spacing", ToText(brush.spacing));
}

void EraseMask::AddDirty(int x0, int y0, int x1, int y1) {
    if (_dirtyMaxX < _dirtyMinX) {
        _dirtyMinX = x0;
        _dirtyMinY = y0;
        _dirtyMaxX = x1;
        _dirtyMaxY = y1;
        return;
    }
    _dirtyMinX = std::min(_dirtyMinX, x0);
    _dirtyMinY = std::min(_dirtyMinY, y0);
    _dirtyMaxX = std::max(_dirtyMaxX, x1);
    _dirtyMaxY = std::max(_dirtyMaxY, y1);
}

template <EraseMask::Mode M>
void EraseMask::StampRows(float cx, float cy, const Brush& brush) {
    const double r = brush.radius;
    const double r2 = r * r;
    // Rows whose pixel centres lie strictly within the radius; clamped in
    // double before converting so far-off points cannot overflow an int.
    const double rowLo = std::max(0.0, std::ceil(cy - r - 0.5));
    const double rowHi = std::min(static_cast<double>(_height - 1), std::floor(cy + r - 0.5));
    if (rowLo > rowHi) return;

    const Profile profile = MakeProfile(brush);
    std::int64_t delta = 0;
    int changedX0 = _width, changedX1 = -1, changedY0 = -1, changedY1 = -1;
#if defined(__SSE2__)
    __m128i simdSum = _mm_setzero_si128();
#endif

    for (int j = static_cast<int>(rowLo); j <= static_cast<int>(rowHi); ++j) {
        const double dy = (j + 0.5) - cy;
        const double rest = r2 - dy * dy;
        if (rest <= 0.0) continue;
        const double half = std::sqrt(rest);
        const double colLo = std::max(0.0, std::ceil(cx - 0.5 - half));
        const double colHi = std::min(static_cast<double>(_width - 1), std::floor(cx - 0.5 + half));
        if (colLo > colHi) continue;
        const int i0 = static_cast<int>(colLo);
        const int i1 = static_cast<int>(colHi);

        std::uint8_t* row = _mask.data() + static_cast<std::size_t>(j) * _width;
        const std::uint8_t* visible = _visible.data() + static_cast<std::size_t>(j) * _width;
        const float dy2 = static_cast<float>(dy * dy / r2);
        const float x0 = static_cast<float>((i0 + 0.5) - cx);
        RowChange change;
#if defined(__SSE2__)
        if (_width >= 16) {
            int b = std::min(i0, _width - 16);
            while (true) {
                SimdBlock<M>(row, visible, b, b - i0, x0, dy2, profile, simdSum, change);
                if (b + 16 > i1) break;
                b = std::min(b + 16, _width - 16);
            }
        } else
#endif
        {
            delta += ScalarSpan<M>(row, visible, i0, i1, x0, dy2, profile, change);
        }
        if (change.hi >= 0) {
            changedX0 = std::min(changedX0, change.lo);
            changedX1 = std::max(changedX1, change.hi);
            if (changedY0 < 0) changedY0 = j;
            changedY1 = j;
        }
    }

#if defined(__SSE2__)
    delta += _mm_cvtsi128_si64(simdSum) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(simdSum, simdSum));
#endif
    // Erasing lowers the mask and so raises the erased sum; restoring the reverse.
    _erasedSum += M == Mode::Erase ? delta : -delta;
    if (changedY0 >= 0) {
        _maskChanged = true;
        AddDirty(changedX0, changedY0, changedX1, changedY1);
    }
}

void EraseMask::Stamp(Mode mode, float x, float y, const Brush& brush) {
    ValidateBrush(brush);
    CheckFinite("x", x);
    CheckFinite("y", y);
    if (mode == Mode::Erase)
        StampRows<Mode::Erase>(x, y, brush);
    else
        StampRows<Mode::Restore>(x, y, brush);
}

void EraseMask::Stroke(Mode mode, float x0, float y0, float x1, float y1, const Brush& brush) {
    ValidateBrush(brush);
    CheckFinite("x0", x0);
    CheckFinite("y0", y0);
    CheckFinite("x1", x1);
    CheckFinite("y1", y1);

    // Clip the segment to the mask grown by the radius (Liang-Barsky): stamps
    // beyond that touch nothing, and a drag from far off stays cheap.
    const double r = brush.radius;
    const double dx = static_cast<double>(x1) - x0;
    const double dy = static_cast<double>(y1) - y0;
    double t0 = 0.0, t1 = 1.0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 + r, _width + r - x0, y0 + r, _height + r - y0};
    for (int k = 0; k < 4; ++k) {
        if (p[k] == 0.0) {
            if (q[k] < 0.0) return;
            continue;
        }
        const double t = q[k] / p[k];
        if (p[k] < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
    }
    if (t0 > t1) return;

    const double length = std::hypot(dx, dy) * (t1 - t0);
    const double step = std::max(r * brush.spacing, kMinStrokeStep);
    // At least the end point; the start was stamped by the previous call (or,
    // when clipped, lies where the brush reaches nothing).
    const auto count = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(length / step)));
    for (std::int64_t k = 1; k <= count; ++k) {
        const double t = t0 + (t1 - t0) * static_cast<double>(k) / static_cast<double>(count);
        const auto cx = static_cast<float>(x0 + dx * t);
        const auto cy = static_cast<float>(y0 + dy * t);
        if (mode == Mode::Erase)
            StampRows<Mode::Erase>(cx, cy, brush);
        else
            StampRows<Mode::Restore>(cx, cy, brush);
    }
}

void EraseMask::Fill(std::uint8_t value) {
    const bool changed =
        std::any_of(_mask.begin(), _mask.end(), [value](std::uint8_t m) { return m != value; });
    if (!changed) return;
    std::fill(_mask.begin(), _mask.end(), value);
    _erasedSum = (kIntact - value) * _visibleCount;
    _maskChanged = true;
    AddDirty(0, 0, _width - 1, _height - 1);
}

double EraseMask::Progress() const {
    if (_visibleCount == 0) return 0.0;
    return static_cast<double>(_erasedSum) /
           (static_cast<double>(kIntact) * static_cast<double>(_visibleCount));
}

std::int64_t EraseMask::Recount() const {
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < _mask.size(); ++i) sum += (kIntact - _mask[i]) & _visible[i];
    return sum;
}

double EraseMask::RecountProgress() const {
    if (_visibleCount == 0) return 0.0;
    return static_cast<double>(Recount()) /
           (static_cast<double>(kIntact) * static_cast<double>(_visibleCount));
}

void EraseMask::MarkChanged() {
    _maskChanged = true;
    AddDirty(0, 0, _width - 1, _height - 1);
}

EraseMask::Rect EraseMask::DirtyRect() const {
    if (_dirtyMaxX < _dirtyMinX) return {};
    return {_dirtyMinX, _dirtyMinY, _dirtyMaxX - _dirtyMinX + 1, _dirtyMaxY - _dirtyMinY + 1};
}

EraseMask::Rect EraseMask::TakeDirtyRect() {
    const Rect rect = DirtyRect();
    _dirtyMinX = _dirtyMinY = 0;
    _dirtyMaxX = _dirtyMaxY = -1;
    return rect;
}

}  // namespace engine
