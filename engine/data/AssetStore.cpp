/*
 * Finds content files under a list of root folders and hands out one shared object for each pair
 * of type and path. A load tries what is still held, then a preload started for the same key, then
 * the type's source, and last the file itself. Preloading walks a JSON description, picks a
 * preloader by file extension and parks its future until a load takes it. Held assets and futures
 * belong to one store, while the tables of preloaders and sources are shared by every store in the
 * process.
 */
#include "engine/data/AssetStore.h"

#include <fstream>
#include <nlohmann/json.hpp>

namespace engine {

void AssetStore::Forget(const std::string& relPath) {
    // Generic because the three maps hold different values under the same key. Only the path half
    // is compared, so assets of different types made from one file go together.
    auto drop = [&](auto& map) {
        for (auto it = map.begin(); it != map.end();)
            it = it->first.second == relPath ? map.erase(it) : std::next(it);
    };
    drop(_cache);
    drop(_used);
    drop(_preloads);
}

namespace {
// Compares whole path parts, not text: "/content2/a.png" is not inside "/content", though the text
// begins the same. The folder itself does not count as inside.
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
    // Keys are relative paths, which may name other files under the new roots.
    Clear();
}

namespace {
struct Registered {
    std::type_index type;
    AssetStore::Preloader preloader;
};
// The table is built on first use, so a registration made during static initialisation finds it
// ready.
std::map<std::string, Registered>& Preloaders() {
    static std::map<std::string, Registered> table;
    return table;
}
}  // namespace

void AssetStore::RegisterPreloader(const std::string& extension, std::type_index type, Preloader preloader) {
    Preloaders().insert_or_assign(extension, Registered{type, std::move(preloader)});
}

namespace {
std::map<std::type_index, AssetStore::Source>& Sources() {
    static std::map<std::type_index, AssetStore::Source> table;
    return table;
}
}  // namespace

void AssetStore::RegisterSource(std::type_index type, Source source) {
    if (source)
        Sources().insert_or_assign(type, std::move(source));
    else
        Sources().erase(type);
}

std::shared_ptr<void> AssetStore::FromSource(const Key& key) {
    auto it = Sources().find(key.first);
    return it == Sources().end() ? nullptr : it->second(key.second);
}

std::shared_ptr<void> AssetStore::Cached(const Key& key) {
    if (auto it = _cache.find(key); it != _cache.end()) return it->second;
    if (auto it = _used.find(key); it != _used.end()) {
        if (auto alive = it->second.lock()) return alive;
        // The last user has let go, so the dead entry is removed and null sends the caller on to
        // load again.
        _used.erase(it);
    }
    return nullptr;
}

std::shared_ptr<void> AssetStore::TakePreloaded(const Key& key) {
    auto it = _preloads.find(key);
    if (it == _preloads.end()) return nullptr;
    // Taken out of the map before waiting, so a failed preload is reported to one load and the
    // next load starts afresh.
    Loaded loaded = std::move(it->second);
    _preloads.erase(it);
    try {
        return loaded.get();
    } catch (const LoadError&) {
        // The work ran and found the asset bad, so this load fails with the same error.
        throw;
    } catch (const std::exception&) {
        return nullptr;  // the work never ran (the pool stopped): load here instead
    }
}

void AssetStore::Preload(const std::string& relPath) {
    auto dot = relPath.rfind('.');
    if (dot == std::string::npos) return;
    // The extension keeps its dot and starts at the last one: "pictures/window.png" looks up
    // ".png".
    auto found = Preloaders().find(relPath.substr(dot));
    if (found == Preloaders().end()) return;
    const Key key{found->second.type, relPath};
    if (_preloads.count(key) || Cached(key)) return;
    std::optional<std::filesystem::path> full;
    try {
        full = Resolve(relPath);
    } catch (const LoadError&) {
    }
    if (!full) return;
    _preloads.emplace(key, found->second.preloader(*full, relPath));
}

void AssetStore::PreloadReferences(const nlohmann::json& description) {
    if (Preloaders().empty()) return;
    if (description.is_string()) {
        const std::string& s = description.get_ref<const std::string&>();
        if (s.rfind("asset:", 0) == 0) Preload(s.substr(6));
    } else if (description.is_structured()) {
        // Iterating a JSON object yields its values, so references at any depth are found, but
        // keys are not looked at.
        for (const auto& child : description) PreloadReferences(child);
    }
}

std::optional<std::filesystem::path> AssetStore::Resolve(const std::string& relPath) const {
    std::filesystem::path p(relPath);
    if (relPath.empty() || p.is_absolute())
        throw LoadError("asset path '" + relPath + "' must be content-relative");
    for (auto& part : p)
        if (part == "..") throw LoadError("asset path '" + relPath + "' leaves the content folder");
    // The first root that has the file wins. A link leading out of that root throws at once and
    // does not fall through to the next root.
    for (auto& root : _roots) {
        std::filesystem::path full = root / p;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(full, ec)) continue;
        // The text has no "..", but a link inside the folder may still lead
        // out of it: the file's real place must lie inside the root's.
        std::filesystem::path real = std::filesystem::canonical(full, ec);
        std::filesystem::path realRoot = ec ? std::filesystem::path() : std::filesystem::canonical(root, ec);
        // An error from either canonical call counts as outside, since the real place could not be
        // established.
        if (ec || !Inside(real, realRoot))
            throw LoadError("asset path '" + relPath + "' leads out of the content folder through a link");
        return full;
    }
    return std::nullopt;
}

std::string AssetStore::ReadText(const std::string& relPath) const {
    auto full = Resolve(relPath);
    if (!full) throw LoadError("file '" + relPath + "' not found in the content folders");
    return ReadFile(*full);
}

std::string AssetStore::ReadFile(const std::filesystem::path& full) {
    std::ifstream in(full, std::ios::binary | std::ios::ate);
    if (!in) throw LoadError("file '" + full.string() + "' cannot be read");
    // In one read of the file's size: a sound of a megabyte copied through a
    // string stream cost twice its reading.
    const std::streamoff size = in.tellg();
    // The stream was opened at its end, so the position is the size. A failed position of -1
    // becomes 0 here, and the read below then reports the failure; an empty file gives an empty
    // string.
    std::string bytes(size > 0 ? static_cast<size_t>(size) : 0, '\0');
    in.seekg(0);
    if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())))
        throw LoadError("file '" + full.string() + "' cannot be read");
    return bytes;
}

}  // namespace engine
