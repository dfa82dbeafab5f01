/*
 * Loads a content folder into throwaway worlds and gathers what goes wrong into one Result. Run
 * takes the scenes first, because the world of the second one then hosts the templates and levels,
 * next the level list with its rule checks, and last the level files the list does not name. Each
 * load sits in its own Guard, so a failure ends that item and not the run. Log output and picture
 * decoding are switched for the duration and put back afterwards, as a playing game may be the
 * caller.
 */
#include "app/ContentCheck.h"

#include <algorithm>
#include <memory>

#include "Assets/Script/LevelData.h"
#include "Assets/Script/LevelRules.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/JsonText.h"
#include "engine/data/LoadProblems.h"
#include "engine/data/Prefab.h"
#include "engine/data/SceneLoader.h"
#include "engine/render/Sprite.h"

namespace fs = std::filesystem;

namespace ContentCheck {

namespace {

// The .json files of a content subfolder, by name, as content paths.
std::vector<std::string> FilesIn(const fs::path& root, const std::string& folder) {
    // A missing folder sets ec and yields an empty list rather than an exception. Subfolders are
    // not entered.
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(root / folder, ec))
        if (e.is_regular_file(ec) && e.path().extension() == ".json")
            out.push_back(folder + "/" + e.path().filename().string());
    // Directory order is unspecified; sorting keeps the order of the report the same from run to
    // run.
    std::sort(out.begin(), out.end());
    return out;
}

// The scenes build.json lists, in build order; problems with the list itself
// go to `problems`.
std::vector<std::string> BuildScenes(engine::World& world, engine::LoadProblems& problems) {
    // Declared outside the Guard, so a build.json that cannot be used still returns a list, an
    // empty one, and Run goes on with the scenes it finds on disk.
    std::vector<std::string> scenes;
    engine::LoadProblems::Guard([&] {
        std::string error;
        auto j = engine::JsonText::Parse(world.assets().ReadText("build.json"), &error);
        if (!j) throw engine::LoadError("build.json: not valid JSON: " + error);
        if (!j->is_object() || !j->contains("scenes") || !(*j)["scenes"].is_array())
            throw engine::LoadError("build.json: must hold {\"scenes\": [\"scenes/x.json\", ...]}");
        for (const auto& s : (*j)["scenes"]) {
            if (!s.is_string())
                problems.Add("build.json: every scene must be a file name, got " +
                             engine::JsonText::Excerpt(s));
            else
                scenes.push_back(s.get<std::string>());
        }
        if (scenes.size() < 2) problems.Add("build.json: needs the splash scene and the main scene");
    });
    return scenes;
}

}  // namespace

// Gives, for example, "3 scenes, 8 templates, 20 levels: 1 problem". The counts are of items
// tried, including those that failed to load.
std::string Result::Summary() const {
    return std::to_string(scenes) + " scenes, " + std::to_string(templates) + " templates, " +
           std::to_string(levels) + " levels: " +
           (problems.empty()
                ? std::string("no problems")
                : std::to_string(problems.size()) + (problems.size() == 1 ? " problem" : " problems"));
}

