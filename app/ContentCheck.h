// scrubbly --check-content: loads every scene, template and level of a
// content folder the way the game does, collecting every problem instead of
// stopping at the first (engine/data/LoadProblems), and checks each level
// against the rules a playable level keeps (Assets/Script/LevelRules).
// Nothing is started: no component wakes, no service runs.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ContentCheck {

struct Result {
    // "file: object '/Path', field 'name': what is wrong", in the order found.
    std::vector<std::string> problems;
    int scenes = 0;
    int templates = 0;
    int levels = 0;
    std::string Summary() const;
};

// `roots`: the content folders as the game searches them; the first holds
// the authored files (scenes/, templates/, levels/).
Result Run(const std::vector<std::filesystem::path>& roots);

}  // namespace ContentCheck
