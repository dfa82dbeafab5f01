// Loads content files by content-relative path ("pictures/window.png") from
// a list of roots (the content folder, then the generated folder), and keeps
// each asset once. Paths are checked: no absolute paths, no "..", and no
// link that leads out of the root the file is found in.
//
// Kinds that are slow to make (pictures) can register a preloader for their
// file extension: PreloadReferences then starts them off the main thread for
// every "asset:" reference in a scene or template description, and Load picks
// up the finished result instead of decoding again. A kind whose loader says
// kReleaseWhenUnused is held only while something uses it, so a level's
// pictures go with the level.
//
// A kind can also have a source outside the content folders (the web page
// downloads pictures and sounds itself): Load asks it first, and the files
// only when it has nothing for the path.
#pragma once

#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Errors.h"

namespace engine {

class AssetStore;

// How one kind of asset is read from its file; throws LoadError. Modules
// specialise it for their kinds (pictures, sounds); data records and
// templates are handled in FieldCodec.h.
template <class T, class Enable = void>
struct AssetLoader;

template <class T>
concept ReleasedWhenUnused = requires {
    requires AssetLoader<T>::kReleaseWhenUnused;
};

class AssetStore {
  public:
    AssetStore();
    void SetRoots(std::vector<std::filesystem::path> roots);
    const std::vector<std::filesystem::path>& roots() const { return _roots; }

    // Full path of an existing file, or nullopt. Throws LoadError for unsafe paths.
    std::optional<std::filesystem::path> Resolve(const std::string& relPath) const;
    // The whole file, or a LoadError naming the path.
    std::string ReadText(const std::string& relPath) const;
    // The same for a full path already resolved (on any thread).
    static std::string ReadFile(const std::filesystem::path& full);

    template <class T>
    std::shared_ptr<T> Load(const std::string& relPath) {
        const Key key{std::type_index(typeid(T)), relPath};
        if (auto found = Cached(key)) return std::static_pointer_cast<T>(found);
        std::shared_ptr<T> asset;
        if (auto ready = TakePreloaded(key))
            asset = std::static_pointer_cast<T>(ready);
        else if (auto sourced = FromSource(key))
            asset = std::static_pointer_cast<T>(sourced);
        else
            asset = AssetLoader<T>::Load(relPath, *this);
        if constexpr (ReleasedWhenUnused<T>)
            _used[key] = asset;
        else
            _cache[key] = asset;
        return asset;
    }
    // Drops every kind of asset loaded or preloading from `relPath`, so the
    // next Load reads the file again (a file changed on disk); who holds the
    // old asset keeps it.
    void Forget(const std::string& relPath);
    void Clear() {
        _cache.clear();
        _used.clear();
        _preloads.clear();
    }

    // Makes the asset at a full path; runs on any thread, throws LoadError.
    using Loaded = std::shared_future<std::shared_ptr<void>>;
    using Preloader = std::function<Loaded(std::filesystem::path full, std::string relPath)>;
    // Files ending in `extension` referenced as assets are preloaded as `type`.
    static void RegisterPreloader(const std::string& extension, std::type_index type, Preloader preloader);
    // Starts every registered kind of asset that `description` references
    // and that is neither loaded nor on its way. Unsafe or missing paths are
    // left for the load itself to report.
    void PreloadReferences(const nlohmann::json& description);
    // Assets started and not yet taken by a load.

    // Makes the asset of `type` for a content-relative path, or null to read the file.
    using Source = std::function<std::shared_ptr<void>(const std::string& relPath)>;
    // Replaces the kind's source; an empty function removes it.
    static void RegisterSource(std::type_index type, Source source);

  private:
    using Key = std::pair<std::type_index, std::string>;
    std::shared_ptr<void> Cached(const Key& key);
    // The preloaded asset (waiting for it if need be), or null when none was started.
    std::shared_ptr<void> TakePreloaded(const Key& key);
    static std::shared_ptr<void> FromSource(const Key& key);
    void Preload(const std::string& relPath);

    std::vector<std::filesystem::path> _roots;
    std::map<Key, std::shared_ptr<void>> _cache;
    std::map<Key, std::weak_ptr<void>> _used;
    std::map<Key, Loaded> _preloads;
};

}  // namespace engine
