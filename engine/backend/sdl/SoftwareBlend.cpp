#include "engine/backend/sdl/SoftwareBlend.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

uint32_t BlendPixel(uint32_t s, uint32_t d) {
    const uint32_t a = s >> 24;
    if (a == 0) return d;
    if (a == 255) return s;
    s |= 0xFF000000u;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t sc = s >> shift & 0xFF, dc = d >> shift & 0xFF;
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
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x * 4));
        if constexpr (kRgba) s = ToArgb(s);
        const __m128i alpha = _mm_and_si128(s, alphaBits);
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
        __m128i mixed = _mm_packus_epi16(Mix(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero)),
                                         Mix(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero)));
        // Alpha 0 keeps the destination, 255 takes the source.
        mixed = _mm_or_si128(_mm_andnot_si128(_mm_or_si128(clear, solid), mixed),
                             _mm_or_si128(_mm_and_si128(clear, d), _mm_and_si128(solid, s)));
        _mm_storeu_si128(out, mixed);
    }
    for (; x < w; ++x) dst[x] = BlendPixel(Word<kRgba>(src + x * 4), dst[x]);
}

}  // namespace
#endif

namespace {
template <bool kRgba>
void BlendBlock(const uint8_t* src, int srcStride, uint32_t* dst, int dstStride, int w, int h) {
    for (int y = 0; y < h; ++y) {
        const uint8_t* in = src + static_cast<size_t>(y) * srcStride * 4;
        uint32_t* out = dst + static_cast<size_t>(y) * dstStride;
#if defined(__SSE2__)
        BlendRow<kRgba>(in, out, w);
#else
        for (int x = 0; x < w; ++x) out[x] = BlendPixel(Word<kRgba>(in + x * 4), out[x]);
#endif
    }
}
}  // namespace

void BlendRgbaOntoArgb(const uint8_t* src, int srcStride, uint32_t* dst, int dstStride, int w, int h) {
    BlendBlock<true>(src, srcStride, dst, dstStride, w, h);
}

void BlendArgbOntoArgb(const uint32_t* src, int srcStride, uint32_t* dst, int dstStride, int w, int h) {
    BlendBlock<false>(reinterpret_cast<const uint8_t*>(src), srcStride, dst, dstStride, w, h);
}

void BlendFillArgb(uint32_t* dst, int dstStride, int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    const uint32_t inva = 255u - a;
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
        const __m128i plus = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(add)), zero);
        auto half = [&](__m128i d16) {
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
        for (; x < w; ++x) row[x] = pixel(row[x]);
    }
}

}  // namespace engine
