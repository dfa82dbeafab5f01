// A picture asset: a shared texture and the part of it that is the picture.
// One world unit is one picture pixel, so a sprite's size in units is its
// pixel size. Loaded from "pictures/x.png" through the asset store; a file
// that is missing or does not decode is a LoadError naming it (a field that
// names a file that does not decode gets the placeholder instead).
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/data/AssetStore.h"
#include "engine/render/Texture.h"

namespace engine {

class Sprite {
  public:
    Sprite() = default;
    // The whole texture as one sprite.
    Sprite(std::shared_ptr<Texture> texture, std::string name);
    Sprite(std::shared_ptr<Texture> texture, RectInt rect, std::string name);

    static std::shared_ptr<Sprite> FromTexture(std::shared_ptr<Texture> texture, std::string name = {});

    const std::shared_ptr<Texture>& texture() const { return _texture; }
    // Source rectangle in texture pixels.
    RectInt rect() const { return _rect; }
    int width() const { return _rect.w; }
    int height() const { return _rect.h; }
    Vec2 size() const { return {static_cast<float>(_rect.w), static_cast<float>(_rect.h)}; }
    const std::string& name() const { return _name; }

  private:
    std::shared_ptr<Texture> _texture;
    RectInt _rect;
    std::string _name;
};

template <>
struct AssetLoader<Sprite> {
    // A picture is decoded again if it is needed after its last user went.
    static constexpr bool kReleaseWhenUnused = true;
    static std::shared_ptr<Sprite> Load(const std::string& path, AssetStore& store);
    // Reads and decodes an existing file; safe on any thread.
    static std::shared_ptr<Sprite> LoadFile(const std::filesystem::path& full, const std::string& path);
    // A magenta checkerboard for a file that does not decode, as large as
    // its PNG header says (64 x 64 when even that is unreadable).
    static std::shared_ptr<Sprite> Placeholder(const std::string& path, AssetStore& store);
};

}  // namespace engine
