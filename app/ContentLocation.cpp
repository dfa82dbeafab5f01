#include "app/ContentLocation.h"

#include <cstdlib>
#include <system_error>

namespace fs = std::filesystem;

namespace ContentLocation {

namespace {

// A content folder is one with the build list in it.
bool IsContent(const fs::path& dir) {
    std::error_code ec;
    return !dir.empty() && fs::is_regular_file(dir / "build.json", ec);
}

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

bool SameFolder(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    return !a.empty() && !b.empty() && fs::equivalent(a, b, ec);
}

// XDG data folders, most personal first; relative entries are ignored as the
// XDG rules say.
std::vector<fs::path> XdgDataFolders(const Environment& env) {
    std::vector<fs::path> out;
    if (!env.xdgDataHome.empty() && fs::path(env.xdgDataHome).is_absolute())
        out.emplace_back(env.xdgDataHome);
    else if (!env.home.empty())
        out.push_back(fs::path(env.home) / ".local/share");
    std::string dirs = env.xdgDataDirs.empty() ? "/usr/local/share:/usr/share" : env.xdgDataDirs;
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        fs::path d = dirs.substr(start, end - start);
        if (d.is_absolute()) out.push_back(d);
        start = end + 1;
    }
    return out;
}

}  // namespace

Environment Environment::Current() {
    Environment env;
    std::error_code ec;
    env.executable = fs::canonical("/proc/self/exe", ec);
    env.xdgDataHome = Env("XDG_DATA_HOME");
    env.xdgDataDirs = Env("XDG_DATA_DIRS");
    env.home = Env("HOME");
#ifdef SCRUB_BUILD_BIN_DIR
    env.buildBinDir = SCRUB_BUILD_BIN_DIR;
#endif
    env.sourceContent = SCRUB_CONTENT_DIR;
    env.generatedContent = SCRUB_GENERATED_CONTENT_DIR;
    return env;
}

std::vector<fs::path> Find(const Environment& env, std::vector<std::string>* tried) {
    auto look = [&](const fs::path& dir) {
        if (tried) tried->push_back(dir.string());
        return IsContent(dir);
    };
    const fs::path exeDir = env.executable.parent_path();
    if (!exeDir.empty()) {
        fs::path beside = (exeDir / ".." / kInstalledContent).lexically_normal();
        if (look(beside)) return {beside};
    }
    auto sourceTree = [&]() -> std::vector<fs::path> { return {env.sourceContent, env.generatedContent}; };
    // A binary in the build folder plays the content it was built with, even
    // where an installed copy of the game is in the data folders.
    if (SameFolder(exeDir, env.buildBinDir) && look(env.sourceContent)) return sourceTree();
    for (const auto& data : XdgDataFolders(env)) {
        fs::path dir = data / "scrubbly/content";
        if (look(dir)) return {dir};
    }
    if (look(env.sourceContent)) return sourceTree();
    return {};
}

}  // namespace ContentLocation
