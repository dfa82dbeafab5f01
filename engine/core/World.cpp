/*
 * Runs a game world: it owns the objects, calls their components' lifecycle methods, switches
 * scenes and advances everything by one frame in Step. Awake, OnEnable, Start and Update follow
 * from the active and enabled state that RefreshComponent compares. Destroying only marks things
 * and runs their last callbacks; ReclaimDestroyed frees the memory later, so raw pointers stay
 * usable during callbacks. Live worlds share a list through which the current world and its
 * main-thread queue are handed on. While a suspension holds, game time stands still and only
 * systems marked to keep running are called.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <exception>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/data/JsonText.h"
#include "engine/data/Prefab.h"
#include "engine/data/SceneLoader.h"
#include "engine/time/RoutineRunner.h"
#include "engine/time/Scheduler.h"
#include "engine/tween/TweenRunner.h"

namespace engine {

namespace {

World* g_current = nullptr;
// Live worlds in creation order: when the current one ends, the newest live
// one takes over, whatever order worlds end in.
std::vector<World*> g_live;
// The queue that was current before any world existed, given back when the last one ends.
std::shared_ptr<MainThreadQueue> g_queueBeforeWorlds;

// Kept sorted by RegisterGlobalSystem. Each world copies the list when it is built, so a later
// registration reaches only worlds made after it.
struct GlobalSystem {
    World::Phase phase;
    int order;
    std::string name;
    std::function<void(World&)> fn;
    bool keepsRunning;
};

// A function-local static, so systems can be registered from static initialisers in other files,
// whichever runs first.
std::vector<GlobalSystem>& GlobalSystems() {
    static std::vector<GlobalSystem> systems;
    return systems;
}

std::vector<std::filesystem::path> DefaultRoots() {
    return {std::filesystem::path(SCRUB_CONTENT_DIR), std::filesystem::path(SCRUB_GENERATED_CONTENT_DIR)};
}

}  // namespace

World::World() : World(Options{}) {}

World::World(Options options)
    : _scheduler(std::make_unique<Scheduler>()),
      _routines(std::make_unique<RoutineRunner>()),
      _tweens(std::make_unique<TweenRunner>()),
      _queue(std::make_shared<MainThreadQueue>()),
      _suspensions(std::make_shared<SuspensionState>()) {
    _assets.SetRoots(options.contentRoots.empty() ? DefaultRoots() : std::move(options.contentRoots));
    for (auto& s : GlobalSystems())
        _systems.push_back(std::make_shared<System>(System{s.phase, s.name, s.fn, s.keepsRunning}));
    // Asked before SetCurrent below and only for the first live world; with another world alive,
    // Current() could return that world's queue.
    if (g_live.empty()) g_queueBeforeWorlds = MainThreadQueue::Current();
    g_live.push_back(this);
    g_current = this;
    MainThreadQueue::SetCurrent(_queue);
}

World::~World() {
    // Tear down without game callbacks. Every object is marked first so Refs
    // read empty. Routine frames, tween callables and delayed calls go next,
    // while the objects they point at still exist; then the objects, while
    // the services their destructors may reach (CancelInvoke, Tween::Kill)
    // still exist. Each list is taken out before it is freed, so a destructor
    // that reaches back finds it empty rather than half destroyed.
    for (auto& o : _objects) {
        for (auto& c : o->_components) c->MarkDestroyed();
        o->MarkDestroyed();
    }
    // Work still queued may point into this world, so it is dropped, and later posts refused,
    // before the objects go.
    _queue->Close();
    _routines->Clear();
    _tweens->Clear();
    _scheduler->Clear();
    _delayedDestroys.clear();
    _components.clear();
    // The type lists hold raw component pointers and must let go of them before the objects are
    // freed.
    for (auto& [type, list] : _typeLists) list->Clear();
    _unstarted.clear();
    std::vector<std::unique_ptr<GameObject>> objects = std::move(_objects);
    _objects.clear();
    objects.clear();
    _routines.reset();
    _tweens.reset();
    _scheduler.reset();
    g_live.erase(std::remove(g_live.begin(), g_live.end(), this), g_live.end());
    // Ending a world that is not current leaves the current one and its queue in place.
    if (g_current == this) {
        g_current = g_live.empty() ? nullptr : g_live.back();
        MainThreadQueue::SetCurrent(g_current ? g_current->_queue : g_queueBeforeWorlds);
    }
    if (g_live.empty()) g_queueBeforeWorlds.reset();
}

World& World::Current() {
    if (!g_current) throw NullReferenceError("No world is running");
    return *g_current;
}

World* World::CurrentOrNull() {
    return g_current;
}

void World::ReportEscaped(const std::string& where, const char* what) {
    Log::Error(std::string(what ? what : "Unknown exception") + " (in " + where + ")");
}

// --- objects

GameObject* World::CreateObjectRaw(std::string name, GameObject* parent) {
    // Checked before anything is made, so a refused call leaves the world unchanged.
    if (parent && parent->IsDestroyed())
        throw NullReferenceError("The parent '" + parent->name + "' has been destroyed");
    auto obj = std::make_unique<GameObject>(std::move(name));
    GameObject* raw = obj.get();
    raw->_world = this;
    // _objects is the sole owner. The parent and child links set below are raw pointers.
    _objects.push_back(std::move(obj));
    if (parent) {
        raw->transform._parent = parent;
        parent->transform._children.push_back(raw);
    }
    return raw;
}

GameObject* World::CreateGameObject(std::string name, GameObject* parent) {
    return CreateObjectRaw(std::move(name), parent);
}

GameObject* World::Instantiate(const Prefab& prefab, GameObject* parent) {
    // Only LoadError turns into a logged line and a null result; other exceptions reach the
    // caller.
    try {
        return SceneLoader::Instantiate(*this, prefab, parent);
    } catch (const LoadError& e) {
        Log::Error(std::string("Instantiate failed: ") + e.what());
        return nullptr;
    }
}

// Enters the component in the update list, the type lists that exist so far and the queue for
// Start. Without `runLifecycle`, Awake and OnEnable wait for a later RefreshComponent.
void World::OnComponentAttached(Component* c, bool runLifecycle) {
    _components.push_back(c);
    for (auto& [type, list] : _typeLists) list->Offer(c);
    _unstarted.push_back(c);
    c->_registered = true;
    if (runLifecycle) RefreshComponent(c);
}

// Brings the callbacks in line with the component's state. Awake runs once, when the object is
// first active, even if the component is disabled. OnEnable and OnDisable run only when the wanted
// state differs from _enabledState, so a repeated call with nothing changed fires none of them.
void World::RefreshComponent(Component* c) {
    if (c->IsDestroyed()) return;
    GameObject* g = c->gameObject();
    if (g->activeInHierarchy() && !c->_awoken) {
        // Set before the call, as _enabledState is below, so a callback that leads back here does
        // not run twice.
        c->_awoken = true;
        GuardLazy([c] { return c->TypeName() + ".Awake"; }, [c] { c->Awake(); });
        if (c->IsDestroyed()) return;
    }
    // Read after Awake: it may have hidden its own object or a parent.
    bool active = g->activeInHierarchy();
    // Routines end with the deactivation itself, so showing the object again
    // in the same frame does not revive them.
    if (!active) _routines->StopAll(c);
    bool want = active && c->_enabled && c->_awoken;
    if (want && !c->_enabledState) {
        c->_enabledState = true;
        GuardLazy([c] { return c->TypeName() + ".OnEnable"; }, [c] { c->OnEnable(); });
    } else if (!want && c->_enabledState) {
        c->_enabledState = false;
        GuardLazy([c] { return c->TypeName() + ".OnDisable"; }, [c] { c->OnDisable(); });
    }
}

// Goes from parent to children. The copied pointers stay valid because destroyed items are only
// marked for now, and both refresh methods skip those.
void World::RefreshSubtree(GameObject* root) {
    if (root->IsDestroyed()) return;
    // Snapshot: callbacks may add components or children.
    std::vector<Component*> comps;
    for (auto& c : root->_components) comps.push_back(c.get());
    for (Component* c : comps) RefreshComponent(c);
    std::vector<GameObject*> children = root->transform._children;
    for (GameObject* child : children) RefreshSubtree(child);
}

void World::Destroy(Object* object, double delay) {
    if (!object || object->IsDestroyed()) return;
    if (delay > 0) {
        // Due in game time: at time 10 a delay of 2.5 falls due at 12.5, and suspended frames do
        // not count. The handle is kept instead of the pointer, so an object that goes earlier is
        // skipped.
        _delayedDestroys.push_back({_clock.time + delay, object->handle()});
        return;
    }
    DestroyNow(object);
}

void World::DestroyNow(Object* object) {
    if (auto* g = dynamic_cast<GameObject*>(object))
        DestroyObjectNow(g);
    else if (auto* c = dynamic_cast<Component*>(object))
        DestroyComponentNow(c, true);
}

// OnDisable runs only if the component was enabled, and OnDestroy only if Awake had run. Both
// flags are read before the state changes.
void World::DestroyComponentNow(Component* c, bool /*detachFromList*/) {
    if (c->IsDestroyed()) return;
    bool wasEnabled = c->_enabledState;
    bool wasAwake = c->_awoken;
    std::string type = c->TypeName();
    // Marked before the callbacks, so one that destroys this component again returns at the check
    // above.
    c->MarkDestroyed();
    _anyDestroyed = true;
    // Pending calls, routines and tweens end before the last callbacks, so none of those fires on
    // a component that is already gone.
    _scheduler->CancelAll(c);
    _routines->StopAll(c);
    _tweens->KillTarget(c, false);
    if (wasEnabled) {
        c->_enabledState = false;
        Guard(type + ".OnDisable", [c] { c->OnDisable(); });
    }
    if (wasAwake) Guard(type + ".OnDestroy", [c] { c->OnDestroy(); });
}

