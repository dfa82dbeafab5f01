// Base of everything that lives in a world and can be destroyed. Each object
// owns a small shared handle block; Ref<T> holds the block, so a destroyed
// object reads as empty through every Ref at once, long before its memory is
// reclaimed at the end of the frame.
#pragma once

#include <memory>
#include <string>

namespace engine {

class World;
class Object;

struct HandleBlock {
    Object* ptr = nullptr;
};

class Object {
  public:
    Object() : _handle(std::make_shared<HandleBlock>(HandleBlock{this})) {}
    virtual ~Object() { _handle->ptr = nullptr; }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    bool IsDestroyed() const { return _destroyed; }
    World& world() const { return *_world; }
    const std::shared_ptr<HandleBlock>& handle() const { return _handle; }

  protected:
    friend class World;
    World* _world = nullptr;
    bool _destroyed = false;
    std::shared_ptr<HandleBlock> _handle;

    void MarkDestroyed() {
        _destroyed = true;
        _handle->ptr = nullptr;
    }
};

}  // namespace engine
