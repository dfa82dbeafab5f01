// PNG to and from 8-bit RGBA through libpng (stb_image and stb_image_write in
// the web build). Every colour type, bit depth and interlacing is converted
// to RGBA8 (alpha 255 where the file has none).
// Damaged, truncated or oversized files are errors with a reason, never a
// crash: libpng's errors come back through setjmp, and width, height and
// pixel count are capped before any pixel memory is taken.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/device/BigBuffer.h"

namespace engine {

struct Pixels {
    int width = 0;
    int height = 0;
    PixelBytes rgba;  // rows top to bottom, 4 bytes per pixel
};

class Png {
  public:
    static constexpr int kMaxSide = 8192;
    static constexpr int64_t kMaxPixels = int64_t{32} * 1024 * 1024;

    // On failure returns nothing and, if error is given, says why.
    static std::optional<Pixels> Decode(std::span<const uint8_t> bytes, std::string* error);
    // How hard the encoder works at making the file small. The pixels come
    // back the same either way; Fast (the fastest zlib level, no row filter)
    // costs a small part of Small (zlib's default, every filter tried per row)
    // for files about as small on flat, drawn pictures.
    enum class Effort { Fast, Small };

    // Throws ArgumentOutOfRangeError for sizes that do not match or exceed
    // the caps; a libpng failure logs an error and returns an empty vector.
    static std::vector<uint8_t> Encode(const Pixels& pixels, Effort effort = Effort::Fast);
    // "W x H with N bytes" for the log; throws as Encode does for pixels it refuses.
    static std::string CheckEncodable(const Pixels& pixels);

    // The file's structure without decoding its pixels: the signature, a
    // valid header within the caps, every chunk whole with a matching CRC, at
    // least one data chunk and the end chunk. A file damaged in storage or
    // transfer fails here; only data that was wrong before its CRCs were
    // computed can still fail Decode. Gives the size from the header.
    static bool Check(std::span<const uint8_t> bytes, int* width, int* height, std::string* error);

    static std::optional<Pixels> LoadFile(const std::filesystem::path& path, std::string* error);
    // Writes through a temporary and a rename so a reader never sees half a
    // file. Logs an error and returns false on failure.
    static bool SaveFile(const std::filesystem::path& path, const Pixels& pixels,
                         Effort effort = Effort::Fast);
};

}  // namespace engine
