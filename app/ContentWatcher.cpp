/*
 * Polls the files behind the running scene and level, and reloads them in place when one changes
 * on disk. Step drives it: Watched works out which files matter now, their stamps are compared
 * with those in _stamps, changed SVG sources are redrawn to PNG, and the content is checked in
 * separate worlds. Only after that are cached assets forgotten and the scene or level reloaded; a
 * problem before that point leaves the game as it is and puts up the banner.
 */
#include "app/ContentWatcher.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <functional>

#include <nlohmann/json.hpp>

#include "Assets/Script/LevelManager.h"
#include "app/ContentCheck.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/Prefab.h"
#include "engine/overlay/Overlay.h"

// Handed to the child below, so it runs with the game's own environment; POSIX leaves this
// declaration to the program.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// "asset:pictures/x.png" strings and "prefab" template names inside a
// description, recursively.
void References(const nlohmann::json& node, std::set<std::string>& templates,
                std::set<std::string>& pictures) {
    if (node.is_string()) {
        const std::string& s = node.get_ref<const std::string&>();
        // A prefix test. Cutting 6 characters drops "asset:", so "asset:pictures/x.png" is kept as
        // "pictures/x.png", a path relative to a content root.
        if (s.rfind("asset:pictures/", 0) == 0) pictures.insert(s.substr(6));
        return;
    }
    if (node.is_object()) {
        if (auto it = node.find("prefab"); it != node.end() && it->is_string())
            templates.insert(it->get<std::string>());
    }
    // Arrays and objects are walked by value; numbers, booleans and nulls end the recursion.
    if (node.is_structured())
        for (const auto& child : node) References(child, templates, pictures);
}

