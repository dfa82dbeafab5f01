/*
 * Blends blocks of pixels onto ARGB words, with row routines in plain C++, SSE2 and AVX2. The two
 * block entry points differ only in the source's byte order, a template flag that is resolved at
 * compile time. BlendBlock asks RowFor for the routine that fits `g_path` and calls it once per
 * row; the vector routines leave the last few pixels of a row to BlendPixel, so their arithmetic
 * has to match it exactly. BlendFillArgb stands apart: it ignores `g_path` and rounds by dividing
 * by 255 instead of shifting by 8.
 */
#include "engine/backend/sdl/SoftwareBlend.h"

#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define SCRUB_BLEND_AVX2 1
#include <immintrin.h>
#endif

namespace engine {

// Half-transparent red 0x80FF0000 over opaque blue 0xFF0000FF has a = 128: red is 255 * 128 >> 8 =
// 127, blue 255 * 127 >> 8 = 126, alpha 127 + 126 = 253, giving 0xFD7F007E. An opaque destination
// thus does not keep an alpha of 255.
uint32_t BlendPixel(uint32_t s, uint32_t d) {
    const uint32_t a = s >> 24;
    if (a == 0) return d;
    // Not just a shortcut: the formula would turn 255 into 255 * 255 >> 8 = 254, so a solid source
    // would come out slightly darker.
    if (a == 255) return s;
    s |= 0xFF000000u;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t sc = s >> shift & 0xFF, dc = d >> shift & 0xFF;
        // The two shifted products add up to at most 254, so no channel carries into the next.
        out |= ((sc * a >> 8) + (dc * (255 - a) >> 8)) << shift;
    }
    return out;
}

namespace {
template <bool kRgba>
inline uint32_t Word(const uint8_t* p) {
    if constexpr (kRgba) return RgbaToArgb(p);
    uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
}
}  // namespace

#if defined(__SSE2__)
namespace {

// Four RGBA pixels to ARGB words (red and blue swap places).
inline __m128i ToArgb(__m128i rgba) {
    const __m128i ga = _mm_and_si128(rgba, _mm_set1_epi32(static_cast<int>(0xFF00FF00u)));
    const __m128i rb = _mm_and_si128(rgba, _mm_set1_epi32(0x00FF00FF));
    // With `rb` as 0x00BB00RR, the left shift leaves only red in bits 16 to 23 and the right shift
    // only blue in bits 0 to 7.
    return _mm_or_si128(ga, _mm_or_si128(_mm_slli_epi32(rb, 16), _mm_srli_epi32(rb, 16)));
}

// Two pixels widened to 16-bit lanes: (s * a >> 8) + (d * (255 - a) >> 8).
inline __m128i Mix(__m128i s16, __m128i d16) {
    // Each pixel's alpha (lane 3 of four) into all four of its lanes.
    __m128i a = _mm_shufflelo_epi16(s16, _MM_SHUFFLE(3, 3, 3, 3));
    a = _mm_shufflehi_epi16(a, _MM_SHUFFLE(3, 3, 3, 3));
    const __m128i ia = _mm_sub_epi16(_mm_set1_epi16(255), a);
    // The source's alpha lane counts as 255.
    s16 = _mm_or_si128(s16, _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0));
    // The products reach at most 255 * 255 = 65025, which fits an unsigned 16-bit lane, so the low
    // half is the whole product; the shift must be the logical one, since large products have the
    // top bit set.
    return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(s16, a), 8),
                         _mm_srli_epi16(_mm_mullo_epi16(d16, ia), 8));
}

template <bool kRgba>
void BlendRow(const void* source, uint32_t* dst, int w) {
    const auto* src = static_cast<const uint8_t*>(source);
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaBits = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    int x = 0;
    for (; x + 4 <= w; x += 4) {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + static_cast<ptrdiff_t>(x * 4)));
        if constexpr (kRgba) s = ToArgb(s);
        const __m128i alpha = _mm_and_si128(s, alphaBits);
        // Per-pixel masks, all ones where the alpha is 0 or 255. They serve twice: to skip or copy
        // a whole group, and to pick pixels in a mixed one.
        const __m128i clear = _mm_cmpeq_epi32(alpha, zero);
        const __m128i solid = _mm_cmpeq_epi32(alpha, alphaBits);
        const int clearBits = _mm_movemask_epi8(clear), solidBits = _mm_movemask_epi8(solid);
        __m128i* out = reinterpret_cast<__m128i*>(dst + x);
        if (clearBits == 0xFFFF) continue;
        if (solidBits == 0xFFFF) {
            _mm_storeu_si128(out, s);
            continue;
        }
        const __m128i d = _mm_loadu_si128(out);
        // Interleaving with zero widens bytes to 16-bit lanes, two pixels per half. Packing brings
        // them back in the same order, and its saturation never acts because the sums stay below
        // 256.
        __m128i mixed = _mm_packus_epi16(Mix(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero)),
                                         Mix(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero)));
        // Alpha 0 keeps the destination, 255 takes the source.
        mixed = _mm_or_si128(_mm_andnot_si128(_mm_or_si128(clear, solid), mixed),
                             _mm_or_si128(_mm_and_si128(clear, d), _mm_and_si128(solid, s)));
        _mm_storeu_si128(out, mixed);
    }
    for (; x < w; ++x) dst[x] = BlendPixel(Word<kRgba>(src + static_cast<ptrdiff_t>(x * 4)), dst[x]);
}

}  // namespace
#endif

