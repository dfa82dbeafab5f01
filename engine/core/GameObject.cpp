/*
 * Implements the object tree: world positions and scales computed on demand up the parent chain,
 * reparenting, path lookup, activation and component ownership. Nothing in world space is cached,
 * so moving a parent shows in its descendants at the next read. Changes to parent, active flag or
 * components are reported to the world, if there is one, after the object's own fields are
 * updated.
 */
#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/World.h"

namespace engine {

Vec3 Transform::position() const {
    if (!_parent) return localPosition;
    // With the parent at 10 and scale 2, a local 3 gives 10 + 2 * 3 = 16 on that axis.
    return _parent->transform.position() + Scale(_parent->transform.lossyScale(), localPosition);
}

Vec3 Transform::lossyScale() const {
    if (!_parent) return localScale;
    return Scale(_parent->transform.lossyScale(), localScale);
}

void Transform::SetPosition(Vec3 world) {
    if (!_parent) {
        localPosition = world;
        return;
    }
    Vec3 ps = _parent->transform.lossyScale();
    Vec3 d = world - _parent->transform.position();
    // Inverse of position(): world 16 gives (16 - 10) / 2 = 3. An axis whose parent scale is 0
    // gets 0 instead of a division by zero.
    localPosition = {ps.x != 0 ? d.x / ps.x : 0, ps.y != 0 ? d.y / ps.y : 0, ps.z != 0 ? d.z / ps.z : 0};
}

void Transform::SetParent(GameObject* newParent, bool worldPositionStays) {
    if (newParent == _parent) return;
    // A destroyed parent is freed at the end of the frame; a live child must not follow it.
    if (newParent && newParent->IsDestroyed())
        throw NullReferenceError("The parent '" + newParent->name + "' has been destroyed");
    // Starts at the new parent itself, so self-parenting is refused too. A cycle would make the
    // walks up the parent chain endless, and checking before any change leaves the tree intact
    // when this throws.
    for (GameObject* p = newParent; p; p = p->transform._parent)
        if (p == &_owner) throw ArgumentOutOfRangeError("parent", "an object inside its own subtree");
    // Both read the old parent chain, so they are taken before the relinking.
    Vec3 worldPos = position();
    Vec3 worldScale = lossyScale();
    if (_parent) {
        auto& siblings = _parent->transform._children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), &_owner), siblings.end());
    }
    _parent = newParent;
    if (_parent) _parent->transform._children.push_back(&_owner);
    if (worldPositionStays) {
        SetPosition(worldPos);
        Vec3 ps = _parent ? _parent->transform.lossyScale() : Vec3::One();
        localScale = {ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                      ps.z != 0 ? worldScale.z / ps.z : 0};
    }
    if (_owner._world) _owner._world->RefreshSubtree(&_owner);
}

GameObject* Transform::GetChild(int index) const {
    if (index < 0 || index >= static_cast<int>(_children.size())) throw IndexOutOfRangeError();
    return _children[static_cast<size_t>(index)];
}

GameObject* Transform::Find(const std::string& path) const {
    const Transform* t = this;
    size_t start = 0;
    // For "Panel/Title" the first pass takes "Panel" and moves start to 6, the second takes
    // "Title" and returns it. Only the first live child with a matching name is followed, without
    // backtracking to a namesake.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        GameObject* next = nullptr;
        for (GameObject* c : t->_children)
            if (!c->IsDestroyed() && c->name == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        if (end == std::string::npos) return next;
        t = &next->transform;
        start = end + 1;
    }
    return nullptr;
}

GameObject::GameObject(std::string n) : name(std::move(n)) {}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
    for (const GameObject* g = this; g; g = g->transform.parent())
        if (!g->_activeSelf) return false;
    return !IsDestroyed();
}

void GameObject::SetActive(bool active) {
    if (_activeSelf == active || IsDestroyed()) return;
    _activeSelf = active;
    if (_world) _world->RefreshSubtree(this);
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> c, bool runLifecycle) {
    // It would be freed with this object at the end of the frame while the world still lists it.
    if (IsDestroyed())
        throw NullReferenceError("The object '" + name + "' has been destroyed; no component can be added");
    Component* raw = c.get();
    raw->_gameObject = this;
    raw->_world = _world;
    _components.push_back(std::move(c));
    if (_world) _world->OnComponentAttached(raw, runLifecycle);
    return raw;
}

bool GameObject::IsGone(const Component* c) {
    return c->IsDestroyed();
}

std::string GameObject::Path() const {
    std::string p = "/" + name;
    // Built from the leaf upwards: "/Title" becomes "Panel/Title", then "/Panel/Title".
    for (const GameObject* g = transform.parent(); g; g = g->transform.parent())
        p.insert(0, g->name).insert(0, "/");
    return p;
}

}  // namespace engine
