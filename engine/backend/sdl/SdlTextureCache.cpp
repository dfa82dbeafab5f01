/*
 * Keeps an SDL texture and a few noted facts for the engine textures it is given. Prepare finds or
 * adds the entry, takes the picture's dirty rectangle and has Convert read those pixels; Apply
 * folds the result into the entry. In eager mode the same pass also fills the staging buffer and
 * uploads it, while in lazy mode the rectangle collects in `pending` until Copy uploads it. Copy
 * works on an entry that Prepare returned, and shows only the changes Prepare has already taken.
 */
#include "engine/backend/sdl/SdlTextureCache.h"

#include <bit>
#include <cstddef>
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

// RGBA bytes to ARGB words, noting the alpha and whether all pixels match,
// four pixels at a time: a full-screen picture's first upload was a tenth
// of the start-up.
template <bool Write>
SdlTextureCache::Properties ConvertRows(const uint8_t* src, int srcStride, uint32_t* dst, int dstStride,
                                        int w, int h) {
    // Read before any loop, so the block must hold at least one pixel.
    const uint32_t firstWord = Word(src);
    // The scan needs no branch per pixel: ANDing all words leaves the alpha byte at 0xff only if
    // every alpha was 255, and ORing each word's XOR with the first leaves zero only if all words
    // are equal.
    Quad alphaAnd = {0xff000000u, 0xff000000u, 0xff000000u, 0xff000000u};
    Quad differ = {0, 0, 0, 0};
    const Quad firstQuad = {firstWord, firstWord, firstWord, firstWord};
    uint32_t alphaTail = 0xff000000u, differTail = 0;
    for (int y = 0; y < h; ++y) {
        const uint8_t* in = src + static_cast<size_t>(y) * srcStride * 4;
        uint32_t* out = Write ? dst + static_cast<size_t>(y) * dstStride : nullptr;
        int x = 0;
        for (; x + 4 <= w; x += 4) {
            Quad v;
            std::memcpy(&v, in + static_cast<ptrdiff_t>(4 * x), sizeof v);
            // The copied words are 0xAABBGGRR only on a little-endian machine; elsewhere they are
            // put together byte by byte so that the masks below still fit.
            if constexpr (std::endian::native != std::endian::little)
                v = Quad{Word(in + static_cast<ptrdiff_t>(4 * x)),
                         Word(in + static_cast<ptrdiff_t>(4 * x) + 4),
                         Word(in + static_cast<ptrdiff_t>(4 * x) + 8),
                         Word(in + static_cast<ptrdiff_t>(4 * x) + 12)};
            alphaAnd &= v;
            differ |= v ^ firstQuad;
            if constexpr (Write) {
                // Alpha and green stay, red and blue change places: 0x80332211 becomes 0x80002200
                // | 0x33 | 0x110000 = 0x80112233.
                const Quad argb = (v & 0xff00ff00u) | (v >> 16 & 0xffu) | (v & 0xffu) << 16;
                std::memcpy(out + x, &argb, sizeof argb);
            }
        }
        for (; x < w; ++x) {
            const uint32_t v = Word(in + static_cast<ptrdiff_t>(4 * x));
            alphaTail &= v;
            differTail |= v ^ firstWord;
            if constexpr (Write) out[x] = (v & 0xff00ff00u) | (v >> 16 & 0xffu) | (v & 0xffu) << 16;
        }
    }
    // Folds the four lanes into the tail's results, which also covers blocks narrower than four
    // pixels, where the lanes still hold their starting values.
    for (int i = 0; i < 4; ++i) {
        alphaTail &= alphaAnd[i];
        differTail |= differ[i];
    }
    return {alphaTail == 0xff000000u, differTail == 0, SDL_Color{src[0], src[1], src[2], src[3]}};
}

// The scale mode SDL_CreateTexture gives a texture, from the hint it reads.
SDL_ScaleMode DefaultScaleMode() {
    // An unset hint counts as nearest. The result stands in for the real mode until Create asks
    // the texture itself.
    const char* hint = SDL_GetHint(SDL_HINT_RENDER_SCALE_QUALITY);
    if (!hint || *hint == '0' || SDL_strcasecmp(hint, "nearest") == 0) return SDL_ScaleModeNearest;
    if (*hint == '1' || SDL_strcasecmp(hint, "linear") == 0) return SDL_ScaleModeLinear;
    return SDL_ScaleModeBest;
}
}  // namespace

SdlTextureCache::Properties SdlTextureCache::Convert(const uint8_t* src, int srcStride, uint32_t* dst,
                                                     int dstStride, int w, int h) {
    return dst ? ConvertRows<true>(src, srcStride, dst, dstStride, w, h)
               : ConvertRows<false>(src, srcStride, nullptr, 0, w, h);
}

SdlTextureCache::~SdlTextureCache() {
    Clear();
}

// The pointer returned stays good while other entries are added, as unordered_map does not move
// its elements; it ends when Sweep frees that entry or Clear runs.
SdlTextureCache::Entry* SdlTextureCache::Prepare(const std::shared_ptr<Texture>& texture) {
    if (!texture || texture->width() <= 0 || texture->height() <= 0) return nullptr;
    auto it = _entries.find(texture->id());
    if (it == _entries.end()) {
        Entry fresh;
        fresh.source = texture;
        fresh.id = texture->id();
        fresh.scaleMode = DefaultScaleMode();
        it = _entries.emplace(texture->id(), fresh).first;
        // The picture may have been drawn or taken before this cache met it, so the whole of it is
        // marked; Apply then sets the properties afresh instead of narrowing an entry's defaults
        // of false.
        texture->MarkAllDirty();
    }
    Entry& e = it->second;
    const RectInt dirty = texture->TakeDirty();
    if (_lazy) {
        if (!dirty.Empty()) {
            Apply(
                e, *texture, dirty,
                Convert(texture->PixelAt(dirty.x, dirty.y), texture->width(), nullptr, 0, dirty.w, dirty.h));
            // Without a copy there is nothing to remember, because Create marks the whole picture
            // as pending.
            if (e.texture) e.pending = RectInt::Union(e.pending, dirty);
        }
        return &e;
    }
    // Eager: one pass converts, uploads and notes the properties.
    if (!e.texture && !Create(e, *texture)) return nullptr;
    // After a fresh Create `pending` is already the whole picture; otherwise this adds the new
    // changes to any left over from lazy use.
    e.pending = RectInt::Union(e.pending, dirty);
    if (!e.pending.Empty()) {
        Apply(e, *texture, e.pending, Upload(e, *texture, e.pending));
        e.pending = {};
    }
    return &e;
}

SDL_Texture* SdlTextureCache::Copy(Entry& e) {
    // The entry holds only a weak reference, so the engine texture may be gone by now; the lock
    // keeps it alive during the upload.
    auto texture = e.source.lock();
    if (!texture || (!e.texture && !Create(e, *texture))) return nullptr;
    if (!e.pending.Empty()) {
        Upload(e, *texture, e.pending);  // the properties are noted already
        e.pending = {};
    }
    return e.texture;
}

size_t SdlTextureCache::copies() const {
    size_t n = 0;
    for (const auto& [id, e] : _entries) n += e.texture != nullptr;
    return n;
}

bool SdlTextureCache::Create(Entry& e, const Texture& texture) {
    e.texture =
        SDL_CreateTexture(_renderer, kFormat, SDL_TEXTUREACCESS_STATIC, texture.width(), texture.height());
    if (!e.texture) {
        if (!_loggedFailure) Log::Error(std::string("SDL: cannot create a texture: ") + SDL_GetError());
        _loggedFailure = true;
        return false;
    }
    SDL_GetTextureScaleMode(e.texture, &e.scaleMode);
    e.pending = {0, 0, texture.width(), texture.height()};
    return true;
}

// Partial updates err on the cautious side: a picture made opaque again piece by piece stays noted
// as not opaque until it is scanned whole. The colour test matters too: a block that is all blue
// is uniform in itself, but inside a red picture it ends the uniformity.
void SdlTextureCache::Apply(Entry& e, const Texture& texture, RectInt r, const Properties& p) {
    // A part can only take the properties away; the whole sets them afresh.
    if (r == RectInt{0, 0, texture.width(), texture.height()}) {
        e.opaque = p.opaque;
        e.uniform = p.uniform;
        e.color = p.first;
        return;
    }
    e.opaque = e.opaque && p.opaque;
    e.uniform = e.uniform && p.uniform && p.first.r == e.color.r && p.first.g == e.color.g &&
                p.first.b == e.color.b && p.first.a == e.color.a;
}

SdlTextureCache::Properties SdlTextureCache::Upload(Entry& e, const Texture& texture, RectInt r) {
    // The staging buffer only grows, and its old content is not carried over. Rows are packed r.w
    // words apart whatever the picture's width, hence the pitch of r.w * 4 bytes below.
    const size_t pixels = static_cast<size_t>(r.w) * r.h;
    if (_stagingSize < pixels) {
        _staging.reset(new uint32_t[pixels]);
        _stagingSize = pixels;
    }
    const Properties p = Convert(texture.PixelAt(r.x, r.y), texture.width(), _staging.get(), r.w, r.w, r.h);
    SDL_Rect rect{r.x, r.y, r.w, r.h};
    SDL_UpdateTexture(e.texture, &rect, _staging.get(), r.w * 4);
    _uploadedPixels += pixels;
    return p;
}

void SdlTextureCache::Sweep() {
    for (auto it = _entries.begin(); it != _entries.end();) {
        if (it->second.source.expired()) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = _entries.erase(it);
        } else {
            ++it;
        }
    }
}

// Must run while the renderer still exists: SDL_DestroyRenderer frees its textures itself, which
// would leave these pointers dangling.
void SdlTextureCache::Clear() {
    for (auto& [id, e] : _entries)
        if (e.texture) SDL_DestroyTexture(e.texture);
    _entries.clear();
}

}  // namespace engine
