// A template object loaded from a data file. Instantiating builds a fresh
// copy of its objects from the authored description, so every copy starts
// from the authored values and its references point inside the copy.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace engine {

struct Prefab {
    std::string file;       // content-relative path, for error messages
    std::string name;       // authored name of the root object
    nlohmann::json object;  // the root object description
};

}  // namespace engine
