// Alpha blending of an engine picture (straight RGBA bytes) onto an ARGB8888
// surface, for the software renderer's target. It gives the very bytes SDL's
// own software blitter gives for SDL_BLENDMODE_BLEND without colour or alpha
// modulation (measured against SDL 2.26 for every source, destination and
// alpha): per channel (s * a >> 8) + (d * (255 - a) >> 8), the source alpha
// counting as 255 in the alpha channel; alpha 0 leaves the pixel alone and
// alpha 255 copies it. SDL blends one pixel at a time; this does eight with
// AVX2 where the processor has it, else four with SSE2, skipping runs that
// are see-through and copying runs that are opaque, which is what large
// mostly-opaque or partly-erased pictures are made of.
#pragma once

#include <cstdint>

namespace engine {

// An RGBA pixel (bytes) as an ARGB8888 word.
inline uint32_t RgbaToArgb(const uint8_t* p) {
    return uint32_t{p[3]} << 24 | uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
}

// Blends a w x h block: `src` points at its first pixel, rows `srcStride`
// pixels apart; `dst` at the first ARGB word, rows `dstStride` words apart.
void BlendRgbaOntoArgb(const uint8_t* src, int srcStride, uint32_t* dst, int dstStride, int w, int h);
void BlendArgbOntoArgb(const uint32_t* src, int srcStride, uint32_t* dst, int dstStride, int w, int h);

// The instruction sets the block blends can use; the best one the processor
// has is chosen at start. Every path gives the same bytes; tests and
// benchmarks pin one to compare them.
enum class BlendPath { Portable, Sse2, Avx2 };
bool BlendPathAvailable(BlendPath path);
// False (and no change) when the path is not available here.
bool SetBlendPath(BlendPath path);
BlendPath CurrentBlendPath();
void ResetBlendPath();

// One pixel, the reference the block routines agree with.
uint32_t BlendPixel(uint32_t srcArgb, uint32_t dstArgb);

// Blends one colour over a w x h block as SDL's blended rectangle fill does
// (measured likewise): the colour premultiplied, c * a / 255, plus
// d * (255 - a) / 255 per channel, alpha counting as a colour of 255, every
// division rounding down. For 0 < a < 255.
void BlendFillArgb(uint32_t* dst, int dstStride, int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a);

}  // namespace engine
