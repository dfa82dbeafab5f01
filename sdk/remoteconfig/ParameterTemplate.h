// Reads a parameter template as the hosted service exports it into plain
// key -> text values. Each parameter's "defaultValue" {"value": "..."} is
// taken; conditional values are not evaluated here, and a parameter that
// defers to the in-app default ({"useInAppDefault": true}) has no remote
// value. Parameters inside "parameterGroups" count like top-level ones.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sdk::remoteconfig {

class ParameterTemplate {
  public:
    using Values = std::map<std::string, std::string>;

    // Null with *error set when the text is no template. A single parameter
    // of the wrong shape is skipped and named in *skipped.
    static std::optional<Values> Parse(const std::string& text, std::string* error,
                                       std::vector<std::string>* skipped = nullptr);
};

}  // namespace sdk::remoteconfig