#if defined(SCRUB_BLEND_AVX2)
namespace {

// Eight pixels at a time with AVX2, the same arithmetic as Mix: the 16-bit
// products are taken as the high half of (value * (alpha << 8)), which is
// (value * alpha) >> 8.
__attribute__((target("avx2"))) inline __m256i MixAvx2(__m256i s16, __m256i a8, __m256i d16) {
    // `a8` holds alpha << 8, so this is (255 - alpha) << 8: for alpha 128, 0xFF00 - 0x8000 =
    // 0x7F00, which is 127 << 8.
    const __m256i ia8 = _mm256_sub_epi16(_mm256_set1_epi16(static_cast<short>(0xFF00)), a8);
    s16 = _mm256_or_si256(s16, _mm256_set_epi16(255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0));
    return _mm256_add_epi16(_mm256_mulhi_epu16(s16, a8), _mm256_mulhi_epu16(d16, ia8));
}

template <bool kRgba>
__attribute__((target("avx2"))) void BlendRowAvx2(const void* source, uint32_t* dst, int w) {
    const auto* src = static_cast<const uint8_t*>(source);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alphaBits = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    // Swaps bytes 0 and 2 of each pixel. The indices repeat because the shuffle works within each
    // 128-bit half.
    const __m256i swapRb = _mm256_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15, 2, 1, 0, 3,
                                            6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
    // Each pixel's alpha into the high byte of its four 16-bit lanes, for the
    // low and the high two pixels of each 128-bit half.
    constexpr char z = -128;
    // An index with its top bit set writes zero, so each lane gets a low byte of 0 and a high byte
    // of alpha, the alpha << 8 that MixAvx2 expects.
    const __m256i alphaLo = _mm256_setr_epi8(z, 3, z, 3, z, 3, z, 3, z, 7, z, 7, z, 7, z, 7, z, 3, z, 3, z, 3,
                                             z, 3, z, 7, z, 7, z, 7, z, 7);
    const __m256i alphaHi = _mm256_setr_epi8(z, 11, z, 11, z, 11, z, 11, z, 15, z, 15, z, 15, z, 15, z, 11, z,
                                             11, z, 11, z, 11, z, 15, z, 15, z, 15, z, 15);
    int x = 0;
    for (; x + 8 <= w; x += 8) {
        __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + static_cast<ptrdiff_t>(x * 4)));
        if constexpr (kRgba) s = _mm256_shuffle_epi8(s, swapRb);
        auto* out = reinterpret_cast<__m256i*>(dst + x);
        // testz is true when no alpha bit is set in the eight pixels, testc when none is missing.
        if (_mm256_testz_si256(s, alphaBits)) continue;  // all see-through
        if (_mm256_testc_si256(s, alphaBits)) {          // all opaque
            _mm256_storeu_si256(out, s);
            continue;
        }
        const __m256i d = _mm256_loadu_si256(out);
        // Unpacking and packing both work within 128-bit halves, so the pixels return to their
        // places without a permute across the halves.
        __m256i mixed =
            _mm256_packus_epi16(MixAvx2(_mm256_unpacklo_epi8(s, zero), _mm256_shuffle_epi8(s, alphaLo),
                                        _mm256_unpacklo_epi8(d, zero)),
                                MixAvx2(_mm256_unpackhi_epi8(s, zero), _mm256_shuffle_epi8(s, alphaHi),
                                        _mm256_unpackhi_epi8(d, zero)));
        // Alpha 0 keeps the destination, 255 takes the source.
        const __m256i alpha = _mm256_and_si256(s, alphaBits);
        mixed = _mm256_blendv_epi8(mixed, d, _mm256_cmpeq_epi32(alpha, zero));
        mixed = _mm256_blendv_epi8(mixed, s, _mm256_cmpeq_epi32(alpha, alphaBits));
        _mm256_storeu_si256(out, mixed);
    }
    for (; x < w; ++x) dst[x] = BlendPixel(Word<kRgba>(src + static_cast<ptrdiff_t>(x * 4)), dst[x]);
}

// Asks the processor once and keeps the answer. AVX2 code is compiled in through the target
// attribute even when the build does not assume AVX2, so it must not be called unless this is
// true.
bool HasAvx2() {
    static const bool has = [] {
        __builtin_cpu_init();  // may run before the library's own start-up does it
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}

}  // namespace
#endif

