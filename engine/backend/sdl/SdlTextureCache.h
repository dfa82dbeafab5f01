// GPU copies of engine textures for one SDL renderer, keyed by the texture's
// never-reused id. A texture is uploaded whole when first seen; afterwards
// only its dirty rectangle is re-uploaded (the erase mask changes a few rows
// a frame). Entries whose engine texture is gone are freed by Sweep().
//
// Copies are kept in ARGB8888, the format SDL's software blitters have fast
// paths for (RGBA byte order falls to the slow generic blitter). Each upload
// also notes whether the picture is opaque (then it is drawn without
// blending) and whether it is one colour (then it is drawn as a filled
// rectangle, which costs nothing next to a stretched copy).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/Texture.h"

namespace engine {

class SdlTextureCache {
  public:
    struct Entry {
        std::weak_ptr<Texture> source;
        SDL_Texture* texture = nullptr;
        bool opaque = false;   // every pixel's alpha is 255
        bool uniform = false;  // every pixel is `color`
        SDL_Color color{};
    };

    // The pixel format of the copies.
    static constexpr Uint32 kFormat = SDL_PIXELFORMAT_ARGB8888;

    explicit SdlTextureCache(SDL_Renderer* renderer) : _renderer(renderer) {}
    ~SdlTextureCache();
    SdlTextureCache(const SdlTextureCache&) = delete;
    SdlTextureCache& operator=(const SdlTextureCache&) = delete;

    // The up-to-date copy, or null for an empty texture or an SDL failure (logged once).
    const Entry* Prepare(const std::shared_ptr<Texture>& texture);
    SDL_Texture* Get(const std::shared_ptr<Texture>& texture) {
        const Entry* e = Prepare(texture);
        return e ? e->texture : nullptr;
    }
    // Frees the entries of textures that no longer exist.
    void Sweep();
    void Clear();

    size_t size() const { return _entries.size(); }
    // Pixels uploaded since the last ResetStats (full and partial uploads).
    uint64_t uploadedPixels() const { return _uploadedPixels; }
    void ResetStats() { _uploadedPixels = 0; }

  private:
    void Upload(Entry& entry, const Texture& texture, RectInt rect, bool whole);

    SDL_Renderer* _renderer;
    std::unordered_map<uint64_t, Entry> _entries;
    // Written whole before each use, so never cleared: a full-screen
    // picture's first upload does not zero 2 MB first.
    std::unique_ptr<uint32_t[]> _staging;
    size_t _stagingSize = 0;
    uint64_t _uploadedPixels = 0;
    bool _loggedFailure = false;
};

}  // namespace engine