// Runs a program with its arguments, no shell; true when it exits with 0.
bool RunProgram(const std::vector<std::string>& args) {
    // Points into the strings of args, which outlive the child's start. args must hold at least
    // the program name, and the list has to end in a null pointer.
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    // Blocks until the program ends, so the frame that called waits with it. Waiting also reaps
    // the child.
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

ContentWatcher::ContentWatcher(Options options) : _options(std::move(options)) {}
ContentWatcher::~ContentWatcher() = default;

// A file that is missing or cannot be read gives a default stamp instead of an error, so deleting
// a watched file counts as a change, and so does its return.
ContentWatcher::Stamp ContentWatcher::StampOf(const fs::path& full) const {
    Stamp s;
    std::error_code ec;
    s.time = fs::last_write_time(full, ec);
    if (ec) return {};
    s.size = fs::file_size(full, ec);
    s.exists = !ec;
    return s;
}

// Collects in stages and returns early: with no level running, or no usable record for it, the
// scene file is the only thing watched and levelFile stays empty, which tells Step there is no
// level to reload.
void ContentWatcher::Watched(engine::World& world, std::set<std::string>& files, std::set<std::string>& svgs,
                             std::string& levelFile, std::string& sceneFile) const {
    const int scene = world.activeSceneIndex();
    if (scene >= 0 && scene < world.sceneCount()) {
        sceneFile = world.sceneFiles()[static_cast<size_t>(scene)];
        files.insert(sceneFile);
    }
    LevelManager* levels = LevelManager::Instance.Get();
    if (!levels || !levels->currentLevel()) return;
    const Level* record = nullptr;
    try {
        record = &levels->GetLevelData();
    } catch (const std::exception&) {
        return;
    }
    if (!record->levelPrefab) return;
    levelFile = record->levelPrefab->file;
    files.insert(levelFile);
    std::set<std::string> templates, pictures;
    References(record->levelPrefab->object, templates, pictures);
    // Templates in templates, each read once.
    std::vector<std::string> todo(templates.begin(), templates.end());
    for (size_t i = 0; i < todo.size(); ++i) {
        // Added before the load is tried, so a template that is broken now is still watched and
        // its repair is noticed.
        files.insert(todo[i]);
        try {
            auto prefab = world.assets().Load<engine::Prefab>(todo[i]);
            std::set<std::string> more;
            References(prefab->object, more, pictures);
            // Checking both lists ends cycles: if A holds B and B holds A, the second sight of A
            // adds nothing.
            for (const auto& t : more)
                if (!files.count(t) && std::find(todo.begin(), todo.end(), t) == todo.end())
                    todo.push_back(t);
        } catch (const std::exception&) {
        }
    }
    for (const auto& png : pictures) {
        const std::string svg = fs::path(png).replace_extension(".svg").string();
        // Only pictures with an SVG source in the first root are followed; one that exists just as
        // a PNG has nothing to redraw from.
        if (!_options.roots.empty() && fs::exists(_options.roots.front() / svg)) svgs.insert(svg);
    }
}

// Draws into a side file first, so a failed conversion leaves the picture in use untouched. Needs
// at least one root, which Step has made sure of.
bool ContentWatcher::RebuildPicture(const std::string& svg, std::string* error) const {
    const fs::path source = _options.roots.front() / svg;
    const fs::path png = _options.generatedDir / fs::path(svg).replace_extension(".png");
    std::error_code ec;
    fs::create_directories(png.parent_path(), ec);
    // For pictures/x.svg this is pictures/x.png.drawn in the generated folder. Being beside the
    // target, it can be renamed into place without crossing file systems.
    const fs::path drawn = png.string() + ".drawn";
    if (!RunProgram({"rsvg-convert", "--format=png", "--output=" + drawn.string(), source.string()})) {
        *error = svg + ": rsvg-convert could not draw it";
        fs::remove(drawn, ec);
        return false;
    }
    // The build stores pictures repacked; without the tool the drawn file serves as it is.
    if (!_options.pngRepack.empty() && fs::exists(_options.pngRepack) &&
        RunProgram({_options.pngRepack.string(), drawn.string(), png.string()})) {
        fs::remove(drawn, ec);
        return true;
    }
    // Also reached when the repacking tool ran and failed, so the plain drawn file is used then
    // too.
    fs::rename(drawn, png, ec);
    if (ec) *error = svg + ": cannot write " + png.string() + ": " + ec.message();
    return !ec;
}

// count includes the problem given in what: 3 problems show the first one and "(+2 more)". The
// overlay is created once and refilled later, so its old texts are cleared first.
void ContentWatcher::ShowBanner(engine::World& world, const std::string& what, size_t count) {
    if (!_banner)
        _banner = engine::Overlay::Of(world).Create(engine::OverlayView::Kind::Banner, "ContentProblem");
    const float w = engine::Screen::width, h = 64;
    _banner->rect = {0, engine::Screen::height - h, w, h};
    _banner->background = engine::Color{0.55f, 0.08f, 0.1f, 0.92f};
    _banner->texts.clear();
    engine::OverlayText line;
    line.text = what + (count > 1 ? " (+" + std::to_string(count - 1) + " more)" : "");
    line.rect = {8, engine::Screen::height - h + 24, w - 16, 36};
    line.fontSize = 15;
    _banner->texts.push_back(line);
    engine::OverlayText hint;
    hint.text = "The game goes on as it was; see the log. Fix the file to reload.";
    hint.rect = {8, engine::Screen::height - h + 4, w - 16, 20};
    hint.fontSize = 12;
    _banner->texts.push_back(hint);
}

void ContentWatcher::Step(engine::World& world, double wallSeconds) {
    if (wallSeconds - _lastPoll < _options.pollSeconds || _options.roots.empty()) return;
    _lastPoll = wallSeconds;

    std::set<std::string> files, svgs;
    std::string levelFile, sceneFile;
    Watched(world, files, svgs, levelFile, sceneFile);

    std::vector<std::string> changed, changedSvgs;
    auto look = [&](const std::string& rel, std::vector<std::string>& into) {
        const fs::path full = _options.roots.front() / rel;
        // Compared with the stamp of the last poll. A file seen for the first time, such as one of
        // a level just entered, only gets its stamp recorded and triggers nothing.
        Stamp now = StampOf(full);
        auto it = _stamps.find(full);
        if (it == _stamps.end()) {
            _stamps[full] = now;  // first seen: what runs was loaded from this
        } else if (!(it->second == now)) {
            // Stored before the change is known to be good, so a broken file is reported once and
            // not at every poll; the next save starts another try.
            it->second = now;
            into.push_back(rel);
        }
    };
    for (const auto& f : files) look(f, changed);
    for (const auto& s : svgs) look(s, changedSvgs);
    if (changed.empty() && changedSvgs.empty()) return;

    std::vector<std::string> problems;
    for (const auto& svg : changedSvgs) {
        std::string error;
        if (!RebuildPicture(svg, &error)) problems.push_back(error);
        // The game loads the PNG, not the SVG, so that is the name to forget below.
        changed.push_back(fs::path(svg).replace_extension(".png").string());
    }
    // What the change would load, checked as --check-content does; only
    // problems in the files that run now hold the reload back.
    if (problems.empty()) {
        // Builds its own worlds and leaves the running one alone, but the frame waits until the
        // whole content has been read.
        ContentCheck::Result check = ContentCheck::Run(_options.roots);
        for (const auto& p : check.problems)
            if (std::any_of(files.begin(), files.end(),
                            [&](const std::string& f) { return p.find(f) != std::string::npos; }))
                problems.push_back(p);
    }
    if (!problems.empty()) {
        for (const auto& p : problems) engine::Log::Error("watch: " + p);
        ShowBanner(world, problems.front(), problems.size());
        return;
    }

    // Has to come after the check passed and before the loads below, which would otherwise get the
    // assets as they were before the change.
    for (const auto& rel : changed) world.assets().Forget(rel);
    const bool sceneChanged = std::find(changed.begin(), changed.end(), sceneFile) != changed.end();
    try {
        // A scene change goes first and reloads the whole scene. A change to the level, a template
        // or a picture reloads just the level, from its freshly loaded prefab.
        if (sceneChanged) {
            world.LoadScene(world.activeSceneIndex());
            engine::Log::Info("watch: reloaded " + sceneFile);
        } else if (!levelFile.empty() && LevelManager::Instance) {
            LevelManager::Instance->ReloadCurrentLevel(world.assets().Load<engine::Prefab>(levelFile));
            engine::Log::Info("watch: reloaded " + levelFile);
        }
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("watch: ") + e.what());
        ShowBanner(world, e.what(), 1);
        return;
    }
    ++_reloads;
    // Reached only after a reload that did not throw, so the banner stays up until the content
    // works again.
    _banner.reset();
}
