// Builds objects from scene and template files.
//
//   scene:    {"objects": [object, ...]}
//   template: {"object": object}
//   object:   {"name": "A", "active": true, "position": [x, y, z], "scale": [x, y, z],
//              "tag": "t", "components": [{"type": "T", "enabled": true, "fields": {...}}],
//              "children": [object, ...]}
//          or {"prefab": "templates/x.json", "name": ..., "active": ..., "position": ...}
//
// Every name that does not resolve (type, field, operation, reference,
// asset) fails the whole load with a LoadError naming the file, the object
// path and the name; nothing of a failed load stays in the world. Lifecycle
// calls (Awake, OnEnable) run only after every field and reference is set.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class World;
class GameObject;
class LoadContext;
struct Prefab;

// A scene file as read and parsed ahead of its load.
struct ParsedScene {
    std::string relPath;
    std::string text;
    nlohmann::json description;
};

class SceneLoader {
  public:
    // Objects inside each other in one load, templates included; deeper
    // content is refused, since building and destroying recurse per level.
    static constexpr int kMaxObjectDepth = 48;

    // Loads a scene file's objects as roots; throws LoadError. With `parsed`
    // from PreloadScene, the description is taken from it when the file
    // still holds the same text (else the file is parsed as it is now).
    static std::vector<GameObject*> LoadScene(World& world, const std::string& relPath,
                                              ParsedScene* parsed = nullptr);
    // Starts the preloads of what a scene file references, ahead of its load,
    // and gives the parsed file for that load; a file that does not read or
    // parse is left for the load to report (nothing is given then).
    static std::optional<ParsedScene> PreloadScene(World& world, const std::string& relPath);
    // The same for a scene file's text; `relPath` names it in errors.
    static std::vector<GameObject*> LoadSceneText(World& world, const std::string& relPath,
                                                  const std::string& text);
    // Builds a copy of a template under `parent` (or as a root); throws LoadError.
    static GameObject* Instantiate(World& world, const Prefab& prefab, GameObject* parent);
    // Parses a template file into a Prefab; throws LoadError.
    static Prefab ParsePrefab(const std::string& relPath, const std::string& text);

  private:
    // Builds from `description` when given, else from the parsed text.
    static std::vector<GameObject*> LoadSceneDescription(World& world, const std::string& relPath,
                                                         const std::string& text,
                                                         nlohmann::json* description);
    static GameObject* BuildObject(const nlohmann::json& node, GameObject* parent, LoadContext& ctx,
                                   const std::string& parentPath, int depth);
    static GameObject* BuildInstance(const nlohmann::json& node, GameObject* parent, LoadContext& ctx,
                                     const std::string& parentPath, int depth);
    // One entry of an object's "components" list.
    static void AddComponent(const nlohmann::json& cs, GameObject* g, LoadContext& ctx,
                             const std::string& path);
    static void Activate(World& world, const std::vector<GameObject*>& created);
    template <class Build>
    static void RunLoad(World& world, LoadContext& ctx, Build&& build);
    // active, position, scale and tag of an object or of a template instance.
    static void ReadPlacement(const nlohmann::json& node, GameObject* g, LoadContext& ctx);
};

}  // namespace engine
