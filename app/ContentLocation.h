// Where the game's content is when no --content is given. The binary looks
// relative to itself first, so an installed or moved tree carries its content
// along; a binary still in its build folder uses the source tree it was built
// from; otherwise the XDG data folders, and the source tree as a last resort.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ContentLocation {

struct Environment {
    std::filesystem::path executable;        // the running binary, links resolved
    std::string xdgDataHome;                 // $XDG_DATA_HOME
    std::string xdgDataDirs;                 // $XDG_DATA_DIRS
    std::string home;                        // $HOME
    std::filesystem::path buildBinDir;       // where the build puts the binary
    std::filesystem::path sourceContent;     // the source tree's content/
    std::filesystem::path generatedContent;  // the build's pictures and sounds

    static Environment Current();
};

// The content roots to search, in order; empty when none was found. `tried`
// collects the folders looked at, for the error line.
std::vector<std::filesystem::path> Find(const Environment& env, std::vector<std::string>* tried = nullptr);

// The installed layout: <prefix>/bin/scrubbly and <prefix>/share/scrubbly/content.
inline constexpr const char* kInstalledContent = "share/scrubbly/content";

}  // namespace ContentLocation
