/*
 * Turns scene and template JSON into objects in a World. Scene loads and Instantiate both go
 * through RunLoad, which runs a build step, then the fixups, and wakes the objects only when both
 * succeeded. The build recurses through BuildObject, with BuildInstance opening a nested context
 * for each template used. The LoadContext is the shared state: it holds the file, object path and
 * field name that errors report, and its root lists the created objects so that a failed load can
 * discard them. ParsePrefab builds nothing; it checks a template's names and keeps its JSON for
 * later copies.
 */
#include "engine/data/SceneLoader.h"

#include <filesystem>
#include <set>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/AssetStore.h"
#include "engine/data/JsonText.h"
#include "engine/data/LoadContext.h"
#include "engine/data/LoadProblems.h"
#include "engine/data/Prefab.h"
#include "engine/data/TypeRegistry.h"

namespace engine {

namespace {

// Shared by CheckNames and BuildObject, so a new key has to be added here before either accepts
// it. "comment" is accepted but never read, which leaves room for notes in the files.
const std::set<std::string> kObjectKeys = {"name",       "active",   "position", "scale",  "tag",
                                           "components", "children", "prefab",   "comment"};
const std::set<std::string> kComponentKeys = {"type", "enabled", "fields", "comment"};

// Compares the spelling only, without touching the disk: "templates/./x.json" and
// "templates/x.json" are the same file here.
bool SameFile(const std::string& a, const std::string& b) {
    return std::filesystem::path(a).lexically_normal() == std::filesystem::path(b).lexically_normal();
}

nlohmann::json ParseJson(const std::string& text, LoadContext& ctx) {
    std::string error;
    std::optional<nlohmann::json> j = JsonText::Parse(text, &error);
    // Fail has to leave by exception, since the next line dereferences j.
    if (!j) ctx.Fail("not valid JSON: " + error);
    return std::move(*j);
}

// The names a template uses (object keys, component types, field names),
// checked when the file is read: a broken template fails the load that asks
// for it (a level list, a scene) instead of the moment a copy is made.
void CheckDepth(int depth, LoadContext& ctx, const std::string& parentPath) {
    // The outermost object is level 1, so level 48 still passes and level 49 is refused.
    if (depth > SceneLoader::kMaxObjectDepth)
        ctx.Fail("objects nested deeper than " + std::to_string(SceneLoader::kMaxObjectDepth) +
                 " levels (under " + parentPath + ")");
}

// Follows BuildObject's walk without a world: component types and field names are looked up, but
// no component is made and no field value is read. A "components" or "children" that is not a list
// is passed over here and refused by BuildObject.
void CheckNames(const nlohmann::json& node, LoadContext& ctx, const std::string& parentPath, int depth) {
    CheckDepth(depth, ctx, parentPath);
    if (!node.is_object()) ctx.Fail("an object must be a JSON object");
    for (auto& [key, value] : node.items())
        if (!kObjectKeys.count(key)) ctx.Problem("unknown object key '" + key + "'");
    if (node.contains("prefab")) return;  // checked when that template is read
    if (!node.contains("name") || !node["name"].is_string())
        ctx.Fail("an object needs a \"name\" (under " + (parentPath.empty() ? "/" : parentPath) + ")");
    // The root has an empty parentPath, so a root "A" gives "/A" and its child "B" gives "/A/B".
    const std::string path = parentPath + "/" + node["name"].get<std::string>();
    if (node.contains("components") && node["components"].is_array()) {
        for (auto& cs : node["components"]) {
            LoadProblems::Guard([&] {
                ctx.objectPath = path;
                ctx.fieldName.clear();
                if (!cs.is_object() || !cs.contains("type") || !cs["type"].is_string())
                    ctx.Fail("a component needs a \"type\"");
                std::string type = cs["type"].get<std::string>();
                const TypeDesc* desc = TypeRegistry::Global().Find(type);
                if (!desc || !desc->create) ctx.Fail("unknown component type '" + type + "'");
                if (cs.contains("fields") && cs["fields"].is_object())
                    for (auto& [key, value] : cs["fields"].items())
                        if (!desc->FindField(key)) ctx.Problem("unknown field '" + key + "'");
            });
        }
    }
    if (node.contains("children") && node["children"].is_array())
        for (auto& child : node["children"])
            LoadProblems::Guard([&] { CheckNames(child, ctx, path, depth + 1); });
}

}  // namespace

Prefab SceneLoader::ParsePrefab(const std::string& relPath, const std::string& text) {
    // A null world and a fresh store are enough, because CheckNames neither creates objects nor
    // loads assets.
    AssetStore none;
    LoadContext ctx(nullptr, none, relPath);
    nlohmann::json j = ParseJson(text, ctx);
    if (!j.is_object() || !j.contains("object") || !j["object"].is_object())
        ctx.Fail("a template file must hold {\"object\": {...}}");
    const auto& obj = j["object"];
    if (!obj.contains("name") || !obj["name"].is_string()) ctx.Fail("the template object needs a \"name\"");
    // Depth is counted from the template's own root here. BuildObject counts again from where the
    // copy sits: a template 30 levels deep passes this check, but placed at level 20 it would
    // reach level 49 and fail.
    CheckNames(obj, ctx, "", 1);
    return Prefab{relPath, obj["name"].get<std::string>(), obj};
}

// Creates the object, then its placement, components and children, in that order, so a parent
// always stands before its children in the created list, which Activate follows. Needs a context
// with a world.
GameObject* SceneLoader::BuildObject(const nlohmann::json& node, GameObject* parent, LoadContext& ctx,
                                     const std::string& parentPath, int depth) {
    CheckDepth(depth, ctx, parentPath);
    if (!node.is_object()) ctx.Fail("an object must be a JSON object");
    for (auto& [key, value] : node.items())
        if (!kObjectKeys.count(key)) ctx.Problem("unknown object key '" + key + "'");
    // Branches off before the name check, because an instance may leave "name" out and keep the
    // template's.
    if (node.contains("prefab")) return BuildInstance(node, parent, ctx, parentPath, depth);

    if (!node.contains("name") || !node["name"].is_string())
        ctx.Fail("an object needs a \"name\" (under " + (parentPath.empty() ? "/" : parentPath) + ")");
    std::string name = node["name"].get<std::string>();
    std::string path = parentPath + "/" + name;
    ctx.objectPath = path;
    ctx.fieldName.clear();

    World& world = *ctx.world;
    GameObject* g = world.CreateObjectRaw(name, parent);
    // Recorded before anything else can fail, and in the root context, so objects from nested
    // templates are discarded or activated together with the whole load.
    ctx.Root().created.push_back(g);
    ReadPlacement(node, g, ctx);

    if (node.contains("components")) {
        if (!node["components"].is_array()) ctx.Fail("\"components\" must be a list");
        // A content check goes on with the next component.
        for (auto& cs : node["components"]) LoadProblems::Guard([&] { AddComponent(cs, g, ctx, path); });
    }
    if (node.contains("children")) {
        if (!node["children"].is_array()) ctx.Fail("\"children\" must be a list");
        for (auto& child : node["children"])
            LoadProblems::Guard([&] { BuildObject(child, g, ctx, path, depth + 1); });
    }
    // The children were built in the same context and moved objectPath on; put back so a later
    // error names this object.
    ctx.objectPath = path;
    return g;
}

// A template instance: builds the template in a nested load, then applies the overrides.
GameObject* SceneLoader::BuildInstance(const nlohmann::json& node, GameObject* parent, LoadContext& ctx,
                                       const std::string& parentPath, int depth) {
    if (!node["prefab"].is_string()) ctx.Fail("\"prefab\" must be a template file name");
    std::string file = node["prefab"].get<std::string>();
    std::shared_ptr<Prefab> prefab;
    // Reported again through this context, so the error names the file that uses the template as
    // well as what went wrong inside it.
    try {
        prefab = ctx.assets.Load<Prefab>(file);
    } catch (const LoadError& e) {
        ctx.Fail(std::string("template did not load: ") + e.what());
    }
    if (node.contains("components") || node.contains("children"))
        ctx.Fail("a template instance cannot add components or children");
    // A template inside itself (directly or through others) would build for ever.
    std::string chain = prefab->file;
    // Walks from the current file out to the outermost load, putting each file in front of the
    // chain. If a.json uses b.json and b.json uses a.json, the walk starts at b.json, meets a.json
    // next and reports "a.json > b.json > a.json". It has to come before the nested build, which
    // would otherwise recurse.
    for (const LoadContext* c = &ctx; c; c = c->parent) {
        chain.insert(0, c->file + " > ");
        if (SameFile(c->file, prefab->file))
            ctx.Fail("template '" + prefab->file + "' includes itself (" + chain + ")");
    }
    LoadContext& nested = ctx.Nest(prefab->file);
    // Same parentPath and depth as the instance: the template's root takes the instance's place
    // and adds no level of its own.
    GameObject* g = BuildObject(prefab->object, parent, nested, parentPath, depth);
    // Filed under the template's own name, before the override below can rename the object.
    nested.roots.insert(nested.roots.begin(), {prefab->name, g});
    // Overrides are errors of this file, at the instance.
    ctx.objectPath = parentPath + "/" + g->name;
    // The path is set again after the rename. For a template "Card" under "/Hand" renamed to
    // "Left", a bad name is reported at "/Hand/Card" and a bad position at "/Hand/Left".
    if (node.contains("name")) {
        ctx.fieldName = "name";
        FieldCodec<std::string>::Read(node["name"], g->name, ctx);
        ctx.objectPath = parentPath + "/" + g->name;
    }
    // Runs a second time on the same object, after the template's own placement. Keys the instance
    // leaves out keep the template's values: with only "position" given, scale, tag and active
    // stay as the template set them.
    ReadPlacement(node, g, ctx);
    return g;
}

void SceneLoader::AddComponent(const nlohmann::json& cs, GameObject* g, LoadContext& ctx,
                               const std::string& path) {
    ctx.objectPath = path;
    ctx.fieldName.clear();
    if (!cs.is_object() || !cs.contains("type") || !cs["type"].is_string())
        ctx.Fail("a component needs a \"type\"");
    for (auto& [key, value] : cs.items())
        if (!kComponentKeys.count(key)) ctx.Problem("unknown component key '" + key + "'");
    std::string type = cs["type"].get<std::string>();
    const TypeDesc* desc = TypeRegistry::Global().Find(type);
    if (!desc || !desc->create) ctx.Fail("unknown component type '" + type + "'");
    std::unique_ptr<Component> made;
    // A constructor that throws becomes a load error that names the component type.
    try {
        made = desc->create();
    } catch (const std::exception& e) {
        ctx.Fail("component '" + type + "' cannot be made: " + e.what());
    }
    Component* c = g->AttachComponent(std::move(made), false);
    if (cs.contains("enabled")) {
        if (!cs["enabled"].is_boolean())
            ctx.Problem("\"enabled\" must be true or false");
        else
            c->_enabled = cs["enabled"].get<bool>();
    }
    if (cs.contains("fields")) {
        ctx.fieldName.clear();
        // The field readers cast the void* back to the component's own type, so the address must
        // come from self and not from c.
        ReadRecordFields(cs["fields"], desc->self(*c), *desc, ctx);
        ctx.fieldName.clear();
    }
}

void SceneLoader::ReadPlacement(const nlohmann::json& node, GameObject* g, LoadContext& ctx) {
    // Each read through its codec, so a value of the wrong type names its key.
    auto value = [&](const char* key) -> const nlohmann::json* {
        auto it = node.find(key);
        if (it == node.end()) return nullptr;
        ctx.fieldName = key;
        return &*it;
    };
    if (const auto* v = value("active")) FieldCodec<bool>::Read(*v, g->_activeSelf, ctx);
    if (const auto* v = value("position")) g->transform.localPosition = ReadVec(*v, 2, ctx);
    if (const auto* v = value("scale")) g->transform.localScale = ReadVec(*v, 2, ctx);
    if (const auto* v = value("tag")) FieldCodec<std::string>::Read(*v, g->tag, ctx);
    ctx.fieldName.clear();
}

void SceneLoader::Activate(World& world, const std::vector<GameObject*>& created) {
    for (GameObject* g : created) {
        // Waking an earlier object may have destroyed this one.
        if (g->IsDestroyed()) continue;
        // Works on a copy of the pointers, since a component that wakes may attach others to g and
        // change the list during the loop.
        std::vector<Component*> comps;
        for (auto& c : g->components()) comps.push_back(c.get());
        for (Component* c : comps) world.RefreshComponent(c);
    }
}

// Runs one load: builds, fixes references up, and activates; on any failure
// discards what was built and leaves with a LoadError only.
template <class Build>
void SceneLoader::RunLoad(World& world, LoadContext& ctx, Build&& build) {
    // A content check builds what it can, to be looked at, and wakes nothing.
    if (LoadProblems::Collecting()) {
        // Unlike the normal path below, objects built before a failure are not discarded.
        LoadProblems::Guard([&] {
            build();
            ctx.RunFixups();
        });
        return;
    }
    try {
        build();
        // Comes after the whole build, when objects further down the file exist too and can be
        // referred to.
        ctx.RunFixups();
    } catch (const LoadError&) {
        world.DiscardObjects(ctx.created);
        throw;
    } catch (const std::exception& e) {
        // Discards first, because Fail throws. A LoadError above is passed on unchanged, as it
        // already says where it happened.
        world.DiscardObjects(ctx.created);
        ctx.Fail(e.what());
    }
    Activate(world, ctx.created);
}

std::vector<GameObject*> SceneLoader::LoadScene(World& world, const std::string& relPath,
                                                ParsedScene* parsed) {
    const std::string text = world.assets().ReadText(relPath);
    // The file is read again on every load, and the parsed copy counts only if path and text both
    // match. The load moves the description out, so one ParsedScene serves one load.
    const bool same = parsed && parsed->relPath == relPath && parsed->text == text;
    return LoadSceneDescription(world, relPath, text, same ? &parsed->description : nullptr);
}

namespace {

// The references of a description and of the templates its objects are
// copies of, down through templates in templates (each template read once:
// the load that follows takes it from the store).
void PreloadWithTemplates(AssetStore& assets, const nlohmann::json& description,
                          std::set<std::string>& seen) {
    assets.PreloadReferences(description);
    // Takes itself as a parameter because a lambda has no name to recurse by. It visits every
    // nested object and list, so a "prefab" key is found at any depth.
    auto visit = [&](const nlohmann::json& node, auto& self) -> void {
        if (node.is_object()) {
            auto prefab = node.find("prefab");
            // The insert succeeds only for a name not met before, and it happens before the
            // template is opened, so templates that include each other end the recursion.
            if (prefab != node.end() && prefab->is_string() &&
                seen.insert(prefab->get<std::string>()).second) {
                // A template that does not load is skipped here; the scene load meets it again and
                // reports it.
                try {
                    PreloadWithTemplates(assets, assets.Load<Prefab>(prefab->get<std::string>())->object,
                                         seen);
                } catch (const std::exception&) {
                }
            }
        }
        if (node.is_structured())
            for (const auto& child : node) self(child, self);
    };
    visit(description, visit);
}

}  // namespace

std::optional<ParsedScene> SceneLoader::PreloadScene(World& world, const std::string& relPath) {
    try {
        std::string text = world.assets().ReadText(relPath);
        std::optional<nlohmann::json> j = JsonText::Parse(text, nullptr);
        if (!j) return std::nullopt;
        std::set<std::string> seen;
        PreloadWithTemplates(world.assets(), *j, seen);
        // Moved out only now, since the preload above still reads the description.
        return ParsedScene{relPath, std::move(text), std::move(*j)};
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

std::vector<GameObject*> SceneLoader::LoadSceneText(World& world, const std::string& relPath,
                                                    const std::string& text) {
    return LoadSceneDescription(world, relPath, text, nullptr);
}

std::vector<GameObject*> SceneLoader::LoadSceneDescription(World& world, const std::string& relPath,
                                                           const std::string& text,
                                                           nlohmann::json* description) {
    LoadContext ctx(&world, world.assets(), relPath);
    std::vector<GameObject*> roots;
    RunLoad(world, ctx, [&] {
        // Parsed inside the build step, so a malformed file is handled like any other failure of
        // the load.
        nlohmann::json j = description ? std::move(*description) : ParseJson(text, ctx);
        if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array())
            ctx.Fail("a scene file must hold {\"objects\": [...]}");
        world.assets().PreloadReferences(j);
        for (auto& node : j["objects"]) {
            LoadProblems::Guard([&] {
                GameObject* g = BuildObject(node, nullptr, ctx, "", 1);
                // An instance without a "name" of its own goes by the name its template gave it.
                std::string authored = node.contains("name") && node["name"].is_string()
                                           ? node["name"].get<std::string>()
                                           : g->name;
                ctx.roots.push_back({authored, g});
                roots.push_back(g);
            });
        }
    });
    // In a content check, objects that failed are absent, so this can be shorter than the
    // "objects" list.
    return roots;
}

GameObject* SceneLoader::Instantiate(World& world, const Prefab& prefab, GameObject* parent) {
    LoadContext ctx(&world, world.assets(), prefab.file);
    if (parent && parent->IsDestroyed()) ctx.Fail("the parent '" + parent->name + "' has been destroyed");
    GameObject* g = nullptr;
    RunLoad(world, ctx, [&] {
        world.assets().PreloadReferences(prefab.object);
        int depth = 1;
        // Counts the parent and its ancestors, so the depth limit covers the whole tree and not
        // just the template: under a parent that has two ancestors the copy starts at level 4.
        for (GameObject* p = parent; p; p = p->transform.parent()) ++depth;
        g = BuildObject(prefab.object, parent, ctx, parent ? parent->Path() : "", depth);
        ctx.roots.push_back({prefab.name, g});
    });
    // Still null when the build failed during a content check.
    return g;
}

}  // namespace engine
