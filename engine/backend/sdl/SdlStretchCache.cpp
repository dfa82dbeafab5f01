/*
 * Keeps linearly stretched copies of picture parts, keyed by picture id, source rectangle and
 * target size. Get returns a kept surface while the picture's version matches and otherwise
 * stretches again; EndFrame frees those long unused. The cache owns the surfaces it returns.
 */
#include "engine/backend/sdl/SdlStretchCache.h"

#include <cstddef>

#include "engine/backend/sdl/SoftwareBlend.h"

namespace engine {

SdlStretchCache::~SdlStretchCache() {
    for (auto& [key, e] : _entries) SDL_FreeSurface(e.surface);
}

SDL_Surface* SdlStretchCache::Get(const Texture& texture, RectInt source, int w, int h) {
    const Key key{texture.id(), source.x, source.y, source.w, source.h, w, h};
    Entry& e = _entries[key];
    e.lastUsed = _frame;
    if (e.surface && e.version == texture.version()) return e.surface;
    // The size is part of the key, so a changed picture can be stretched into the surface already
    // there.
    if (!e.surface) e.surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    // The whole picture in the copies' format, as SDL's texture holds it.
    SDL_Surface* whole =
        SDL_CreateRGBSurfaceWithFormat(0, texture.width(), texture.height(), 32, SDL_PIXELFORMAT_ARGB8888);
    // A failed entry is removed, so the next Get tries again. SDL_FreeSurface accepts null, and
    // `e` must not be used after the erase.
    if (!e.surface || !whole) {
        SDL_FreeSurface(whole);
        SDL_FreeSurface(e.surface);
        _entries.erase(key);
        return nullptr;
    }
    for (int y = 0; y < texture.height(); ++y) {
        const uint8_t* in = texture.PixelAt(0, y);
        auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(whole->pixels) +
                                                static_cast<ptrdiff_t>(y) * whole->pitch);
        for (int x = 0; x < texture.width(); ++x, in += 4) out[x] = RgbaToArgb(in);
    }
    SDL_Rect from{source.x, source.y, source.w, source.h};
    const bool ok = SDL_SoftStretchLinear(whole, &from, e.surface, nullptr) == 0;
    SDL_FreeSurface(whole);
    if (!ok) {
        SDL_FreeSurface(e.surface);
        _entries.erase(key);
        return nullptr;
    }
    e.version = texture.version();
    return e.surface;
}

void SdlStretchCache::EndFrame() {
    ++_frame;
    for (auto it = _entries.begin(); it != _entries.end();) {
        // An entry last used in frame 10 survives frame 130 and goes at 131.
        if (_frame - it->second.lastUsed > static_cast<uint64_t>(kKeepFrames)) {
            SDL_FreeSurface(it->second.surface);
            it = _entries.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine
