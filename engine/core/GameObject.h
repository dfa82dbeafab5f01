// A scene object: name, active flag, hierarchy, transform and components.
// Objects are owned by their world; parents refer to children by pointer
// only while both live (destroying a parent destroys its children).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace engine {

class Component;
class GameObject;

// Position and scale without rotation: world = parent.world + parent.scale * local.
class Transform {
  public:
    explicit Transform(GameObject& owner) : _owner(owner) {}

    Vec3 localPosition;
    Vec3 localScale = Vec3::One();

    Vec3 position() const;
    void SetPosition(Vec3 world);
    Vec3 lossyScale() const;

    GameObject* parent() const { return _parent; }
    // worldPositionStays keeps the world position (and scale) across the move.
    void SetParent(GameObject* newParent, bool worldPositionStays = true);
    const std::vector<GameObject*>& children() const { return _children; }
    int childCount() const { return static_cast<int>(_children.size()); }
    GameObject* GetChild(int index) const;
    // Finds a descendant by a slash-separated path of names ("Panel/Title").
    GameObject* Find(const std::string& path) const;
    GameObject& gameObject() const { return _owner; }

  private:
    friend class World;
    friend class GameObject;
    GameObject& _owner;
    GameObject* _parent = nullptr;
    std::vector<GameObject*> _children;
};

class GameObject final : public Object {
  public:
    explicit GameObject(std::string name);
    ~GameObject() override;

    std::string name;
    Transform transform{*this};
    std::string tag;

    bool activeSelf() const { return _activeSelf; }
    bool activeInHierarchy() const;
    // Shows or hides the object; Awake/OnEnable/OnDisable follow for the subtree.
    void SetActive(bool active);

    template <class T>
    T* GetComponent() const {
        for (auto& c : _components)
            if (!IsGone(c.get()))
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : _components)
            if (!IsGone(c.get()))
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    // Creates a component; its Awake and OnEnable run at once when the object
    // is active in the hierarchy.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        AttachComponent(std::move(c), true);
        return raw;
    }
    // Adds without running the lifecycle (loaders set fields first).
    Component* AttachComponent(std::unique_ptr<Component> c, bool runLifecycle);

    const std::vector<std::unique_ptr<Component>>& components() const { return _components; }
    std::string Path() const;

  private:
    friend class World;
    friend class Transform;
    friend class SceneLoader;
    static bool IsGone(const Component* c);
    bool _activeSelf = true;
    bool _persistent = false;  // survives scene loads
    uint64_t _sceneGeneration = 0;
    std::vector<std::unique_ptr<Component>> _components;
};

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (GameObject* child : transform.children())
        if (!child->IsDestroyed())
            if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy()) return out;
    for (T* t : GetComponents<T>()) out.push_back(t);
    for (GameObject* child : transform.children())
        if (!child->IsDestroyed())
            for (T* t : child->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
    return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const GameObject* g = this; g; g = g->transform.parent())
        if (auto* t = g->GetComponent<T>()) return t;
    return nullptr;
}

}  // namespace engine
