// For the software renderer: in each row of a picture, its longest run of
// fully opaque pixels. Drawn at its own size, such a run replaces whatever
// lies under it, so the renderer need not draw that part of the pictures
// below. A picture is looked at once it has held still for a frame, so one
// that changes every frame (an erase layer under a stroke) costs nothing;
// kept until the picture changes or goes unasked for kKeepFrames frames.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/render/Texture.h"

namespace engine {

class SdlOpaqueRows {
  public:
    static constexpr int kKeepFrames = 120;

    struct Run {
        int begin = 0, end = 0;  // [begin, end) in picture pixels; empty when begin == end
    };

    // One run per row of the picture as it is now, or null while it is new or changing.
    const std::vector<Run>* Get(const Texture& texture);
    void EndFrame();
    size_t size() const { return _entries.size(); }

    // The longest opaque run of each row.
    static std::vector<Run> Measure(const Texture& texture);

  private:
    struct Entry {
        uint64_t version = 0;
        uint64_t since = 0;  // the frame this version was first seen in
        uint64_t lastUsed = 0;
        bool known = false;
        std::vector<Run> rows;
    };
    std::unordered_map<uint64_t, Entry> _entries;
    uint64_t _frame = 0;
};

}  // namespace engine
