// Behaviour of the SDK stand-ins, read once from content/services.json or the
// file given with --config: where remote values come from, where analytics
// events go, per ad unit a fill rate, a load latency and error codes, and a
// seed for the random source. Each stand-in reads its own section.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

namespace sdk {

class ServicesConfig {
  public:
    // Loads a file; on error logs it and keeps an empty configuration.
    static bool Load(const std::string& path);
    // The same for the file's text; `path` names it in the error line.
    static bool LoadText(const std::string& path, const std::string& text);
    // Replaces the configuration (tests).
    static void Set(nlohmann::json config);
    // A top-level section ("analytics", "remoteConfig", "ads", ...), or an empty object.
    static nlohmann::json Section(const std::string& name);
    static const nlohmann::json& All();
};

}  // namespace sdk