namespace {

template <bool kRgba>
void BlendRowPortable(const void* source, uint32_t* dst, int w) {
    const auto* src = static_cast<const uint8_t*>(source);
    for (int x = 0; x < w; ++x) dst[x] = BlendPixel(Word<kRgba>(src + static_cast<ptrdiff_t>(x * 4)), dst[x]);
}

using BlendRowFn = void (*)(const void*, uint32_t*, int);

BlendPath BestBlendPath() {
#if defined(SCRUB_BLEND_AVX2)
    if (HasAvx2()) return BlendPath::Avx2;
#endif
#if defined(__SSE2__)
    return BlendPath::Sse2;
#else
    return BlendPath::Portable;
#endif
}

BlendPath g_path = BestBlendPath();

template <bool kRgba>
BlendRowFn RowFor(BlendPath path) {
    switch (path) {
#if defined(SCRUB_BLEND_AVX2)
        case BlendPath::Avx2:
            return BlendRowAvx2<kRgba>;
#endif
#if defined(__SSE2__)
        case BlendPath::Sse2:
            return BlendRow<kRgba>;
#endif
        // Also takes in paths whose routine is not compiled into this build.
        default:
            return BlendRowPortable<kRgba>;
    }
}

template <bool kRgba>
void BlendBlock(const uint8_t* src, int srcStride, uint32_t* dst, int dstStride, int w, int h) {
    // Looked up once per block, so all rows of a block take the same path and the choice costs
    // nothing per row.
    const BlendRowFn row = RowFor<kRgba>(g_path);
    for (int y = 0; y < h; ++y)
        row(src + static_cast<size_t>(y) * srcStride * 4, dst + static_cast<size_t>(y) * dstStride, w);
}
}  // namespace

bool BlendPathAvailable(BlendPath path) {
    switch (path) {
        // NOLINTNEXTLINE(bugprone-branch-clone): Sse2's branch differs from Portable's in builds without SSE2
        case BlendPath::Portable:
            return true;
        case BlendPath::Sse2:
#if defined(__SSE2__)
            return true;
#else
            return false;
#endif
        case BlendPath::Avx2:
#if defined(SCRUB_BLEND_AVX2)
            return HasAvx2();
#else
            return false;
#endif
    }
    return false;
}

bool SetBlendPath(BlendPath path) {
    // This check keeps `g_path` from naming instructions the processor lacks, as RowFor does not
    // ask again.
    if (!BlendPathAvailable(path)) return false;
    g_path = path;
    return true;
}

BlendPath CurrentBlendPath() {
    return g_path;
}

void ResetBlendPath() {
    g_path = BestBlendPath();
}

void BlendRgbaOntoArgb(const uint8_t* src, int srcStride, uint32_t* dst, int dstStride, int w, int h) {
    BlendBlock<true>(src, srcStride, dst, dstStride, w, h);
}

void BlendArgbOntoArgb(const uint32_t* src, int srcStride, uint32_t* dst, int dstStride, int w, int h) {
    // Safe to pass as bytes because Word<false> copies them back into a native word unchanged. The
    // stride still counts pixels, four bytes each in both formats.
    BlendBlock<false>(reinterpret_cast<const uint8_t*>(src), srcStride, dst, dstStride, w, h);
}

void BlendFillArgb(uint32_t* dst, int dstStride, int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    const uint32_t inva = 255u - a;
    // The colour's share is the same for all pixels and is worked out once. For r = 255, a = 128
    // over a red of 255: 255 * 128 / 255 = 128 here, plus 255 * 127 / 255 = 127 kept from the
    // destination, makes 255.
    const uint32_t add = uint32_t{a} << 24 | (uint32_t{r} * a / 255) << 16 | (uint32_t{g} * a / 255) << 8 |
                         (uint32_t{b} * a / 255);
    auto pixel = [&](uint32_t d) {
        uint32_t out = 0;
        for (int shift = 0; shift < 32; shift += 8) out |= ((d >> shift & 0xFF) * inva / 255) << shift;
        return out + add;  // no channel carries: each sum stays within 255
    };
    for (int y = 0; y < h; ++y) {
        uint32_t* row = dst + static_cast<size_t>(y) * dstStride;
        int x = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        const __m128i keep = _mm_set1_epi16(static_cast<short>(inva));
        const __m128i by255 = _mm_set1_epi16(static_cast<short>(0x8081));  // t * 0x8081 >> 23 == t / 255
        // All four words equal `add`, so the widened low half serves both halves of the pixels.
        const __m128i plus = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(add)), zero);
        auto half = [&](__m128i d16) {
            // With `inva` at most 254 the product fits 16 bits. Taking the high half shifts by 16
            // and the next step by 7, 23 in all: t = 255 * 127 = 32385 gives 16256, then 127.
            const __m128i t = _mm_mullo_epi16(d16, keep);
            return _mm_add_epi16(_mm_srli_epi16(_mm_mulhi_epu16(t, by255), 7), plus);
        };
        for (; x + 4 <= w; x += 4) {
            __m128i* p = reinterpret_cast<__m128i*>(row + x);
            const __m128i d = _mm_loadu_si128(p);
            _mm_storeu_si128(
                p, _mm_packus_epi16(half(_mm_unpacklo_epi8(d, zero)), half(_mm_unpackhi_epi8(d, zero))));
        }
#endif
        // Finishes the last pixels of a row, or the whole row without SSE2, with the same rounding
        // as the vector loop.
        for (; x < w; ++x) row[x] = pixel(row[x]);
    }
}

}  // namespace engine
