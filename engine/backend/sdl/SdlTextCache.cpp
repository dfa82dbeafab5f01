/*
 * Renders strings with SDL_ttf into white textures and keeps them by text, size, weight, wrap
 * width and alignment. Get starts the library through ok on the first real string, fetches a font
 * through Font and stores the result. EndFrame drops strings that have gone unused; fonts stay
 * open until the destructor.
 */
#include "engine/backend/sdl/SdlTextCache.h"

#include <filesystem>

#include "engine/core/Log.h"

namespace engine {

SdlTextCache::SdlTextCache(SDL_Renderer* renderer) : _renderer(renderer) {}

bool SdlTextCache::ok() {
    if (_started) return _ok;
    // Opening SDL_ttf waits for the first string: a splash screen of pictures
    // shows without loading the library.
    _started = true;
    // _ownsTtf is set only if TTF was started here, so the destructor does not shut it down for
    // someone else.
    if (!TTF_WasInit()) {
        if (TTF_Init() != 0) {
            Log::Error(std::string("SDL_ttf: cannot start: ") + TTF_GetError());
            return false;
        }
        _ownsTtf = true;
    }
    for (const char* path : {kRegularFont, kBoldFont})
        if (!std::filesystem::exists(path)) {
            Log::Error(std::string("SDL_ttf: font missing: ") + path + " (install fonts-dejavu-core)");
            return false;
        }
    _ok = true;
    return true;
}

// Fonts must be closed before TTF_Quit, and the renderer must still exist while its textures are
// destroyed.
SdlTextCache::~SdlTextCache() {
    for (auto& [k, e] : _strings)
        if (e.rendered.texture) SDL_DestroyTexture(e.rendered.texture);
    for (auto& [k, f] : _fonts)
        if (f) TTF_CloseFont(f);
    if (_ownsTtf) TTF_Quit();
}

// A failed open is stored as null too, so it is logged once per size and weight and not tried for
// each string.
TTF_Font* SdlTextCache::Font(int pixelSize, bool bold) {
    auto key = std::make_pair(pixelSize, bold);
    auto it = _fonts.find(key);
    if (it != _fonts.end()) return it->second;
    TTF_Font* font = TTF_OpenFont(bold ? kBoldFont : kRegularFont, pixelSize);
    if (!font) Log::Error(std::string("SDL_ttf: cannot open font: ") + TTF_GetError());
    _fonts[key] = font;
    return font;
}

SdlTextCache::Rendered SdlTextCache::Get(const std::string& text, int pixelSize, bool bold, int wrapWidth,
                                         LineAlign align) {
    if (text.empty() || pixelSize <= 0 || !ok()) return {};
    // Capped before the key is built, so sizes 600 and 800 share one entry.
    pixelSize = std::min(pixelSize, 512);
    Key key{text, pixelSize, bold, wrapWidth, static_cast<int>(align)};
    auto it = _strings.find(key);
    if (it != _strings.end()) {
        it->second.lastUsed = _frame;
        return it->second.rendered;
    }
    Entry entry;
    entry.lastUsed = _frame;
    if (TTF_Font* font = Font(pixelSize, bold)) {
        // Set before each rendering because strings with different alignments share the font.
        TTF_SetFontWrappedAlign(font, align == LineAlign::Left     ? TTF_WRAPPED_ALIGN_LEFT
                                      : align == LineAlign::Center ? TTF_WRAPPED_ALIGN_CENTER
                                                                   : TTF_WRAPPED_ALIGN_RIGHT);
        const SDL_Color white{255, 255, 255, 255};
        SDL_Surface* s = wrapWidth > 0 ? TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), white, wrapWidth)
                                       : TTF_RenderUTF8_Blended(font, text.c_str(), white);
        if (s) {
            entry.rendered.texture = SDL_CreateTextureFromSurface(_renderer, s);
            entry.rendered.width = s->w;
            entry.rendered.height = s->h;
            if (entry.rendered.texture) SDL_SetTextureBlendMode(entry.rendered.texture, SDL_BLENDMODE_BLEND);
            SDL_FreeSurface(s);
        }
    }
    // Failures are kept as well, with a null texture, and are not rendered again until EndFrame
    // drops them. The map owns the texture; the caller gets only a copy of the pointer.
    _strings.emplace(std::move(key), entry);
    return entry.rendered;
}

void SdlTextCache::EndFrame() {
    ++_frame;
    for (auto it = _strings.begin(); it != _strings.end();) {
        if (_frame - it->second.lastUsed > static_cast<uint64_t>(kKeepFrames)) {
            if (it->second.rendered.texture) SDL_DestroyTexture(it->second.rendered.texture);
            it = _strings.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine
