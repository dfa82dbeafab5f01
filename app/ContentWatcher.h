// scrubbly --watch: while the game runs, a change on disk to the running
// level's file, a template it uses or one of its pictures' SVG sources
// reloads that level in place, from its start; a change to the running
// scene's file reloads the scene. The change is checked first as
// --check-content checks it: one that does not load leaves the game as it
// was, logs every problem and shows a banner on screen until a later change
// loads. Files are polled (a few times a second of wall time), which needs
// nothing of the platform and sees edits from any editor.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace engine {
class OverlayView;
class World;
}  // namespace engine

class ContentWatcher {
  public:
    struct Options {
        std::vector<std::filesystem::path> roots;  // as the game searches them; the first is authored
        std::filesystem::path generatedDir;        // where pictures built from SVGs go (pictures/<name>.png)
        std::filesystem::path pngRepack;  // the build's PNG repacker; empty or missing: rsvg's own PNG
        double pollSeconds = 0.25;
    };
    explicit ContentWatcher(Options options);
    ~ContentWatcher();

    // Call once a frame with the wall clock.
    void Step(engine::World& world, double wallSeconds);

    // The problem banner, while a change is refused.
    const engine::OverlayView* banner() const { return _banner.get(); }
    int reloads() const { return _reloads; }

  private:
    struct Stamp {
        std::filesystem::file_time_type time{};
        uintmax_t size = 0;
        bool exists = false;
        bool operator==(const Stamp&) const = default;
    };
    // Content paths of what runs now: the level's file and templates, the
    // scene file; and the SVG sources of the level's pictures.
    void Watched(engine::World& world, std::set<std::string>& files, std::set<std::string>& svgs,
                 std::string& levelFile, std::string& sceneFile) const;
    Stamp StampOf(const std::filesystem::path& full) const;
    bool RebuildPicture(const std::string& svg, std::string* error) const;
    void ShowBanner(engine::World& world, const std::string& what, size_t count);

    Options _options;
    double _lastPoll = -1e9;
    std::map<std::filesystem::path, Stamp> _stamps;
    std::shared_ptr<engine::OverlayView> _banner;
    int _reloads = 0;
};
