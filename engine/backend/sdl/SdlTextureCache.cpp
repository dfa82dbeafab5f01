#include "engine/backend/sdl/SdlTextureCache.h"

#include <bit>
#include <cstring>
#include <string>

#include "engine/core/Log.h"

namespace engine {

namespace {
// Four pixels as words; the compiler keeps them in one vector register.
using Quad = uint32_t __attribute__((vector_size(16)));

// The bytes R, G, B, A of a pixel as the word 0xAABBGGRR.
uint32_t Word(const uint8_t* p) {
    return uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}
}  // namespace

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
    // RGBA bytes to ARGB words, noting the alpha and whether all pixels match,
    // four pixels at a time: a full-screen picture's first upload was a tenth
    // of the start-up.
    const size_t pixels = static_cast<size_t>(r.w) * r.h;
    if (_stagingSize < pixels) {
        _staging.reset(new uint32_t[pixels]);
        _stagingSize = pixels;
    }
    const uint8_t* first = texture.PixelAt(r.x, r.y);
    const uint32_t firstWord = Word(first);
    Quad alphaAnd = {0xff000000u, 0xff000000u, 0xff000000u, 0xff000000u};
    Quad differ = {0, 0, 0, 0};
    const Quad firstQuad = {firstWord, firstWord, firstWord, firstWord};
    uint32_t alphaTail = 0xff000000u, differTail = 0;
    uint32_t* out = _staging.get();
    for (int y = 0; y < r.h; ++y) {
        const uint8_t* in = texture.PixelAt(r.x, r.y + y);
        int x = 0;
        for (; x + 4 <= r.w; x += 4) {
            Quad v;
            std::memcpy(&v, in + 4 * x, sizeof v);
            if constexpr (std::endian::native != std::endian::little)
                v = Quad{Word(in + 4 * x), Word(in + 4 * x + 4), Word(in + 4 * x + 8), Word(in + 4 * x + 12)};
            alphaAnd &= v;
            differ |= v ^ firstQuad;
            const Quad argb = (v & 0xff00ff00u) | (v >> 16 & 0xffu) | (v & 0xffu) << 16;
            std::memcpy(out + x, &argb, sizeof argb);
        }
        for (; x < r.w; ++x) {
            const uint32_t v = Word(in + 4 * x);
            alphaTail &= v;
            differTail |= v ^ firstWord;
            out[x] = (v & 0xff00ff00u) | (v >> 16 & 0xffu) | (v & 0xffu) << 16;
        }
        out += r.w;
    }
    for (int i = 0; i < 4; ++i) {
        alphaTail &= alphaAnd[i];
        differTail |= differ[i];
    }
    const bool same = differTail == 0;
    SDL_Rect rect{r.x, r.y, r.w, r.h};
    SDL_UpdateTexture(entry.texture, &rect, _staging.get(), r.w * 4);
    _uploadedPixels += static_cast<uint64_t>(r.w) * r.h;

    // A part upload can only take the properties away; a whole one sets them afresh.
    const bool opaque = alphaTail == 0xff000000u;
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