void World::DestroyObjectNow(GameObject* g) {
    if (g->IsDestroyed()) return;
    // Every object of the subtree is marked before any callback runs, so a
    // callback cannot reach a half-destroyed subtree through a Ref to an object.
    std::vector<GameObject*> subtree;
    std::function<void(GameObject*)> collect = [&](GameObject* o) {
        subtree.push_back(o);
        for (GameObject* ch : o->transform._children)
            if (!ch->IsDestroyed()) collect(ch);
    };
    collect(g);
    // Collected while unmarked, because DestroyComponentNow returns at once for a marked component
    // and would skip its callbacks.
    std::vector<Component*> comps;
    for (GameObject* o : subtree)
        for (auto& c : o->_components)
            if (!c->IsDestroyed()) comps.push_back(c.get());
    for (GameObject* o : subtree) {
        o->MarkDestroyed();
        _tweens->KillTarget(o, false);
        _scheduler->CancelAll(o);
    }
    _anyDestroyed = true;
    // Components are marked one at a time, so an earlier one's callback can still reach a later
    // one. If it destroys that one, the later turn does nothing.
    for (Component* c : comps) DestroyComponentNow(c, true);
}

// The flag goes on the topmost ancestor, because a scene unload looks only at roots. The whole
// tree therefore survives with the object.
void World::DontDestroyOnLoad(GameObject* object) {
    if (!object || object->IsDestroyed()) return;
    GameObject* root = object;
    while (root->transform.parent()) root = root->transform.parent();
    root->_persistent = true;
}

std::vector<GameObject*> World::RootObjects() const {
    std::vector<GameObject*> roots;
    for (auto& o : _objects)
        if (!o->IsDestroyed() && !o->transform.parent()) roots.push_back(o.get());
    return roots;
}

// The leading slash is optional. "/Canvas/Menu/Play" looks for a root "Canvas" and hands
// "Menu/Play" to its transform.
GameObject* World::Find(const std::string& path) const {
    std::string p = path;
    if (!p.empty() && p[0] == '/') p = p.substr(1);
    size_t slash = p.find('/');
    std::string rootName = p.substr(0, slash);
    for (GameObject* r : RootObjects())
        if (r->name == rootName) {
            if (slash == std::string::npos) return r;
            // Roots may share a name, so one that lacks the rest of the path does not end the
            // search.
            if (GameObject* f = r->transform.Find(p.substr(slash + 1))) return f;
        }
    return nullptr;
}

// Marks without OnDisable or OnDestroy. Children are not followed, so the caller has to list every
// object that should go.
void World::DiscardObjects(const std::vector<GameObject*>& objects) {
    for (GameObject* g : objects) {
        for (auto& c : g->_components) c->MarkDestroyed();
        g->MarkDestroyed();
    }
    _anyDestroyed = true;  // reclaimed at the end of the frame, never mid-callback
}

void World::ReclaimDestroyed() {
    if (!_anyDestroyed) return;
    _anyDestroyed = false;
    auto gone = [](Component* c) { return c->IsDestroyed(); };
    // This list, the type lists and _unstarted hold raw pointers, so they are pruned while the
    // components can still be asked whether they are destroyed.
    _components.erase(std::remove_if(_components.begin(), _components.end(), gone), _components.end());
    for (auto& [type, list] : _typeLists) list->Prune();
    _unstarted.erase(std::remove_if(_unstarted.begin(), _unstarted.end(), gone), _unstarted.end());
    for (auto& o : _objects) {
        if (o->IsDestroyed()) continue;
        auto& cs = o->_components;
        cs.erase(std::remove_if(cs.begin(), cs.end(), [](auto& c) { return c->IsDestroyed(); }), cs.end());
        auto& ch = o->transform._children;
        ch.erase(std::remove_if(ch.begin(), ch.end(), [](GameObject* g) { return g->IsDestroyed(); }),
                 ch.end());
    }
    for (auto& o : _objects)
        if (o->IsDestroyed() && o->transform._parent && !o->transform._parent->IsDestroyed()) {
            auto& ch = o->transform._parent->transform._children;
            ch.erase(std::remove(ch.begin(), ch.end(), o.get()), ch.end());
        }
    // Frees the destroyed objects, last of all, once the lists above and the living parents no
    // longer point at them.
    _objects.erase(std::remove_if(_objects.begin(), _objects.end(), [](auto& o) { return o->IsDestroyed(); }),
                   _objects.end());
}

// --- scenes

bool World::LoadBuild(const std::string& buildFile) {
    // Text that does not parse, a missing list and an entry that is not a string all become a
    // LoadError, so each ends as one logged line and false.
    try {
        std::string error;
        auto parsed = JsonText::Parse(_assets.ReadText(buildFile), &error);
        if (!parsed) throw LoadError(buildFile + ": not valid JSON: " + error);
        auto& j = *parsed;
        if (!j.contains("scenes") || !j["scenes"].is_array())
            throw LoadError(buildFile + ": no \"scenes\" list");
        _sceneFiles.clear();
        for (auto& s : j["scenes"]) {
            if (!s.is_string()) throw LoadError(buildFile + ": scene entries must be file names");
            _sceneFiles.push_back(s.get<std::string>());
        }
        return true;
    } catch (const nlohmann::json::exception& e) {
        Log::Error(buildFile + ": " + e.what());
    } catch (const LoadError& e) {
        Log::Error(e.what());
    }
    return false;
}

void World::LoadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= sceneCount()) {
        Log::Error("Scene with build index " + std::to_string(buildIndex) +
                   " couldn't be loaded because it is not in the build (" + std::to_string(sceneCount()) +
                   " scenes)");
        return;
    }
    // Only a request: the switch happens late in Step, in a frame that is not frozen. A second
    // call before then replaces this one.
    _pendingScene = buildIndex;
    // Its pictures decode while this frame plays out; the load takes the parsed file.
    auto parsed = SceneLoader::PreloadScene(*this, _sceneFiles[static_cast<size_t>(buildIndex)]);
    _parsedScene = parsed ? std::make_unique<ParsedScene>(std::move(*parsed)) : nullptr;
}

bool World::LoadSceneFile(const std::string& relPath) {
    return LoadSceneFile(relPath, nullptr);
}

bool World::LoadSceneFile(const std::string& relPath, ParsedScene* parsed) {
    try {
        SceneLoader::LoadScene(*this, relPath, parsed);
        return true;
    } catch (const LoadError& e) {
        Log::Error(std::string("Scene load failed: ") + e.what());
        return false;
    }
}

