// Something that draws: a component that adds its draw items to a frame's
// list. Collection happens after the frame's logic, once per presented frame
// (tests may collect at will); it must not change game state.
#pragma once

namespace engine {

class RenderList;

class Renderable {
  public:
    virtual ~Renderable() = default;
    virtual void CollectDraws(RenderList& list) = 0;
};

}  // namespace engine
