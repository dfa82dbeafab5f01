// End of frame: an object whose SpriteRenderer was inside the main camera's
// view and no longer is gets OnBecameInvisible on each of its components.
// A renderer counts as seen once its bounds overlap the view at the end of a
// frame; disabled renderers and inactive objects are left alone.
#pragma once

namespace engine {

class World;

class VisibilitySystem {
  public:
    static void Run(World& world);
};

}  // namespace engine
