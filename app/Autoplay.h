// The built-in player of --autoplay: looks at the world each frame and acts
// through the same pointer events a person makes (queued on the input
// state), never by calling game code.
#pragma once

#include <memory>

namespace engine {
class World;
class InputState;
}  // namespace engine

class Autoplay {
  public:
    struct Options {
        // Levels to complete before stopping; 0: every level of the list once.
        int levels = 0;
    };
    explicit Autoplay(Options options);
    ~Autoplay();
    // Called once per frame before the world steps.
    void Step(engine::World& world, engine::InputState& input);
    bool Finished() const;
    // Finished because no level completed for two minutes of play: the run
    // did not do what was asked, and its exit status says so.
    bool Stalled() const;

  private:
    struct State;
    Options _options;
    std::unique_ptr<State> _state;
};
