// What the PNG codecs share (libpng on the desktop, stb in the browser):
// reading and writing files, the checks on pixels to encode and the check of
// a file's structure.
#if !defined(__EMSCRIPTEN__)
#include <zlib.h>
#endif

#include <cstddef>
#include <cstring>
#include <fstream>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/device/Crc32.h"
#include "engine/device/Png.h"
#include "engine/device/SafeFile.h"

namespace engine {

namespace {
// Twice the raw size of the largest picture allowed: 33554432 pixels at 4 bytes are 128 MiB, and
// this is 256 MiB.
constexpr size_t kMaxFileBytes = size_t{256} * 1024 * 1024;

// zlib's CRC (fast) where zlib is linked, ours in the browser build.
uint32_t ChunkCrc(const uint8_t* data, size_t length) {
#if defined(__EMSCRIPTEN__)
    return Crc32::Compute(std::span<const uint8_t>(data, length));
#else
    // The inner call with Z_NULL gives zlib's starting value. The cast loses nothing, as Check
    // passes at most 0x7FFFFFFF + 4 bytes.
    return static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), data, static_cast<uInt>(length)));
#endif
}
}  // namespace

std::string Png::CheckEncodable(const Pixels& pixels) {
    std::string described = std::to_string(pixels.width) + " x " + std::to_string(pixels.height) + " with " +
                            std::to_string(pixels.rgba.size()) + " bytes";
    // The sides are known to lie between 1 and kMaxSide before they are multiplied, so the casts
    // to unsigned keep their value. The buffer must match exactly: 2 x 3 pixels need 24 bytes, no
    // more and no fewer.
    if (pixels.width <= 0 || pixels.height <= 0 || pixels.width > kMaxSide || pixels.height > kMaxSide ||
        static_cast<int64_t>(pixels.width) * pixels.height > kMaxPixels ||
        pixels.rgba.size() != static_cast<size_t>(pixels.width) * pixels.height * 4) {
        throw ArgumentOutOfRangeError("pixels", described);
    }
    return described;
}

// Walks the file chunk by chunk, with at on the start of the current one: 4 bytes length, 4 type,
// the data, 4 CRC. Unlike error, width and height must not be null. They are filled as soon as the
// header passes, so they may be set even when a later chunk makes the result false.
bool Png::Check(std::span<const uint8_t> bytes, int* width, int* height, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = "PNG: " + why;
        return false;
    };
    auto be32 = [&](size_t at) {
        return static_cast<uint32_t>(bytes[at]) << 24 | static_cast<uint32_t>(bytes[at + 1]) << 16 |
               static_cast<uint32_t>(bytes[at + 2]) << 8 | static_cast<uint32_t>(bytes[at + 3]);
    };
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0) return fail("not a PNG file");
    size_t at = 8;
    bool header = false, data = false;
    while (true) {
        // at never passes the end, so the subtraction cannot wrap; 12 is the size of a chunk
        // without data.
        if (bytes.size() - at < 12) return fail("file is truncated");
        const uint32_t length = be32(at);
        // In a 40-byte file with at = 8, 32 bytes are left, so length may be at most 20.
        if (length > 0x7FFFFFFFu || bytes.size() - at - 12 < length) return fail("file is truncated");
        const uint8_t* type = bytes.data() + at + 4;
        // A chunk's CRC covers its type and data but not its length field.
        const uint32_t crc = ChunkCrc(type, static_cast<size_t>(length) + 4);
        if (crc != be32(at + 8 + length)) return fail("CRC error in a chunk");
        const bool isHeader = std::memcmp(type, "IHDR", 4) == 0;
        // One comparison enforces two rules: the first chunk must be IHDR, and no later one may
        // be.
        if (isHeader != !header) return fail("the header is missing or repeated");
        if (isHeader) {
            if (length != 13) return fail("bad header");
            const uint32_t w = be32(at + 8), h = be32(at + 12);
            // These indexes count from the type field, whose 4 bytes come before the data: width
            // is at 4, height at 8 and depth at 12. Indexes 14 and 15 are the compression and
            // filter methods, for which PNG defines only 0.
            const uint8_t depth = type[12], colour = type[13], interlace = type[16];
            const bool depthFits =
                colour == 0   ? (depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16)
                : colour == 3 ? (depth == 1 || depth == 2 || depth == 4 || depth == 8)
                              : (colour == 2 || colour == 4 || colour == 6) && (depth == 8 || depth == 16);
            if (!depthFits || type[14] != 0 || type[15] != 0 || interlace > 1) return fail("bad header");
            if (w == 0 || h == 0 || w > static_cast<uint32_t>(kMaxSide) ||
                h > static_cast<uint32_t>(kMaxSide) || static_cast<int64_t>(w) * h > kMaxPixels)
                return fail("image size exceeds the limits");
            *width = static_cast<int>(w);
            *height = static_cast<int>(h);
            header = true;
        }
        if (std::memcmp(type, "IDAT", 4) == 0) data = true;
        // Moves on by at least 12 bytes each round, so the loop ends. After the header, at goes
        // from 8 to 8 + 12 + 13 = 33.
        at += 12 + length;
        // Bytes after IEND are not looked at.
        if (std::memcmp(type, "IEND", 4) == 0) break;
    }
    if (!data) return fail("no image data");
    return true;
}

std::optional<Pixels> Png::LoadFile(const std::filesystem::path& path, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<Pixels> {
        if (error) *error = path.string() + ": " + why;
        return std::nullopt;
    };
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return fail(ec.message());
    if (size > kMaxFileBytes) return fail("file too large");
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("cannot open");
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A file that shrank after its size was taken gives a short count and is refused here.
    if (static_cast<size_t>(in.gcount()) != bytes.size()) return fail("read failed");
    std::string why;
    auto pixels = Decode(bytes, &why);
    if (!pixels) return fail(why);
    return pixels;
}

bool Png::SaveFile(const std::filesystem::path& path, const Pixels& pixels, Effort effort) {
    // Encoding comes before any disk access, so a picture that cannot be encoded leaves an
    // existing file as it was.
    const std::vector<uint8_t> bytes = Encode(pixels, effort);
    if (bytes.empty()) return false;
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    // ec stays clear when path has no folder part, so this one test serves both cases.
    if (ec) {
        Log::Error("Png: could not save " + path.string() + ": " + ec.message());
        return false;
    }
    std::string why;
    if (!SafeFile::Replace(path, std::span<const uint8_t>(bytes), &why)) {
        Log::Error("Png: could not save " + path.string() + ": " + why);
        return false;
    }
    return true;
}

}  // namespace engine
