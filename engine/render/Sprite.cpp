/*
 * Turns PNG files into sprites, either decoding the pixels at load or keeping a maker function
 * that produces them on the first texture() call. Both routes go through LoadFile, which the
 * registered preloader also runs in the background. A deferred sprite has its rectangle and name
 * from the start, and Decode later fills in the texture or, on failure, a checkerboard of the same
 * size. A failed load throws LoadError instead, and Placeholder builds the substitute from
 * whatever the file's header still tells.
 */
#include "engine/render/Sprite.h"

#include <atomic>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <span>
#include <typeindex>

#include "engine/async/BackgroundLoad.h"
#include "engine/core/Log.h"
#include "engine/device/Png.h"

namespace engine {

// A null texture is accepted and gives an empty rectangle, so the size reads as 0 x 0.
Sprite::Sprite(const std::shared_ptr<Texture>& texture, std::string name)
    : Sprite(texture, texture ? RectInt{0, 0, texture->width(), texture->height()} : RectInt{},
             std::move(name)) {}

Sprite::Sprite(std::shared_ptr<Texture> texture, RectInt rect, std::string name)
    : _texture(std::move(texture)), _rect(rect), _name(std::move(name)) {}

std::shared_ptr<Sprite> Sprite::FromTexture(const std::shared_ptr<Texture>& texture, std::string name) {
    return std::make_shared<Sprite>(texture, std::move(name));
}

namespace {

// Atomic because LoadFile reads it and may be running on a loading thread while another thread
// sets it.
std::atomic<bool> g_decodeOnFirstUse{false};

Pixels Checkerboard(int width, int height) {
    Pixels pixels;
    pixels.width = width;
    pixels.height = height;
    pixels.rgba.resize(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &pixels.rgba[(static_cast<size_t>(y) * width + x) * 4];
            // Squares of 16 pixels: (20, 5) lies in column 1, row 0, an odd sum, so it is dark.
            bool light = ((x / 16) + (y / 16)) % 2 == 0;
            p[0] = light ? 255 : 60;
            p[1] = 0;
            p[2] = light ? 255 : 60;
            p[3] = 255;
        }
    return pixels;
}

}  // namespace

void Sprite::SetDecodeOnFirstUse(bool onFirstUse) {
    g_decodeOnFirstUse = onFirstUse;
}

bool Sprite::decodeOnFirstUse() {
    return g_decodeOnFirstUse;
}

std::shared_ptr<Sprite> Sprite::Deferred(std::vector<uint8_t> png, int width, int height, std::string name) {
    // std::function needs a copyable callable; sharing the bytes lets the lambda be copied without
    // duplicating the file's contents.
    auto bytes = std::make_shared<std::vector<uint8_t>>(std::move(png));
    return Deferred(
        [bytes](std::string* error) -> std::shared_ptr<Texture> {
            auto pixels = Png::Decode(*bytes, error);
            bytes->clear();
            if (!pixels) return nullptr;
            return std::make_shared<Texture>(std::move(*pixels));
        },
        width, height, std::move(name));
}

std::shared_ptr<Sprite> Sprite::Deferred(Maker make, int width, int height, std::string name) {
    auto sprite = std::make_shared<Sprite>(nullptr, RectInt{0, 0, width, height}, std::move(name));
    sprite->_make = std::move(make);
    return sprite;
}

void Sprite::Decode() const {
    // The maker is taken out before it runs and cleared explicitly, since a moved-from
    // std::function has no guaranteed state. It therefore runs once at most, and a failed decode
    // is not retried on later texture() calls.
    const Maker make = std::move(_make);
    _make = nullptr;
    std::string error;
    std::shared_ptr<Texture> texture;
    try {
        texture = make(&error);
    } catch (const std::exception& e) {
        error = e.what();
    }
    // Callers may already have used the rectangle for layout or as a source area, so a texture of
    // another size is rejected rather than letting the sprite's size change.
    if (texture && (texture->width() != _rect.w || texture->height() != _rect.h)) {
        error = "its size changed";
        texture.reset();
    }
    if (!texture) {
        Log::Error("picture '" + _name + "' does not decode: " + (error.empty() ? "no pixels" : error) +
                   "; a placeholder stands in");
        texture = std::make_shared<Texture>(Checkerboard(_rect.w, _rect.h));
    }
    _texture = std::move(texture);
}

namespace {

std::string NameOf(const std::string& path) {
    std::string name = path;
    if (auto slash = name.rfind('/'); slash != std::string::npos) name = name.substr(slash + 1);
    // Only the last extension goes: "pictures/star.big.png" becomes "star.big".
    if (auto dot = name.rfind('.'); dot != std::string::npos) name = name.substr(0, dot);
    return name;
}

// Width and height from the IHDR chunk of a PNG, which a file cut short
// usually still has.
bool HeaderSize(const std::string& bytes, int* width, int* height) {
    static const char kSignature[] = "\x89PNG\r\n\x1a\n";
    // 24 bytes cover the 8-byte signature, the chunk's length and type (4 each), then width and
    // height (4 each).
    if (bytes.size() < 24 || bytes.compare(0, 8, kSignature, 8) != 0 || bytes.compare(12, 4, "IHDR") != 0)
        return false;
    auto be32 = [&](size_t at) {
        uint32_t v = 0;
        // The cast to unsigned keeps bytes of 0x80 and up from sign-extending over the others.
        // Bytes 00 00 01 40 give 320.
        for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(bytes[at + i]);
        return v;
    };
    uint32_t w = be32(16), h = be32(20);
    // Bounds what a damaged header can make the placeholder allocate. The outputs are written only
    // on success, so the caller's defaults survive a false return.
    if (w == 0 || h == 0 || w > 2048 || h > 2048) return false;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

}  // namespace

std::shared_ptr<Sprite> AssetLoader<Sprite>::Placeholder(const std::string& path, AssetStore& store) {
    int width = 64, height = 64;
    try {
        // The result can be ignored because 64 x 64 stays in place on failure. A file that cannot
        // be read at all ends the same way, through the catch below.
        HeaderSize(store.ReadText(path), &width, &height);
    } catch (const LoadError&) {
    }
    return std::make_shared<Sprite>(std::make_shared<Texture>(Checkerboard(width, height)), NameOf(path));
}

std::shared_ptr<Sprite> AssetLoader<Sprite>::Load(const std::string& path, AssetStore& store) {
    auto full = store.Resolve(path);
    if (!full) throw LoadError("picture '" + path + "' not found");
    return LoadFile(*full, path);
}

std::shared_ptr<Sprite> AssetLoader<Sprite>::LoadFile(const std::filesystem::path& full,
                                                      const std::string& path) {
    // Opened at the end, so that tellg gives the file's size; the seek back to 0 must come before
    // the read.
    std::ifstream in(full, std::ios::binary | std::ios::ate);
    if (!in) throw LoadError("file '" + full.string() + "' cannot be read");
    // One read of the file's size, not a byte at a time through an iterator.
    const std::streamoff size = in.tellg();
    // tellg returns -1 on failure, which must not be converted to a huge unsigned size.
    std::vector<uint8_t> bytes(size > 0 ? static_cast<size_t>(size) : 0);
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        throw LoadError("file '" + full.string() + "' cannot be read");
    std::string error;
    if (Sprite::decodeOnFirstUse()) {
        int width = 0, height = 0;
        // Damage found by the check is reported here as a LoadError, as in the decoding branch,
        // instead of waiting for the first use.
        if (!Png::Check(bytes, &width, &height, &error))
            throw LoadError("picture '" + path + "' does not decode: " + error);
        return Sprite::Deferred(std::move(bytes), width, height, NameOf(path));
    }
    auto pixels = Png::Decode(bytes, &error);
    if (!pixels) throw LoadError("picture '" + path + "' does not decode: " + error);
    auto texture = std::make_shared<Texture>(std::move(*pixels));
    return std::make_shared<Sprite>(std::move(texture), NameOf(path));
}

namespace {

// Pictures named by a scene or template decode on the loading pool while the
// main thread builds the objects (or plays on, for a level loaded ahead).
const bool g_picturesPreload = [] {
    // Runs during static initialisation; the bool exists only to give that call a place. The job
    // owns its path and name, so it doesn't depend on the callback's parameters outliving the
    // call.
    AssetStore::RegisterPreloader(
        ".png", std::type_index(typeid(Sprite)), [](std::filesystem::path full, std::string path) {
            return LoadInBackground([full = std::move(full), path = std::move(path)] {
                return AssetLoader<Sprite>::LoadFile(full, path);
            });
        });
    return true;
}();

}  // namespace

}  // namespace engine
