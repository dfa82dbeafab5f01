#include "engine/backend/sdl/SdlTextureCache.h"

#include <string>

#include "engine/core/Log.h"

namespace engine {

SdlTextureCache::~SdlTextureCache() {
    Clear();
}

SDL_Texture* SdlTextureCache::Get(const std::shared_ptr<Texture>& texture) {
    if (!texture || texture->width() <= 0 || texture->height() <= 0) return nullptr;
    auto it = _entries.find(texture->id());
    if (it == _entries.end()) {
        SDL_Texture* t = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                           texture->width(), texture->height());
        if (!t) {
            if (!_loggedFailure) Log::Error(std::string("SDL: cannot create a texture: ") + SDL_GetError());
            _loggedFailure = true;
            return nullptr;
        }
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        it = _entries.emplace(texture->id(), Entry{texture, t}).first;
        texture->MarkAllDirty();
    }
    RectInt dirty = texture->TakeDirty();
    if (!dirty.Empty()) {
        SDL_Rect r{dirty.x, dirty.y, dirty.w, dirty.h};
        SDL_UpdateTexture(it->second.texture, &r, texture->PixelAt(dirty.x, dirty.y), texture->width() * 4);
        _uploadedPixels += static_cast<uint64_t>(dirty.w) * dirty.h;
    }
    return it->second.texture;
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
