// Placeholder player: does nothing and never finishes. The real bot replaces this file.
#include "app/Autoplay.h"

struct Autoplay::State {};

Autoplay::Autoplay(Options options) : _options(options), _state(std::make_unique<State>()) {}
Autoplay::~Autoplay() = default;

void Autoplay::Step(engine::World&, engine::InputState&) {}

bool Autoplay::Finished() const {
    return false;
}
