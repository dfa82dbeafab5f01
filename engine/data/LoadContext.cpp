/*
 * Gives load errors their place and turns authored references into objects once those exist. While
 * values are read, objectPath and fieldName say where the load is, and Defer queues work together
 * with that place. RunFixups runs the queue later, when ResolveObject can find objects that come
 * after the reference in the file.
 */
#include "engine/data/LoadContext.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/LoadProblems.h"

namespace engine {

namespace {
std::string Where(const LoadContext& ctx) {
    std::string msg = ctx.file;
    if (!ctx.objectPath.empty()) msg += ": object '" + ctx.objectPath + "'";
    if (!ctx.fieldName.empty()) msg += ", field '" + ctx.fieldName + "'";
    return msg;
}
}  // namespace

void LoadContext::Fail(const std::string& what) const {
    throw LoadError(Where(*this) + ": " + what);
}

void LoadContext::Problem(const std::string& what) const {
    if (LoadProblems* p = LoadProblems::Current()) {
        p->Add(Where(*this) + ": " + what);
        return;
    }
    Fail(what);
}

void LoadContext::LogError(const std::string& what) const {
    Log::Error(Where(*this) + ": " + what);
}

LoadContext& LoadContext::Nest(std::string nestedFile) {
    // Held by pointer, so the returned reference stays valid when the vector grows.
    nested.push_back(std::make_unique<LoadContext>(world, assets, std::move(nestedFile), this));
    return *nested.back();
}

GameObject* LoadContext::FindInRoots(const std::string& path) const {
    size_t slash = path.find('/');
    std::string rootName = path.substr(0, slash);
    for (auto& [name, obj] : roots) {
        if (name != rootName || obj->IsDestroyed()) continue;
        if (slash == std::string::npos) return obj;
        // A root that lacks the rest of the path does not end the search; another of the same name
        // may have it.
        if (GameObject* f = obj->transform.Find(path.substr(slash + 1))) return f;
    }
    return nullptr;
}

GameObject* LoadContext::ResolveObject(const std::string& ref) const {
    if (ref.rfind("ref:", 0) != 0) Fail("expected a reference \"ref:/Path\", got \"" + ref + "\"");
    std::string path = ref.substr(4);
    if (!path.empty() && path[0] == '/') path = path.substr(1);
    if (path.empty()) Fail("empty reference");
    for (const LoadContext* c = this; c; c = c->parent)
        if (GameObject* g = c->FindInRoots(path)) return g;
    if (world)
        if (GameObject* g = world->Find(path)) return g;
    Fail("reference " + ref + " names no object");
}

void LoadContext::Defer(std::function<void()> fn) {
    // Copied now, because both names may have changed when fn runs; putting them back makes its
    // errors name the right field. The lambda keeps `this`, so the context must not move.
    std::string obj = objectPath, field = fieldName;
    fixups.push_back([this, obj, field, fn = std::move(fn)] {
        objectPath = obj;
        fieldName = field;
        fn();
    });
}

void LoadContext::RunFixups() {
    // Guarded one by one, so while problems are collected a failed fix-up does not stop the rest.
    for (auto& f : fixups) LoadProblems::Guard(f);
    fixups.clear();
    for (auto& n : nested) n->RunFixups();
}

}  // namespace engine