Result Run(const std::vector<fs::path>& roots) {
    Result result;
    engine::LoadProblems problems;
    // What the loaders log as errors (a picture that does not decode, say)
    // is a problem of the content too; the console shows it once, below.
    engine::ScopedLogCapture errors;
    // Kept so that the caller's own setting returns at the end, whichever it was.
    const bool consoleWas = engine::Log::consoleEnabled();
    engine::Log::SetConsoleEnabled(false);
    // Pictures are only checked, not decoded.
    const bool decodeWas = engine::Sprite::decodeOnFirstUse();
    engine::Sprite::SetDecodeOnFirstUse(true);
    {
        // This inner scope ends the worlds before the settings are restored and the captured
        // errors are read.
        engine::World::Options options;
        options.contentRoots = roots;
        // Each scene in a world of its own, as the game has one at a time;
        // the templates and levels in the main scene's, which they refer to.
        auto world = std::make_unique<engine::World>(options);
        std::vector<std::string> scenes = BuildScenes(*world, problems);
        // Only the first root is listed for files; the others still take part when assets are
        // looked up, through the world's options.
        const fs::path authored = roots.empty() ? fs::path() : roots.front();
        // Scenes on disk that the build list does not name are checked too. They go at the end, so
        // the listed scenes keep their indices and the main scene stays at index 1.
        for (const auto& extra : FilesIn(authored, "scenes"))
            if (std::find(scenes.begin(), scenes.end(), extra) == scenes.end()) scenes.push_back(extra);
        std::unique_ptr<engine::World> mainWorld;
        for (size_t i = 0; i < scenes.size(); ++i) {
            auto sceneWorld = std::make_unique<engine::World>(options);
            engine::LoadProblems::Guard([&] { engine::SceneLoader::LoadScene(*sceneWorld, scenes[i]); });
            ++result.scenes;
            // Kept alive for the templates and levels, even if the scene loaded with problems. The
            // other scene worlds end with their turn of the loop.
            if (i == 1) mainWorld = std::move(sceneWorld);
        }
        // With fewer than two scenes in total there is no main world, and the empty one used to
        // read the build list stands in.
        engine::World& levelWorld = mainWorld ? *mainWorld : *world;

        for (const auto& file : FilesIn(authored, "templates")) {
            engine::LoadProblems::Guard([&] {
                auto prefab = levelWorld.assets().Load<engine::Prefab>(file);
                engine::SceneLoader::Instantiate(levelWorld, *prefab, nullptr);
            });
            ++result.templates;
        }

        std::vector<std::string> listed;
        // If the level list itself does not load, only this block is cut short; the level files
        // are still tried one by one further down.
        engine::LoadProblems::Guard([&] {
            auto data = levelWorld.assets().Load<LevelData>("levels/LevelData.json");
            if (data->levels.empty()) problems.Add("levels/LevelData.json: the level list is empty");
            for (size_t i = 0; i < data->levels.size(); ++i) {
                const Level& level = data->levels[i];
                const std::string name = level.levelPrefab
                                             ? level.levelPrefab->file
                                             : "level " + std::to_string(i + 1) + " of the list";
                // Counts records of the list, so one without a prefab is included and an unlisted
                // file is not.
                ++result.levels;
                if (!level.levelPrefab) {
                    problems.Add("levels/LevelData.json: level " + std::to_string(i + 1) +
                                 " has no levelPrefab");
                    continue;
                }
                // Noted before the level is built, so a file that fails here is not loaded a
                // second time as an unlisted one.
                listed.push_back(level.levelPrefab->file);
                engine::GameObject* root = nullptr;
                engine::LoadProblems::Guard([&] {
                    root = engine::SceneLoader::Instantiate(levelWorld, *level.levelPrefab, nullptr);
                });
                // Stays null when building threw. The rules need an object tree to look at, and
                // the failure is already on record.
                if (!root) continue;
                for (const auto& p : LevelRules::Check(root, level))
                    problems.Add(std::string(name).append(": ").append(p));
            }
        });
        // A level file the list does not name still has to load.
        for (const auto& file : FilesIn(authored, "levels")) {
            const auto& found = problems.problems();
            // Skips the list itself, which is not a prefab, the files already tried above, and a
            // file that an earlier problem names in single quotes, so that its trouble is not
            // reported twice.
            if (file == "levels/LevelData.json" ||
                std::find(listed.begin(), listed.end(), file) != listed.end() ||
                std::any_of(found.begin(), found.end(), [&](const std::string& p) {
                    return p.find("'" + file + "'") != std::string::npos;
                }))
                continue;
            engine::LoadProblems::Guard([&] {
                auto prefab = levelWorld.assets().Load<engine::Prefab>(file);
                engine::SceneLoader::Instantiate(levelWorld, *prefab, nullptr);
            });
        }
        // The worlds go without waking or destroying anything they built.
    }
    engine::Sprite::SetDecodeOnFirstUse(decodeWas);
    engine::Log::SetConsoleEnabled(consoleWas);
    // Logged errors come after the problems the loaders threw; lines of other levels are dropped.
    // This has to happen before the list is copied into the result.
    for (const auto& line : errors.sink().Lines())
        if (line.level == engine::LogLevel::Error) problems.Add(line.text);
    result.problems = problems.problems();
    return result;
}

}  // namespace ContentCheck
