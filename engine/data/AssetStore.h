// Loads content files by content-relative path ("pictures/window.png") from
// a list of roots (the content folder, then the generated folder), and keeps
// each asset once. Paths are checked: no absolute paths, no "..", and no
// link that leads out of the root the file is found in.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/Errors.h"

namespace engine {

class AssetStore;

// How one kind of asset is read from its file; throws LoadError. Modules
// specialise it for their kinds (pictures, sounds); data records and
// templates are handled in FieldCodec.h.
template <class T, class Enable = void>
struct AssetLoader;

class AssetStore {
  public:
    AssetStore();
    void SetRoots(std::vector<std::filesystem::path> roots);
    const std::vector<std::filesystem::path>& roots() const { return _roots; }

    // Full path of an existing file, or nullopt. Throws LoadError for unsafe paths.
    std::optional<std::filesystem::path> Resolve(const std::string& relPath) const;
    // The whole file, or a LoadError naming the path.
    std::string ReadText(const std::string& relPath) const;

    template <class T>
    std::shared_ptr<T> Load(const std::string& relPath) {
        auto key = std::make_pair(std::type_index(typeid(T)), relPath);
        auto it = _cache.find(key);
        if (it != _cache.end()) return std::static_pointer_cast<T>(it->second);
        std::shared_ptr<T> asset = AssetLoader<T>::Load(relPath, *this);
        _cache[key] = asset;
        return asset;
    }
    void Clear() { _cache.clear(); }

  private:
    std::vector<std::filesystem::path> _roots;
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> _cache;
};

}  // namespace engine
