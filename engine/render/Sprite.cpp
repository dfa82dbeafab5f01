#include "engine/render/Sprite.h"

#include <span>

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

std::shared_ptr<Sprite> AssetLoader<Sprite>::Load(const std::string& path, AssetStore& store) {
    auto full = store.Resolve(path);
    if (!full) throw LoadError("picture '" + path + "' not found");
    std::string bytes = store.ReadText(path);
    std::string error;
    auto pixels =
        Png::Decode(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), &error);
    if (!pixels) throw LoadError("picture '" + path + "' does not decode: " + error);
    auto texture = std::make_shared<Texture>(std::move(*pixels));
    std::string name = path;
    if (auto slash = name.rfind('/'); slash != std::string::npos) name = name.substr(slash + 1);
    if (auto dot = name.rfind('.'); dot != std::string::npos) name = name.substr(0, dot);
    return std::make_shared<Sprite>(std::move(texture), std::move(name));
}

}  // namespace engine
