// A picture asset: a shared texture and the part of it that is the picture.
// One world unit is one picture pixel, so a sprite's size in units is its
// pixel size. Loaded from "pictures/x.png" through the asset store; a file
// that is missing or does not decode is a LoadError naming it (a field that
// names a file that does not decode gets the placeholder instead).
//
// With decoding on first use switched on (runs that draw no frames), a
// picture from a file is checked at load (Png::Check: header, every chunk and
// its CRC) and its pixels are decoded only when texture() is first called,
// on the main thread. Size and name are known from the start, so nothing in
// the world can tell; a file whose pixel data still fails then logs an error
// and shows the placeholder.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/data/AssetStore.h"
#include "engine/render/Texture.h"

namespace engine {

class Sprite {
  public:
    Sprite() = default;
    // The whole texture as one sprite.
    Sprite(const std::shared_ptr<Texture>& texture, std::string name);
    Sprite(std::shared_ptr<Texture> texture, RectInt rect, std::string name);

    static std::shared_ptr<Sprite> FromTexture(const std::shared_ptr<Texture>& texture,
                                               std::string name = {});

    // Decodes a deferred picture first (main thread only).
    const std::shared_ptr<Texture>& texture() const {
        if (_make) Decode();
        return _texture;
    }
    // False while a deferred picture waits for its first texture().
    bool decoded() const { return !_make; }

    // Pictures loaded from files from now on decode on first use (see above).
    static void SetDecodeOnFirstUse(bool onFirstUse);
    static bool decodeOnFirstUse();
    // A checked PNG of the given size, decoded on the first texture().
    static std::shared_ptr<Sprite> Deferred(std::vector<uint8_t> png, int width, int height,
                                            std::string name);
    // A picture of the given size that `make` draws on the first texture()
    // (the web page rasterises its vector pictures so: only those drawn, when
    // first drawn). A texture of another size, or none, logs an error and
    // shows the placeholder.
    using Maker = std::function<std::shared_ptr<Texture>(std::string* error)>;
    static std::shared_ptr<Sprite> Deferred(Maker make, int width, int height, std::string name);
    // Source rectangle in texture pixels.
    RectInt rect() const { return _rect; }
    int width() const { return _rect.w; }
    int height() const { return _rect.h; }
    Vec2 size() const { return {static_cast<float>(_rect.w), static_cast<float>(_rect.h)}; }
    const std::string& name() const { return _name; }

  private:
    void Decode() const;

    mutable std::shared_ptr<Texture> _texture;
    mutable Maker _make;  // a deferred picture's maker, until it has run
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
