// State of one data-file load: where errors point (file, object path, field)
// and the reference fix-ups that run once every object of the load exists.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Errors.h"

namespace engine {

class World;
class AssetStore;
class GameObject;

class LoadContext {
  public:
    LoadContext(World* world, AssetStore& assets, std::string file, LoadContext* parent = nullptr)
        : world(world), assets(assets), file(std::move(file)), parent(parent) {}

    World* world;  // null while loading a data asset outside any scene
    AssetStore& assets;
    std::string file;
    LoadContext* parent;
    // A template instance inside this load; lives as long as this context.
    LoadContext& Nest(std::string nestedFile);
    std::string objectPath;
    std::string fieldName;
    // Keys that name no field are skipped instead of failing the load: data
    // from outside (downloads, settings), whose writers add their own keys.
    bool ignoreUnknownFields = false;

    // Roots created by this load, with the names the file gave them.
    std::vector<std::pair<std::string, GameObject*>> roots;
    std::vector<std::function<void()>> fixups;
    std::vector<GameObject*> created;  // in creation order (kept on the outermost load)
    std::vector<std::unique_ptr<LoadContext>> nested;

    LoadContext& Root() { return parent ? parent->Root() : *this; }

    [[noreturn]] void Fail(const std::string& what) const;
    // A problem the load can go on past: recorded while a content check
    // collects problems (LoadProblems), else the same as Fail.
    void Problem(const std::string& what) const;
    // An error line with the same file, object and field, for a load that goes on.
    void LogError(const std::string& what) const;
    // "ref:/A/B": A names a root of this load (then of enclosing loads, then
    // of the live world), B.. its descendants. Fails with the path.
    GameObject* ResolveObject(const std::string& ref) const;
    void Defer(std::function<void()> fn);
    // Runs fix-ups of this load and its nested ones (they may fail the load).
    void RunFixups();

  private:
    GameObject* FindInRoots(const std::string& path) const;
};

}  // namespace engine
