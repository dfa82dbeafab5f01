#include "adsmanager/Runtime/CrossPromotion/HousePicture.h"

#include <fstream>
#include <memory>
#include <system_error>

#include "engine/async/WorkerPool.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/device/SafeFile.h"

namespace housead {

namespace fs = std::filesystem;

namespace {

// The header's size against the caps, before a pixel is decoded.
Prepared Decode(const std::vector<uint8_t>& bytes, const std::string& what, const Limits& limits) {
    Prepared out;
    int width = 0, height = 0;
    std::string error;
    if (!engine::Png::Check(bytes, &width, &height, &error)) {
        out.error = what + ": " + error;
        return out;
    }
    const int64_t pixels = static_cast<int64_t>(width) * height;
    if (width > kMaxSide || height > kMaxSide || pixels > kMaxPixels) {
        out.error = what + " is " + std::to_string(width) + " x " + std::to_string(height) +
                    ", more than a banner or interstitial can show";
        out.refused = true;
        return out;
    }
    if (pixels > limits.pixelsLeft) {
        out.error = what + " (" + std::to_string(width) + " x " + std::to_string(height) +
                    ") does not fit the house-ad pictures' total of pixels";
        out.refused = true;
        return out;
    }
    out.pixels = engine::Png::Decode(bytes, &error);
    if (!out.pixels) out.error = what + ": " + error;
    return out;
}

}  // namespace

Prepared FromFile(const fs::path& path, const Limits& limits) {
    Prepared out;
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec) {
        out.error = "cannot read " + path.string() + ": " + ec.message();
        return out;
    }
    if (size > limits.maxFileBytes) {
        out.error = path.string() + " is larger than " + std::to_string(limits.maxFileBytes) + " bytes";
        return out;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!in || static_cast<size_t>(in.gcount()) != bytes.size()) {
        out.error = "cannot read " + path.string();
        return out;
    }
    return Decode(bytes, path.string(), limits);
}

Prepared FromDownload(const std::vector<uint8_t>& bytes, const fs::path& cachePath, const Limits& limits) {
    Prepared out = Decode(bytes, "the picture for " + cachePath.filename().string(), limits);
    if (!out.pixels) return out;
    if (bytes.size() > limits.cacheBytesLeft) {
        out.error = "not cached: the house-ad cache would pass its size limit";
        return out;
    }
    std::error_code ec;
    fs::create_directories(cachePath.parent_path(), ec);
    if (ec) {
        out.error = "cannot create " + cachePath.parent_path().string() + ": " + ec.message();
        return out;
    }
    std::string error;
    if (!engine::SafeFile::Replace(cachePath, std::span<const uint8_t>(bytes), &error)) {
        out.error = error;
        return out;
    }
    out.cached = true;
    return out;
}

uint64_t FolderBytes(const fs::path& folder) {
    uint64_t total = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code sizeError;
        if (it->is_regular_file(sizeError)) {
            const auto size = it->file_size(sizeError);
            if (!sizeError) total += size;
        }
    }
    return total;
}

void OffMainThread(std::function<Prepared()> job, std::function<void(Prepared)> done) {
    std::shared_ptr<engine::MainThreadQueue> queue = engine::MainThreadQueue::Current();
    engine::WorkerPool::Shared().Run([job = std::move(job), done = std::move(done), queue]() mutable {
        auto result = std::make_shared<Prepared>(job());
        if (queue) queue->Post([done = std::move(done), result] { done(std::move(*result)); });
    });
}

}  // namespace housead
