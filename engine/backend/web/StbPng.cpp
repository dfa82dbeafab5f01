// engine::Png for the browser build, through stb_image and stb_image_write
// (header-only, from Debian's libstb-dev): the same caps and errors as the
// libpng codec of the desktop. The header is read first so that a picture
// over the caps is refused before any pixel memory is taken.
#include <algorithm>
#include <limits>
#include <new>
#include <string>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/device/Png.h"

#define STBI_ONLY_PNG
#define STBI_NO_STDIO
// Must be defined before the include below: stb_image then refuses a wider or taller picture
// itself, already when the header is read.
#define STBI_MAX_DIMENSIONS 8192
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#define STBI_WRITE_NO_STDIO
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace engine {

// `error` may be null and is written only on failure. On success the result holds four bytes per
// pixel.
std::optional<Pixels> Png::Decode(std::span<const uint8_t> bytes, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<Pixels> {
        if (error) *error = "PNG: " + why;
        return std::nullopt;
    };
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The length is tested first, so the comparison cannot read past a short span.
    if (bytes.size() < 8 || !std::equal(kSignature, kSignature + 8, bytes.begin()))
        return fail("not a PNG file");
    // stb_image takes the length as an int, so a longer span must be refused before the cast.
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return fail("file too large");
    const int length = static_cast<int>(bytes.size());
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(bytes.data(), length, &width, &height, &channels))
        return fail(stbi_failure_reason() ? stbi_failure_reason() : "damaged file");
    // One factor is widened to 64 bits so that the product cannot overflow before it meets the
    // cap.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
        static_cast<int64_t>(width) * height > kMaxPixels)
        return fail("picture too large (" + std::to_string(width) + " x " + std::to_string(height) + ")");
    // The final 4 asks for RGBA whatever the file stores: a 3 x 2 grey picture also gives 24
    // bytes.
    stbi_uc* data = stbi_load_from_memory(bytes.data(), length, &width, &height, &channels, 4);
    if (!data) return fail(stbi_failure_reason() ? stbi_failure_reason() : "damaged file");
    Pixels out;
    // `data` is a plain stb allocation, so it must be freed by hand if the copy runs out of
    // memory.
    try {
        out.width = width;
        out.height = height;
        out.rgba.assign(data, data + static_cast<size_t>(width) * height * 4);
    } catch (const std::bad_alloc&) {
        stbi_image_free(data);
        return fail("out of memory");
    }
    stbi_image_free(data);
    return out;
}

// An empty vector means failure, with the reason logged.
std::vector<uint8_t> Png::Encode(const Pixels& pixels, Effort effort) {
    const std::string described = CheckEncodable(pixels);
    std::vector<uint8_t> out;
    // This is a global of stb_image_write, so each call sets it afresh.
    stbi_write_png_compression_level = effort == Effort::Fast ? 1 : 8;
    // stb takes a plain function pointer, so the lambda captures nothing and reaches `out` through
    // `context`.
    auto append = [](void* context, void* data, int size) {
        auto* bytes = static_cast<std::vector<uint8_t>*>(context);
        const auto* begin = static_cast<const uint8_t*>(data);
        bytes->insert(bytes->end(), begin, begin + size);
    };
    try {
        // The last argument is the row stride in bytes: 400 for a width of 100.
        if (!stbi_write_png_to_func(append, &out, pixels.width, pixels.height, 4, pixels.rgba.data(),
                                    pixels.width * 4)) {
            Log::Error("Png: cannot encode " + described);
            return {};
        }
    } catch (const std::bad_alloc&) {
        Log::Error("Png: cannot encode " + described + ": out of memory");
        return {};
    }
    return out;
}

}  // namespace engine
