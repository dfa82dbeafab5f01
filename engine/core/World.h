// One running game: its objects, clocks, delayed calls, routines, tweens,
// scenes and per-frame systems. Everything here runs on the main thread.
//
// One frame, in order: clocks; input latch, Overlay and Input systems; Start of
// components not started yet; Update in creation order; PostUpdate systems
// (physics); delayed calls that are due; delayed destroys; routines; tweens;
// posted async results; LateUpdate systems; reclaiming destroyed objects and
// a pending scene load; EndOfFrame systems (visibility). Rendering follows,
// driven by the front-end.
//
// Suspension: while an outside SDK's full-screen view covers the game (an ad
// card), the game stands still as a phone pauses an app under an ad's own
// activity. A frame that begins suspended moves the real clock only and runs
// only the systems registered to keep running (the overlay's input, the
// SDKs' own timers): no Start, Update, delayed call, routine, tween, delayed
// destroy, posted work or scene load, and the scaled clock stands still. A
// frame in which a suspension begins runs to its end, except for posted work:
// what the SDKs post while their view is up runs, in order, on the first
// frame after it, and a real-time wait that spans the view ends on that frame.
//
// Every callback into game code runs inside an error boundary: an exception
// is logged with where it came from and the frame goes on.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/data/AssetStore.h"
#include "engine/time/Time.h"

namespace engine {

class Scheduler;
class RoutineRunner;
class TweenRunner;
struct Prefab;
struct ParsedScene;

class World {
  public:
    // Overlay runs right after the input latch, before every Input system.
    enum class Phase { Overlay, Input, PostUpdate, LateUpdate, EndOfFrame };

    struct Options {
        std::vector<std::filesystem::path> contentRoots;  // default: the shipped content folders
    };

    World();
    explicit World(Options options);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world game code talks to (the most recently created live one).
    static World& Current();
    static World* CurrentOrNull();

    // --- objects
    GameObject* CreateGameObject(std::string name, GameObject* parent = nullptr);
    // A fresh copy of a template; on a load error logs it and returns null.
    GameObject* Instantiate(const Prefab& prefab, GameObject* parent = nullptr);
    // Destroys now (delay 0) or after `delay` seconds of game time.
    void Destroy(Object* object, double delay = 0);
    void DontDestroyOnLoad(GameObject* object);
    std::vector<GameObject*> RootObjects() const;
    // "/A/B" or "A/B": a root by name, then descendants by name.
    GameObject* Find(const std::string& path) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
    // Every live component, in creation order.
    const std::vector<Component*>& components() const { return _components; }
    // A component of type T (or derived from it) and the same pointer as T.
    template <class T>
    struct Typed {
        Component* component;
        T* as;
    };
    // The components that are T, in creation order: the subsequence of
    // components() a dynamic_cast scan would find, kept as components are
    // attached and reclaimed, so a per-frame query costs its matches and not
    // the whole world. Destroyed ones stay until the end of the frame (check
    // IsDestroyed). Do not add components while walking it; copy it first.
    template <class T>
    const std::vector<Typed<T>>& ComponentsOfType() const;

    // --- scenes (build.json lists the scene files by build index)
    bool LoadBuild(const std::string& buildFile = "build.json");
    int sceneCount() const { return static_cast<int>(_sceneFiles.size()); }
    int activeSceneIndex() const { return _activeScene; }
    // The scene files of build.json, by build index.
    const std::vector<std::string>& sceneFiles() const { return _sceneFiles; }
    // Replaces the current scene at the end of this frame.
    void LoadScene(int buildIndex);
    // Loads a scene file at once, next to what exists (tests, tools).
    bool LoadSceneFile(const std::string& relPath);
    uint64_t sceneLoadCount() const { return _sceneLoads; }
    // True when the last scene load by build index failed (the error is logged).
    bool sceneLoadFailed() const { return _sceneLoadFailed; }

