#include "engine/render/Sprite.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <span>
#include <typeindex>

#include "engine/async/WorkerPool.h"
#include "engine/device/Png.h"

namespace engine {

Sprite::Sprite(std::shared_ptr<Texture> texture, std::string name)
    : Sprite(texture, texture ? RectInt{0, 0, texture->width(), texture->height()} : RectInt{},
             std::move(name)) {}

Sprite::Sprite(std::shared_ptr<Texture> texture, RectInt rect, std::string name)
    : _texture(std::move(texture)), _rect(rect), _name(std::move(name)) {}

std::shared_ptr<Sprite> Sprite::FromTexture(std::shared_ptr<Texture> texture, std::string name) {
    return std::make_shared<Sprite>(std::move(texture), std::move(name));
}

namespace {

std::string NameOf(const std::string& path) {
    std::string name = path;
    if (auto slash = name.rfind('/'); slash != std::string::npos) name = name.substr(slash + 1);
    if (auto dot = name.rfind('.'); dot != std::string::npos) name = name.substr(0, dot);
    return name;
}

// Width and height from the IHDR chunk of a PNG, which a file cut short
// usually still has.
bool HeaderSize(const std::string& bytes, int* width, int* height) {
    static const char kSignature[] = "\x89PNG\r\n\x1a\n";
    if (bytes.size() < 24 || bytes.compare(0, 8, kSignature, 8) != 0 || bytes.compare(12, 4, "IHDR") != 0)
        return false;
    auto be32 = [&](size_t at) {
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(bytes[at + i]);
        return v;
    };
    uint32_t w = be32(16), h = be32(20);
    if (w == 0 || h == 0 || w > 2048 || h > 2048) return false;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

}  // namespace

std::shared_ptr<Sprite> AssetLoader<Sprite>::Placeholder(const std::string& path, AssetStore& store) {
    Pixels pixels;
    pixels.width = pixels.height = 64;
    try {
        HeaderSize(store.ReadText(path), &pixels.width, &pixels.height);
    } catch (const LoadError&) {
    }
    pixels.rgba.resize(static_cast<size_t>(pixels.width) * pixels.height * 4);
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x) {
            uint8_t* p = &pixels.rgba[(static_cast<size_t>(y) * pixels.width + x) * 4];
            bool light = ((x / 16) + (y / 16)) % 2 == 0;
            p[0] = light ? 255 : 60;
            p[1] = 0;
            p[2] = light ? 255 : 60;
            p[3] = 255;
        }
    return std::make_shared<Sprite>(std::make_shared<Texture>(std::move(pixels)), NameOf(path));
}

std::shared_ptr<Sprite> AssetLoader<Sprite>::Load(const std::string& path, AssetStore& store) {
    auto full = store.Resolve(path);
    if (!full) throw LoadError("picture '" + path + "' not found");
    return LoadFile(*full, path);
}

std::shared_ptr<Sprite> AssetLoader<Sprite>::LoadFile(const std::filesystem::path& full,
                                                      const std::string& path) {
    std::ifstream in(full, std::ios::binary);
    if (!in) throw LoadError("file '" + full.string() + "' cannot be read");
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    auto pixels =
        Png::Decode(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), &error);
    if (!pixels) throw LoadError("picture '" + path + "' does not decode: " + error);
    auto texture = std::make_shared<Texture>(std::move(*pixels));
    return std::make_shared<Sprite>(std::move(texture), NameOf(path));
}

namespace {

// Pictures named by a scene or template decode on the worker pool while the
// main thread builds the objects (or plays on, for a level loaded ahead).
const bool g_picturesPreload = [] {
    AssetStore::RegisterPreloader(
        ".png", std::type_index(typeid(Sprite)), [](std::filesystem::path full, std::string path) {
            auto promise = std::make_shared<std::promise<std::shared_ptr<void>>>();
            AssetStore::Loaded loaded = promise->get_future().share();
            auto decode = [promise, full = std::move(full), path = std::move(path)] {
                try {
                    promise->set_value(AssetLoader<Sprite>::LoadFile(full, path));
                } catch (...) {
                    promise->set_exception(std::current_exception());
                }
            };
            // A pool without threads would run it only after the wait for it.
            if (WorkerPool::Shared().inlineMode())
                decode();
            else
                WorkerPool::Shared().Run(std::move(decode));
            return loaded;
        });
    return true;
}();

}  // namespace

}  // namespace engine
