/*
 * Draws a line of text into RGBA pixels held in ordinary memory. The constructor takes an SDL_ttf
 * reference and makes the font map; Render opens a font the first time a size is asked for and
 * keeps it for later calls. If SDL_ttf does not start, `_fonts` stays null and Render returns
 * nothing.
 */
#include "engine/backend/sdl/SdlTextRaster.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <map>

#include "engine/backend/sdl/SdlTextCache.h"
#include "engine/core/Log.h"

namespace engine {

struct SdlTextRaster::Fonts {
    std::map<int, TTF_Font*> bySize;
};

SdlTextRaster::SdlTextRaster() {
    // TTF_Init counts its callers, so this works beside a running display.
    if (TTF_Init() != 0) {
        Log::Error(std::string("SDL_ttf: cannot start: ") + TTF_GetError());
        return;
    }
    _ttfStarted = true;
    _fonts = new Fonts;
}

SdlTextRaster::~SdlTextRaster() {
    if (_fonts)
        for (auto& [size, font] : _fonts->bySize)
            if (font) TTF_CloseFont(font);
    delete _fonts;
    // Comes after the fonts are closed: giving back the last reference shuts SDL_ttf down, and
    // TTF_CloseFont must not run after that.
    if (_ttfStarted) TTF_Quit();
}

std::optional<Pixels> SdlTextRaster::Render(const std::string& text, int pixelSize) {
    if (!_fonts || text.empty() || pixelSize <= 0) return std::nullopt;
    // A size that failed to open stays in the map as null, so the next call tries it again.
    TTF_Font*& font = _fonts->bySize[pixelSize];
    if (!font) font = TTF_OpenFont(SdlTextCache::kRegularFont, pixelSize);
    if (!font) return std::nullopt;
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!rendered) return std::nullopt;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (!rgba) return std::nullopt;
    Pixels out;
    out.width = rgba->w;
    out.height = rgba->h;
    out.rgba.resize(static_cast<size_t>(out.width) * out.height * 4);
    SDL_LockSurface(rgba);
    // Row by row, because the surface's pitch may be larger than width * 4 while `out` is tightly
    // packed.
    for (int y = 0; y < out.height; ++y)
        SDL_memcpy(&out.rgba[static_cast<size_t>(y) * out.width * 4],
                   static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                   static_cast<size_t>(out.width) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return out;
}

}  // namespace engine