    // --- frame
    void Step(double realDelta);
    // `keepsRunning`: the system also runs in suspended frames (it serves a
    // view above the game, not the game).
    void AddSystem(Phase phase, std::string name, std::function<void(World&)> fn, bool keepsRunning = false);
    // A system that every world created afterwards gets, registered by its
    // module's registration function. Within a phase systems run by `order`
    // (engine/core/SystemOrder.h), lowest first; a phase slot or a name taken
    // twice throws ArgumentOutOfRangeError, so no order is left to chance.
    static void RegisterGlobalSystem(Phase phase, int order, std::string name, std::function<void(World&)> fn,
                                     bool keepsRunning = false);

    // --- suspension (see the top of this file)
    struct SuspensionState;
    // Held by whoever put the covering view up; the suspension ends when it is
    // released or destroyed (also after the world has gone).
    class Suspension {
      public:
        Suspension() = default;
        Suspension(Suspension&& other) noexcept;
        Suspension& operator=(Suspension&& other) noexcept;
        Suspension(const Suspension&) = delete;
        Suspension& operator=(const Suspension&) = delete;
        ~Suspension() { Release(); }
        void Release();
        bool held() const;

      private:
        friend class World;
        Suspension(std::weak_ptr<SuspensionState> state, uint64_t id) : _state(std::move(state)), _id(id) {}
        std::weak_ptr<SuspensionState> _state;
        uint64_t _id = 0;
    };
    // `why` names the view in the log. With `inputRoot` the view is made of
    // game objects (the house interstitial): its widgets keep taking the
    // pointer, and the suspension lapses while that object is destroyed or
    // hidden, so a view that goes away another way cannot freeze the game.
    [[nodiscard]] Suspension Suspend(std::string why, GameObject* inputRoot = nullptr);
    bool suspended() const;
    // The object whose widgets take the pointer while suspended, or null.
    GameObject* suspendedInputRoot() const;

    void SetApplicationFocus(bool hasFocus);
    void SetApplicationPause(bool paused);
    // The app going to the background (false) or coming back, in a phone's
    // order: focus lost, then paused; resumed, then focus regained.
    void SetApplicationActive(bool active);
    bool hasFocus() const { return _hasFocus; }

    // --- services
    Clock& clock() { return _clock; }
    const Clock& clock() const { return _clock; }
    InputState& input() { return _input; }
    Scheduler& scheduler() { return *_scheduler; }
    RoutineRunner& routines() { return *_routines; }
    TweenRunner& tweens() { return *_tweens; }
    AssetStore& assets() { return _assets; }
    const std::shared_ptr<MainThreadQueue>& mainQueue() const { return _queue; }

    // Per-world state of a module, created on first use.
    template <class T>
    T& Service() {
        auto it = _services.find(typeid(T));
        if (it == _services.end()) it = _services.emplace(typeid(T), std::make_shared<T>()).first;
        return *std::static_pointer_cast<T>(it->second);
    }

    // Runs fn inside the error boundary; `where` names the callback in the log.
    template <class F>
    static bool Guard(const char* where, F&& fn) {
        return GuardLazy([where] { return std::string(where); }, fn);
    }
    template <class F>
    static bool Guard(const std::string& where, F&& fn) {
        return GuardLazy([&where] { return where; }, fn);
    }
    // As Guard, building the name only when something escapes (hot paths).
    template <class N, class F>
    static bool GuardLazy(N&& name, F&& fn) {
        try {
            fn();
            return true;
        } catch (const std::exception& e) {
            ReportEscaped(name(), e.what());
        } catch (...) {
            ReportEscaped(name(), nullptr);
        }
        return false;
    }
    static void ReportEscaped(const std::string& where, const char* what);

    // --- used by GameObject, Component and loaders
    GameObject* CreateObjectRaw(std::string name, GameObject* parent);
    void OnComponentAttached(Component* c, bool runLifecycle);
    // Delivers Awake/OnEnable/OnDisable as the component's state requires.
    void RefreshComponent(Component* c);
    void RefreshSubtree(GameObject* root);
    // Removes a failed load's objects without any lifecycle call.
    void DiscardObjects(const std::vector<GameObject*>& objects);

