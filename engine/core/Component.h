// Base class of behaviour attached to a GameObject.
//
// Lifecycle: Awake when created on an active object (for an inactive one,
// when it first becomes active); OnEnable whenever it becomes enabled and
// active in the hierarchy; Start once, on the first frame it is enabled,
// before its first Update; OnDisable when it stops being so (destruction and
// scene unload included); OnDestroy when destroyed, if it was awake.
// Delayed calls keep running while disabled and die with the component.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace engine {

class Routine;
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

class Component : public Object {
  public:
    Component() = default;
    ~Component() override = default;

    GameObject* gameObject() const { return _gameObject; }
    Transform& transform() const { return _gameObject->transform; }

    bool enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const {
        return _gameObject->GetComponent<T>();
    }

    // The registered type name, or the C++ name when not registered.
    std::string TypeName() const;

    // Delayed calls of this component's registered operations by name, on scaled game time.
    void Invoke(std::string_view operation, double seconds);
    void InvokeRepeating(std::string_view operation, double firstDelay, double interval);
    void CancelInvoke(std::string_view operation);
    void CancelInvoke();
    bool IsInvoking(std::string_view operation) const;

    // Starts a routine owned by this component. It runs at once up to its
    // first wait; it stops when the component is destroyed or its object is
    // deactivated.
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(RoutineHandle handle);
    void StopAllCoroutines();

    virtual void Awake() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationFocus(bool /*hasFocus*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    // A pointer press / release on this object's collider.
    virtual void OnMouseDown() {}
    virtual void OnMouseUp() {}
    // The object's renderer is no longer seen by any camera.
    virtual void OnBecameInvisible() {}

  private:
    friend class World;
    friend class GameObject;
    friend class SceneLoader;
    GameObject* _gameObject = nullptr;
    bool _enabled = true;
    bool _awoken = false;
    bool _enabledState = false;  // OnEnable delivered, OnDisable not yet
    bool _started = false;
    bool _registered = false;
};

}  // namespace engine
