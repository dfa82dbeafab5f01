#include "engine/backend/sdl/SdlTextureCache.h"

#include <string>

#include "engine/backend/sdl/SoftwareBlend.h"

#include "engine/core/Log.h"

namespace engine {

SdlTextureCache::~SdlTextureCache() {
    Clear();
}

const SdlTextureCache::Entry* SdlTextureCache::Prepare(const std::shared_ptr<Texture>& texture) {
    if (!texture || texture->width() <= 0 || texture->height() <= 0) return nullptr;
    auto it = _entries.find(texture->id());
    if (it == _entries.end()) {
        SDL_Texture* t = SDL_CreateTexture(_renderer, kFormat, SDL_TEXTUREACCESS_STATIC, texture->width(),
                                           texture->height());
        if (!t) {
            if (!_loggedFailure) Log::Error(std::string("SDL: cannot create a texture: ") + SDL_GetError());
            _loggedFailure = true;
            return nullptr;
        }
        it = _entries.emplace(texture->id(), Entry{texture, t}).first;
        texture->MarkAllDirty();
    }
    RectInt dirty = texture->TakeDirty();
    if (!dirty.Empty()) {
        const bool whole = dirty == RectInt{0, 0, texture->width(), texture->height()};
        Upload(it->second, *texture, dirty, whole);
    }
    return &it->second;
}

void SdlTextureCache::Upload(Entry& entry, const Texture& texture, RectInt r, bool whole) {
    // RGBA bytes to ARGB words, noting the alpha and whether all pixels match.
    _staging.resize(static_cast<size_t>(r.w) * r.h);
    const uint8_t* first = texture.PixelAt(r.x, r.y);
    const uint32_t firstWord = RgbaToArgb(first);
    uint32_t alphaAnd = 0xff;
    bool same = true;
    uint32_t* out = _staging.data();
    for (int y = 0; y < r.h; ++y) {
        const uint8_t* in = texture.PixelAt(r.x, r.y + y);
        for (int x = 0; x < r.w; ++x, in += 4) {
            const uint32_t w = RgbaToArgb(in);
            alphaAnd &= in[3];
            same &= w == firstWord;
            *out++ = w;
        }
    }
    SDL_Rect rect{r.x, r.y, r.w, r.h};
    SDL_UpdateTexture(entry.texture, &rect, _staging.data(), r.w * 4);
    _uploadedPixels += static_cast<uint64_t>(r.w) * r.h;

    // A part upload can only take the properties away; a whole one sets them afresh.
    const bool opaque = alphaAnd == 0xff;
    const SDL_Color color{first[0], first[1], first[2], first[3]};
    if (whole) {
        entry.opaque = opaque;
        entry.uniform = same;
        entry.color = color;
    } else {
        entry.opaque = entry.opaque && opaque;
        entry.uniform = entry.uniform && same && color.r == entry.color.r && color.g == entry.color.g &&
                        color.b == entry.color.b && color.a == entry.color.a;
    }
}

void SdlTextureCache::Sweep() {
    for (auto it = _entries.begin(); it != _entries.end();) {
        if (it->second.source.expired()) {
            SDL_DestroyTexture(it->second.texture);
            it = _entries.erase(it);
        } else {
            ++it;
        }
    }
}

void SdlTextureCache::Clear() {
    for (auto& [id, e] : _entries) SDL_DestroyTexture(e.texture);
    _entries.clear();
}

}  // namespace engine
