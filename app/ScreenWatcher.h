// Tells when the visible screen changes: a screen is a direct child of a
// root Canvas, or any object carrying a UiPanel component; the visible set
// is the screens active in the hierarchy in drawing order (by their root
// canvas's sorting order, then hierarchy order), then the visible overlay
// views (ads, consent form) by their names. Used for --screenshots.
#pragma once

#include <string>
#include <vector>

namespace engine {
class World;
}

class ScreenWatcher {
  public:
    // True when the visible set differs from the last call's (none at
    // first). `shown` names the screen that
    // appeared last in this change, else the one that went away
    // ("-Name"), for the file name.
    bool Changed(engine::World& world, std::string* shown);
    const std::vector<std::string>& visible() const { return _visible; }

    // The visible screens' names, bottom first.
    static std::vector<std::string> VisibleScreens(engine::World& world);

  private:
    std::vector<std::string> _visible;
};