  private:
    void DestroyNow(Object* object);
    void DestroyComponentNow(Component* c, bool detachFromList);
    void DestroyObjectNow(GameObject* g);
    // In a frozen frame only the systems that keep running run.
    void RunSystems(Phase phase, bool frozen);
    void RunStarts();
    void RunUpdates();
    void ReclaimDestroyed();
    void DoSceneLoad(int index);
    bool LoadSceneFile(const std::string& relPath, ParsedScene* parsed);
    void RunDelayedDestroys();

    Clock _clock;
    InputState _input;
    std::unique_ptr<Scheduler> _scheduler;
    std::unique_ptr<RoutineRunner> _routines;
    std::unique_ptr<TweenRunner> _tweens;
    AssetStore _assets;
    std::shared_ptr<MainThreadQueue> _queue;

    std::vector<std::unique_ptr<GameObject>> _objects;
    std::vector<Component*> _components;
    // One list per type asked for by ComponentsOfType, filled from the first ask on.
    struct TypeListBase {
        virtual ~TypeListBase() = default;
        virtual void Offer(Component* c) = 0;
        virtual void Prune() = 0;
        virtual void Clear() = 0;
    };
    template <class T>
    struct TypeList final : TypeListBase {
        std::vector<Typed<T>> items;
        void Offer(Component* c) override {
            if (T* t = dynamic_cast<T*>(c)) items.push_back({c, t});
        }
        void Prune() override {
            std::erase_if(items, [](const Typed<T>& e) { return e.component->IsDestroyed(); });
        }
        void Clear() override { items.clear(); }
    };
    mutable std::unordered_map<std::type_index, std::unique_ptr<TypeListBase>> _typeLists;
    std::vector<Component*> _unstarted;
    bool _anyDestroyed = false;
    struct DelayedDestroy {
        double due;
        std::shared_ptr<HandleBlock> target;
    };
    std::vector<DelayedDestroy> _delayedDestroys;

    struct System {
        Phase phase;
        std::string name;
        std::function<void(World&)> fn;
        bool keepsRunning = false;
    };
    std::vector<std::shared_ptr<System>> _systems;  // shared: a system may add systems while running
    std::vector<Component*> _startScratch;
    std::unordered_map<std::type_index, std::shared_ptr<void>> _services;

    std::vector<std::string> _sceneFiles;
    int _activeScene = -1;
    int _pendingScene = -1;
    // The pending scene's file as parsed when its load was asked for (until that load).
    std::unique_ptr<ParsedScene> _parsedScene;
    uint64_t _sceneLoads = 0;
    bool _sceneLoadFailed = false;
    bool _hasFocus = true;
    bool _paused = false;
    std::shared_ptr<SuspensionState> _suspensions;
};

template <class T>
const std::vector<World::Typed<T>>& World::ComponentsOfType() const {
    auto it = _typeLists.find(typeid(T));
    if (it == _typeLists.end()) {
        auto list = std::make_unique<TypeList<T>>();
        for (Component* c : _components) list->Offer(c);
        it = _typeLists.emplace(typeid(T), std::move(list)).first;
    }
    return static_cast<const TypeList<T>&>(*it->second).items;
}

template <class T>
T* World::FindObjectOfType(bool includeInactive) const {
    for (const Typed<T>& e : ComponentsOfType<T>())
        if (!e.component->IsDestroyed() &&
            (includeInactive || e.component->gameObject()->activeInHierarchy()))
            return e.as;
    return nullptr;
}

template <class T>
std::vector<T*> World::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    for (const Typed<T>& e : ComponentsOfType<T>())
        if (!e.component->IsDestroyed() &&
            (includeInactive || e.component->gameObject()->activeInHierarchy()))
            out.push_back(e.as);
    return out;
}

// Game-code shorthands on the current world.
void Destroy(Object* object, double delay = 0);
template <class T>
void Destroy(const Ref<T>& ref, double delay = 0) {
    if (ref) Destroy(ref.Get(), delay);
}
void DontDestroyOnLoad(GameObject* object);
GameObject* Instantiate(const Prefab& prefab, GameObject* parent = nullptr);
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    return World::Current().FindObjectOfType<T>(includeInactive);
}

class SceneManager {
  public:
    static void LoadScene(int buildIndex);
    static int sceneCountInBuildSettings();
    static int GetActiveSceneBuildIndex();
};

}  // namespace engine
