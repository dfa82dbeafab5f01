// Text for one SDL renderer through SDL2_ttf with DejaVu Sans (regular and
// bold). A string is rendered once in white at a size, wrap width and line
// alignment and kept as a texture; drawing tints it. Strings not drawn for a
// while are dropped, so changing counters do not pile up textures.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <string>
#include <tuple>

namespace engine {

class SdlTextCache {
  public:
    static constexpr const char* kRegularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr const char* kBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    // Frames a string may go undrawn before its texture is freed.
    static constexpr int kKeepFrames = 120;

    struct Rendered {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
    };
    enum class LineAlign { Left, Center, Right };

    explicit SdlTextCache(SDL_Renderer* renderer);
    ~SdlTextCache();
    SdlTextCache(const SdlTextCache&) = delete;
    SdlTextCache& operator=(const SdlTextCache&) = delete;

    // False when SDL_ttf or the fonts are missing (logged once); text is then
    // not drawn. The first call (or the first string) starts SDL_ttf.
    bool ok();
    // The texture of a string (null texture when it cannot be drawn). wrapWidth <= 0: one line.
    Rendered Get(const std::string& text, int pixelSize, bool bold, int wrapWidth, LineAlign align);
    // Ends a frame: frees strings not drawn for kKeepFrames frames.
    void EndFrame();
    size_t size() const { return _strings.size(); }

  private:
    TTF_Font* Font(int pixelSize, bool bold);
    using Key = std::tuple<std::string, int, bool, int, int>;
    struct Entry {
        Rendered rendered;
        uint64_t lastUsed = 0;
    };
    SDL_Renderer* _renderer;
    bool _started = false;
    bool _ok = false;
    bool _ownsTtf = false;
    std::map<std::pair<int, bool>, TTF_Font*> _fonts;
    std::map<Key, Entry> _strings;
    uint64_t _frame = 0;
};

}  // namespace engine
