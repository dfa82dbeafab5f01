// A weak handle to a world object. It tests false once the object is
// destroyed; -> on an empty Ref throws NullReferenceError. Hold Refs, never
// raw pointers, across frames.
#pragma once

#include <memory>
#include <type_traits>

#include "engine/core/Errors.h"
#include "engine/core/Object.h"

namespace engine {

template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : _h(p && !p->IsDestroyed() ? p->handle() : nullptr) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}

    T* Get() const {
        if (!_h || !_h->ptr) return nullptr;
        return static_cast<T*>(_h->ptr);
    }
    T* operator->() const {
        T* p = Get();
        if (!p)
            throw NullReferenceError("The object of type '" + TypeName() +
                                     "' has been destroyed or was never set");
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }
    void Reset() { _h.reset(); }

  private:
    static std::string TypeName();
    std::shared_ptr<HandleBlock> _h;
};

std::string DemangledTypeName(const char* mangled);

template <class T>
std::string Ref<T>::TypeName() {
    return DemangledTypeName(typeid(T).name());
}

// Ref to a derived type when the object is one, else empty.
template <class T, class U>
Ref<T> RefCast(const Ref<U>& r) {
    return Ref<T>(dynamic_cast<T*>(r.Get()));
}

}  // namespace engine