void World::DoSceneLoad(int index) {
    // OnDisable and OnDestroy may create objects (effects, debris); they belong
    // to the scene that is going, so destroy again until none is left.
    constexpr int kPasses = 16;
    // Rounds 0 to 15 destroy what they find; if round 16 still finds roots, they are logged and
    // stay. RootObjects leaves out marked objects, so each round sees only what the previous one's
    // callbacks created.
    for (int pass = 0;; ++pass) {
        std::vector<GameObject*> doomed;
        for (GameObject* root : RootObjects())
            if (!root->_persistent) doomed.push_back(root);
        if (doomed.empty()) break;
        if (pass == kPasses) {
            Log::Error("Scene unload: objects kept creating objects while the scene was unloading; " +
                       std::to_string(doomed.size()) + " left in the new scene (the first is '" +
                       doomed.front()->name + "')");
            break;
        }
        for (GameObject* root : doomed) DestroyObjectNow(root);
    }
    // Frees the old scene before the new one is read.
    ReclaimDestroyed();
    // Set before the load, so code that runs during it already reads the new index. A failed load
    // keeps the index and sets _sceneLoadFailed.
    _activeScene = index;
    ++_sceneLoads;
    // Taken out first, so a LoadScene call made during the load can store its own parsed file.
    const std::unique_ptr<ParsedScene> parsed = std::move(_parsedScene);
    _sceneLoadFailed = !LoadSceneFile(_sceneFiles[static_cast<size_t>(index)], parsed.get());
}

// --- suspension

struct World::SuspensionState {
    struct Entry {
        uint64_t id;
        std::string why;
        // Tells a suspension made without a root, which holds until released, from one whose root
        // has since been destroyed and holds no longer.
        bool hasRoot;
        Ref<GameObject> root;
        // A view of game objects counts while it is there to be seen.
        bool Holds() const { return !hasRoot || (root && root->activeInHierarchy()); }
    };
    std::vector<Entry> entries;
    // Starts at 1 because id 0 marks a Suspension that holds nothing.
    uint64_t next = 1;
};

World::Suspension::Suspension(Suspension&& other) noexcept
    : _state(std::move(other._state)), _id(std::exchange(other._id, 0)) {}

World::Suspension& World::Suspension::operator=(Suspension&& other) noexcept {
    if (this != &other) {
        // Gives up its own entry before taking the other's, which would otherwise stay in the list
        // with nobody to release it.
        Release();
        _state = std::move(other._state);
        _id = std::exchange(other._id, 0);
    }
    return *this;
}

void World::Suspension::Release() {
    // The state is held weakly, so a Suspension may outlive its world. A second Release finds no
    // state and does nothing.
    if (auto state = _state.lock()) {
        auto it = std::find_if(state->entries.begin(), state->entries.end(),
                               [this](const SuspensionState::Entry& e) { return e.id == _id; });
        if (it != state->entries.end()) {
            Log::Info("World: game resumed (" + it->why + " gone)");
            state->entries.erase(it);
        }
    }
    _state.reset();
    _id = 0;
}

bool World::Suspension::held() const {
    auto state = _state.lock();
    return state && std::any_of(state->entries.begin(), state->entries.end(),
                                [this](const SuspensionState::Entry& e) { return e.id == _id; });
}

World::Suspension World::Suspend(std::string why, GameObject* inputRoot) {
    const uint64_t id = _suspensions->next++;
    Log::Info("World: game suspended (" + why + " up)");
    _suspensions->entries.push_back({id, std::move(why), inputRoot != nullptr, Ref<GameObject>(inputRoot)});
    return Suspension(_suspensions, id);
}

bool World::suspended() const {
    return std::any_of(_suspensions->entries.begin(), _suspensions->entries.end(),
                       [](const SuspensionState::Entry& e) { return e.Holds(); });
}

// Null has two meanings: nothing suspends the game, or the newest holding view came without a
// root. suspended() tells them apart.
GameObject* World::suspendedInputRoot() const {
    // The newest view is on top.
    for (auto it = _suspensions->entries.rbegin(); it != _suspensions->entries.rend(); ++it)
        if (it->Holds()) return it->hasRoot ? it->root.Get() : nullptr;
    return nullptr;
}

// --- frame

