// What the PNG codecs share (libpng on the desktop, stb in the browser):
// reading and writing files, and the checks on pixels to encode.
#include <fstream>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/device/Png.h"

namespace engine {

namespace {
constexpr size_t kMaxFileBytes = 256u * 1024u * 1024u;
}  // namespace

std::string Png::CheckEncodable(const Pixels& pixels) {
    const std::string described = std::to_string(pixels.width) + " x " + std::to_string(pixels.height) +
                                  " with " + std::to_string(pixels.rgba.size()) + " bytes";
    if (pixels.width <= 0 || pixels.height <= 0 || pixels.width > kMaxSide || pixels.height > kMaxSide ||
        static_cast<int64_t>(pixels.width) * pixels.height > kMaxPixels ||
        pixels.rgba.size() != static_cast<size_t>(pixels.width) * pixels.height * 4) {
        throw ArgumentOutOfRangeError("pixels", described);
    }
    return described;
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
    if (static_cast<size_t>(in.gcount()) != bytes.size()) return fail("read failed");
    std::string why;
    auto pixels = Decode(bytes, &why);
    if (!pixels) return fail(why);
    return pixels;
}

bool Png::SaveFile(const std::filesystem::path& path, const Pixels& pixels) {
    const std::vector<uint8_t> bytes = Encode(pixels);
    if (bytes.empty()) return false;
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) {
        Log::Error("Png: could not save " + path.string() + ": " + ec.message());
        return false;
    }
    std::filesystem::path tmp = path;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            Log::Error("Png: could not save " + path.string() + ": write failed");
            std::filesystem::remove(tmp, ec);
            return false;
        }
    }
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        Log::Error("Png: could not save " + path.string() + ": " + ec.message());
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

}  // namespace engine
