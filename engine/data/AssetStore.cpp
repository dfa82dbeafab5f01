#include "engine/data/AssetStore.h"

#include <fstream>
#include <sstream>

namespace engine {

namespace {
bool Inside(const std::filesystem::path& file, const std::filesystem::path& folder) {
    auto f = file.begin();
    for (auto d = folder.begin(); d != folder.end(); ++d, ++f)
        if (f == file.end() || *f != *d) return false;
    return f != file.end();
}
}  // namespace

AssetStore::AssetStore() = default;

void AssetStore::SetRoots(std::vector<std::filesystem::path> roots) {
    _roots = std::move(roots);
    _cache.clear();
}

std::optional<std::filesystem::path> AssetStore::Resolve(const std::string& relPath) const {
    std::filesystem::path p(relPath);
    if (relPath.empty() || p.is_absolute())
        throw LoadError("asset path '" + relPath + "' must be content-relative");
    for (auto& part : p)
        if (part == "..") throw LoadError("asset path '" + relPath + "' leaves the content folder");
    for (auto& root : _roots) {
        std::filesystem::path full = root / p;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(full, ec)) continue;
        // The text has no "..", but a link inside the folder may still lead
        // out of it: the file's real place must lie inside the root's.
        std::filesystem::path real = std::filesystem::canonical(full, ec);
        std::filesystem::path realRoot = ec ? std::filesystem::path() : std::filesystem::canonical(root, ec);
        if (ec || !Inside(real, realRoot))
            throw LoadError("asset path '" + relPath + "' leads out of the content folder through a link");
        return full;
    }
    return std::nullopt;
}

std::string AssetStore::ReadText(const std::string& relPath) const {
    auto full = Resolve(relPath);
    if (!full) throw LoadError("file '" + relPath + "' not found in the content folders");
    std::ifstream in(*full, std::ios::binary);
    if (!in) throw LoadError("file '" + full->string() + "' cannot be read");
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace engine
