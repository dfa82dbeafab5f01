/*
 * Scans pictures for their widest fully opaque stretch in each row and decides when that scan is
 * worth its cost. Get stamps entries with the frame counter that EndFrame advances, so both the
 * wait before a scan and the removal of old entries depend on EndFrame running once a frame.
 */
#include "engine/backend/sdl/SdlOpaqueRows.h"

namespace engine {

std::vector<SdlOpaqueRows::Run> SdlOpaqueRows::Measure(const Texture& texture) {
    std::vector<Run> rows(static_cast<size_t>(texture.height()));
    for (int y = 0; y < texture.height(); ++y) {
        const uint8_t* alpha = texture.PixelAt(0, y) + 3;
        Run best;
        int begin = -1;
        // The extra step at x == width closes a run that reaches the right edge: alphas 0, 255,
        // 255 give [1, 3).
        for (int x = 0; x <= texture.width(); ++x) {
            if (x < texture.width() && alpha[static_cast<size_t>(x) * 4] == 255) {
                if (begin < 0) begin = x;
                continue;
            }
            // Strictly longer, so the leftmost of equal runs stays.
            if (begin >= 0 && x - begin > best.end - best.begin) best = {begin, x};
            begin = -1;
        }
        rows[static_cast<size_t>(y)] = best;
    }
    return rows;
}

const std::vector<SdlOpaqueRows::Run>* SdlOpaqueRows::Get(const Texture& texture) {
    auto [it, added] = _entries.try_emplace(texture.id());
    Entry& e = it->second;
    e.lastUsed = _frame;
    if (added || e.version != texture.version()) {
        // New or changed: look a frame later, if it has not changed again by then.
        e.version = texture.version();
        e.since = _frame;
        e.known = false;
        e.rows.clear();
        return nullptr;
    }
    if (e.known) return &e.rows;
    if (_frame == e.since) return nullptr;
    e.rows = Measure(texture);
    e.known = true;
    return &e.rows;
}

void SdlOpaqueRows::EndFrame() {
    ++_frame;
    for (auto it = _entries.begin(); it != _entries.end();) {
        if (_frame - it->second.lastUsed > static_cast<uint64_t>(kKeepFrames))
            it = _entries.erase(it);
        else
            ++it;
    }
}

}  // namespace engine