void World::AddSystem(Phase phase, std::string name, std::function<void(World&)> fn, bool keepsRunning) {
    _systems.push_back(std::make_shared<System>(System{phase, std::move(name), std::move(fn), keepsRunning}));
}

void World::RegisterGlobalSystem(Phase phase, int order, std::string name, std::function<void(World&)> fn,
                                 bool keepsRunning) {
    std::vector<GlobalSystem>& systems = GlobalSystems();
    for (const GlobalSystem& s : systems) {
        if (s.name == name) throw ArgumentOutOfRangeError("name", name + " (registered twice)");
        if (s.phase == phase && s.order == order)
            throw ArgumentOutOfRangeError("order", std::to_string(order) + " (" + name + " and " + s.name +
                                                       " share a slot of one phase)");
    }
    // Finds the first entry that must come after the new one. With orders 10 and 30 in a phase, 20
    // goes in before 30; a phase's highest order goes in before the next phase's entries.
    auto at = std::find_if(systems.begin(), systems.end(), [&](const GlobalSystem& s) {
        return s.phase == phase ? s.order > order : s.phase > phase;
    });
    systems.insert(at, {phase, order, std::move(name), std::move(fn), keepsRunning});
}

void World::RunSystems(Phase phase, bool frozen) {
    // Indexed, with the size read each time, because a system may call AddSystem and move the
    // vector. One added to the running phase still gets its turn in this pass.
    for (size_t i = 0; i < _systems.size(); ++i)
        if (_systems[i]->phase == phase && (!frozen || _systems[i]->keepsRunning)) {
            std::shared_ptr<System> sys = _systems[i];
            Guard(sys->name, [&] { sys->fn(*this); });
        }
}

void World::RunDelayedDestroys() {
    if (_delayedDestroys.empty()) return;
    std::vector<DelayedDestroy> due;
    // Moves what is not yet due to the front and keeps the request order on both sides. The small
    // tolerance absorbs rounding: something due at 12.5 goes when the clock reads 12.4999999999.
    auto it = std::stable_partition(_delayedDestroys.begin(), _delayedDestroys.end(),
                                    [&](const DelayedDestroy& d) { return d.due > _clock.time + 1e-9; });
    // Taken out before any is destroyed, since an OnDestroy may ask for another delayed destroy
    // and change the list.
    due.assign(it, _delayedDestroys.end());
    _delayedDestroys.erase(it, _delayedDestroys.end());
    for (auto& d : due)
        if (d.target && d.target->ptr) DestroyNow(d.target->ptr);
}

void World::RunStarts() {
    // Only components that existed when this phase began.
    if (_unstarted.empty()) return;
    std::vector<Component*>& pending = _startScratch;
    // _unstarted becomes the empty scratch list, so components added by a Start wait there for the
    // next frame, and both vectors keep their memory.
    pending.swap(_unstarted);
    for (size_t i = 0; i < pending.size(); ++i) {
        Component* c = pending[i];
        if (c->IsDestroyed()) continue;
        if (!c->isActiveAndEnabled()) {
            // Not active yet: it goes back in the list and is tried again each frame until it can
            // start.
            _unstarted.push_back(c);
            continue;
        }
        c->_started = true;
        GuardLazy([c] { return c->TypeName() + ".Start"; }, [c] { c->Start(); });
    }
    pending.clear();
}

void World::RunUpdates() {
    // Components added by an Update lie beyond this count. One added by a Start in this frame is
    // within it but not yet _started, so it is skipped.
    size_t count = _components.size();
    for (size_t i = 0; i < count && i < _components.size(); ++i) {
        Component* c = _components[i];
        if (c->IsDestroyed() || !c->_started || !c->isActiveAndEnabled()) continue;
        GuardLazy([c] { return c->TypeName() + ".Update"; }, [c] { c->Update(); });
    }
}

