// The rules a level's content must keep to be playable, checked on a built
// (not yet started) copy of it: every activity has its tool and reports its
// completion somewhere, every step that starts hidden is shown by something,
// counters are called as often as they count, and something ends the level.
// Used by the content check (scrubbly --check-content) and the level tests.
#pragma once

#include <string>
#include <vector>

namespace engine {
class GameObject;
}
struct Level;

namespace LevelRules {

// What is wrong with the level, one line each (object paths inside the
// copy); empty when it keeps every rule.
std::vector<std::string> Check(engine::GameObject* root, const Level& level);

}  // namespace LevelRules
