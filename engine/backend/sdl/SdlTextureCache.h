// GPU copies of engine textures for one SDL renderer, keyed by the texture's
// never-reused id. A texture is uploaded whole when first seen; afterwards
// only its dirty rectangle is re-uploaded (the erase mask changes a few rows
// a frame). Entries whose engine texture is gone are freed by Sweep().
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/render/Texture.h"

namespace engine {

class SdlTextureCache {
  public:
    explicit SdlTextureCache(SDL_Renderer* renderer) : _renderer(renderer) {}
    ~SdlTextureCache();
    SdlTextureCache(const SdlTextureCache&) = delete;
    SdlTextureCache& operator=(const SdlTextureCache&) = delete;

    // The up-to-date SDL texture, or null for an empty texture or an SDL failure (logged once).
    SDL_Texture* Get(const std::shared_ptr<Texture>& texture);
    // Frees the entries of textures that no longer exist.
    void Sweep();
    void Clear();

    size_t size() const { return _entries.size(); }
    // Pixels uploaded since the last ResetStats (full and partial uploads).
    uint64_t uploadedPixels() const { return _uploadedPixels; }
    void ResetStats() { _uploadedPixels = 0; }

  private:
    struct Entry {
        std::weak_ptr<Texture> source;
        SDL_Texture* texture = nullptr;
    };
    SDL_Renderer* _renderer;
    std::unordered_map<uint64_t, Entry> _entries;
    uint64_t _uploadedPixels = 0;
    bool _loggedFailure = false;
};

}  // namespace engine