void World::Step(double realDelta) {
    World* saved = g_current;
    g_current = this;
    if (!(realDelta >= 0)) realDelta = 0;  // negative or not a number: no time passes
    // Decided once: a frame that begins under a covering view stays frozen
    // even if the view goes in it, so the first frame after it is a whole one.
    const bool frozen = suspended();
    _clock.unscaledDeltaTime = realDelta;
    _clock.unscaledTime += realDelta;
    // The cap applies before the scale: a delta of 0.5 with a maximum of 0.1 and a scale of 2
    // gives 0.2, while unscaled time gains the full 0.5.
    _clock.deltaTime = frozen ? 0 : std::min(realDelta, _clock.maximumDeltaTime) * _clock.timeScale;
    _clock.time += _clock.deltaTime;
    ++_clock.frameCount;
    // Stamped before any system or callback runs, so their lines carry this frame's number.
    Log::SetFrameStamp(_clock.time, _clock.frameCount);

    _input.Latch();
    RunSystems(Phase::Overlay, frozen);
    RunSystems(Phase::Input, frozen);
    if (!frozen) {
        RunStarts();
        RunUpdates();
    }
    RunSystems(Phase::PostUpdate, frozen);
    if (!frozen) {
        // Scheduled calls, delayed destroys, routines and tweens follow the updates in this order,
        // so a delayed destroy ends its target's routines and tweens before they step.
        _scheduler->Run(_clock.time);
        RunDelayedDestroys();
        _routines->Step(_clock.time, _clock.unscaledTime, _clock.frameCount);
        _tweens->Step(_clock.deltaTime, _clock.unscaledDeltaTime);
    }
    // What an SDK posts while its view is up waits for the first frame after.
    if (!frozen && !suspended()) _queue->Drain();
    RunSystems(Phase::LateUpdate, frozen);

    // Follows the LateUpdate systems, so pointers taken earlier in the frame stay valid through
    // them.
    ReclaimDestroyed();
    if (_pendingScene >= 0 && !frozen) {
        int index = _pendingScene;
        // Cleared before the load, so a scene requested during it stays pending for a later frame.
        _pendingScene = -1;
        DoSceneLoad(index);
    }
    RunSystems(Phase::EndOfFrame, frozen);
    // Stepping a world while another is current puts that one back; with none before, this world
    // stays current.
    g_current = saved ? saved : this;
}

void World::SetApplicationFocus(bool hasFocus) {
    _hasFocus = hasFocus;
    // Works on a copy, because handlers may add components. Those get no call for this change, and
    // destroyed ones are skipped.
    std::vector<Component*> snapshot = _components;
    for (Component* c : snapshot)
        if (!c->IsDestroyed() && c->isActiveAndEnabled())
            GuardLazy([c] { return c->TypeName() + ".OnApplicationFocus"; },
                      [c, hasFocus] { c->OnApplicationFocus(hasFocus); });
}

// The two directions mirror each other: focus goes before the pause starts, and returns only after
// the pause has ended.
void World::SetApplicationActive(bool active) {
    if (!active) {
        SetApplicationFocus(false);
        SetApplicationPause(true);
    } else {
        SetApplicationPause(false);
        SetApplicationFocus(true);
    }
}

void World::SetApplicationPause(bool paused) {
    // Step does not read _paused; whether frames go on is up to whoever calls it.
    _paused = paused;
    std::vector<Component*> snapshot = _components;
    for (Component* c : snapshot)
        if (!c->IsDestroyed() && c->isActiveAndEnabled())
            GuardLazy([c] { return c->TypeName() + ".OnApplicationPause"; },
                      [c, paused] { c->OnApplicationPause(paused); });
}

// --- shorthands

void Destroy(Object* object, double delay) {
    // Uses the object's own world, which need not be the current one.
    if (object && !object->IsDestroyed()) object->world().Destroy(object, delay);
}
void DontDestroyOnLoad(GameObject* object) {
    if (object) object->world().DontDestroyOnLoad(object);
}
GameObject* Instantiate(const Prefab& prefab, GameObject* parent) {
    // A prefab belongs to no world, so this takes the current one and throws NullReferenceError
    // when there is none.
    return World::Current().Instantiate(prefab, parent);
}

void SceneManager::LoadScene(int buildIndex) {
    World::Current().LoadScene(buildIndex);
}
int SceneManager::sceneCountInBuildSettings() {
    return World::Current().sceneCount();
}
int SceneManager::GetActiveSceneBuildIndex() {
    return World::Current().activeSceneIndex();
}

}  // namespace engine
