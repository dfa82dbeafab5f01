// PNG pictures: content pictures and downloaded ones.
#include <span>
#include <string>

#include "engine/device/Png.h"

// Decodes raw bytes and traps if an accepted picture's buffer is not exactly four bytes per pixel,
// computed in size_t.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto pixels = engine::Png::Decode(std::span<const uint8_t>(data, size), &error);
    if (pixels && pixels->rgba.size() != static_cast<size_t>(pixels->width) * pixels->height * 4)
        __builtin_trap();
    return 0;
}
