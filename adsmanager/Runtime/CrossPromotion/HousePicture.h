// One house-ad picture made ready off the main thread: read from the cache
// or taken from a download, its header checked against what a banner or an
// interstitial can use before anything is decoded, decoded, and (for a
// download) stored in the cache as the PNG that came, through a temporary
// that is synced and renamed into place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/device/Png.h"

namespace housead {

// A picture on a phone screen is at most 540 x 960 points; three pixels a
// point (the densest screens) gives 1620 x 2880. Anything larger is no house
// ad but a way to make the game allocate: a 4 KB PNG can claim 8192 x 4096.
constexpr int kMaxSide = 4096;
constexpr int64_t kMaxPixels = int64_t{1620} * 2880;

struct Limits {
    size_t maxFileBytes = 0;
    // Pixels the cache may still take (all pictures decoded so far count).
    int64_t pixelsLeft = 0;
    // Bytes the cache folder may still take on the disk.
    uint64_t cacheBytesLeft = 0;
};

struct Prepared {
    std::optional<engine::Pixels> pixels;
    // Why there are no pixels (or why a downloaded picture was not cached).
    std::string error;
    // The picture can never be used (too large for a screen or for what the
    // cache has left): asking for it again cannot help.
    bool refused = false;
    bool cached = false;
};

// Reads and decodes a cached picture file.
Prepared FromFile(const std::filesystem::path& path, const Limits& limits);
// Checks and decodes downloaded bytes; stores them at cachePath when they
// decode and fit the cache.
Prepared FromDownload(const std::vector<uint8_t>& bytes, const std::filesystem::path& cachePath,
                      const Limits& limits);
// Bytes the files directly in folder take.
uint64_t FolderBytes(const std::filesystem::path& folder);

// Runs job on the shared worker pool and hands its result to done on the
// main thread (dropped if the world that asked is gone).
void OffMainThread(std::function<Prepared()> job, std::function<void(Prepared)> done);

}  // namespace housead
