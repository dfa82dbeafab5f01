// SDL copies of engine textures for one SDL renderer, keyed by the texture's
// never-reused id, with what the renderer needs to know of each picture:
// whether it is opaque (then it is drawn without blending) and whether it is
// one colour (then it is drawn as a filled rectangle, which costs nothing
// next to a stretched copy). A texture is scanned and uploaded whole when
// first seen; afterwards only its dirty rectangle is scanned and uploaded
// again (the erase mask changes a few rows a frame). Entries whose engine
// texture is gone are freed by Sweep().
//
// Copies are kept in ARGB8888, the format SDL's software blitters have fast
// paths for (RGBA byte order falls to the slow generic blitter).
//
// A lazy cache makes a picture's SDL copy only when SDL must draw it (Copy):
// a software renderer that draws most pictures straight from their pixels
// then never holds a second and third copy of them. A full-screen picture's
// copy and staging rows are 4 MB of fresh memory, a good part of start-up.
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
        SDL_Texture* texture = nullptr;  // the SDL copy, once made
        bool opaque = false;             // every pixel's alpha is 255
        bool uniform = false;            // every pixel is `color`
        SDL_Color color{};
        // The scale mode SDL gives the copy (the renderer's default until made).
        SDL_ScaleMode scaleMode = SDL_ScaleModeNearest;
        // Changed since the copy was last brought up to date (lazy caches).
        RectInt pending;
        uint64_t id = 0;
    };

    // The pixel format of the copies.
    static constexpr Uint32 kFormat = SDL_PIXELFORMAT_ARGB8888;

    explicit SdlTextureCache(SDL_Renderer* renderer) : _renderer(renderer) {}
    ~SdlTextureCache();
    SdlTextureCache(const SdlTextureCache&) = delete;
    SdlTextureCache& operator=(const SdlTextureCache&) = delete;

    // Lazy: Prepare keeps the properties up to date and Copy makes the SDL
    // copy. Eager (the default): Prepare keeps the copy up to date as well.
    void SetLazy(bool lazy) { _lazy = lazy; }
    bool lazy() const { return _lazy; }

    // The picture's entry with its properties up to date (and, eager, its
    // copy), or null for an empty texture or an SDL failure (logged once).
    Entry* Prepare(const std::shared_ptr<Texture>& texture);
    // The entry's SDL copy, made or brought up to date now; null on failure.
    SDL_Texture* Copy(Entry& entry);
    SDL_Texture* Get(const std::shared_ptr<Texture>& texture) {
        Entry* e = Prepare(texture);
        return e ? Copy(*e) : nullptr;
    }
    // Frees the entries of textures that no longer exist.
    void Sweep();
    void Clear();

    size_t size() const { return _entries.size(); }
    // SDL copies held (a lazy cache holds fewer than its entries).
    size_t copies() const;
    // Pixels uploaded since the last ResetStats (full and partial uploads).
    uint64_t uploadedPixels() const { return _uploadedPixels; }
    void ResetStats() { _uploadedPixels = 0; }

    // What a block of pixels is, as an upload notes it.
    struct Properties {
        bool opaque = false;
        bool uniform = false;
        SDL_Color first{};
    };

  private:
    // Converts a w x h block of RGBA bytes (rows `srcStride` pixels apart)
    // to ARGB words (rows `dstStride` words apart); with a null `dst` it
    // only reads. Returns the block's properties.
    static Properties Convert(const uint8_t* src, int srcStride, uint32_t* dst, int dstStride, int w, int h);

    bool Create(Entry& entry, const Texture& texture);
    // Notes the properties of `r`, freshly when it is the whole picture.
    static void Apply(Entry& entry, const Texture& texture, RectInt r, const Properties& p);
    // Converts `r` into the staging rows and uploads it; its properties.
    Properties Upload(Entry& entry, const Texture& texture, RectInt r);

    SDL_Renderer* _renderer;
    bool _lazy = false;
    std::unordered_map<uint64_t, Entry> _entries;
    // Written whole before each use, so never cleared: a full-screen
    // picture's first upload does not zero 2 MB first.
    std::unique_ptr<uint32_t[]> _staging;
    size_t _stagingSize = 0;
    uint64_t _uploadedPixels = 0;
    bool _loggedFailure = false;
};

}  // namespace engine
