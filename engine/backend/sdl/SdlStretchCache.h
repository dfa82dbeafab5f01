// Pictures stretched to the size they are drawn at, for the software
// renderer. SDL stretches a blended picture into a fresh surface on every
// copy and then blends that; this keeps the stretched surface, made with the
// same SDL_SoftStretchLinear call, until the picture changes or goes undrawn
// for kKeepFrames frames, so a button or bar drawn at a fixed size is
// stretched once.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <tuple>

#include "engine/render/Texture.h"

namespace engine {

class SdlStretchCache {
  public:
    static constexpr int kKeepFrames = 120;

    SdlStretchCache() = default;
    ~SdlStretchCache();
    SdlStretchCache(const SdlStretchCache&) = delete;
    SdlStretchCache& operator=(const SdlStretchCache&) = delete;

    // `source` of `texture` stretched bilinearly to w x h, ARGB8888; null on an SDL failure.
    SDL_Surface* Get(const Texture& texture, RectInt source, int w, int h);
    // Frees what was not drawn for kKeepFrames frames.
    void EndFrame();
    size_t size() const { return _entries.size(); }

  private:
    using Key = std::tuple<uint64_t, int, int, int, int, int, int>;  // id, source, size
    struct Entry {
        uint64_t version = 0;
        SDL_Surface* surface = nullptr;
        uint64_t lastUsed = 0;
    };
    std::map<Key, Entry> _entries;
    uint64_t _frame = 0;
};

}  // namespace engine
