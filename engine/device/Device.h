// What the game asks of the phone it runs on: open an address with the
// system, the app's package id, the persistent data folder and the screen
// orientation. On a desktop an address goes to xdg-open (never through a
// shell); headless, or without a display, it is only logged. Every opened
// address is also recorded for tests.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace engine {

class Device {
  public:
    enum class ScreenOrientation {
        Portrait,
        PortraitUpsideDown,
        LandscapeLeft,
        LandscapeRight,
        AutoRotation
    };

    static constexpr const char* kDefaultIdentifier = "com.scrubbly.game";

    // Logs "OpenURL: <url>". Empty addresses, addresses with control
    // characters and ones starting with '-' are refused with an error line.
    static void OpenURL(const std::string& url);
    static std::vector<std::string> OpenedUrls();
    static void ClearOpenedUrls();
    static void SetHeadless(bool headless);
    static bool Headless();

    static std::string Identifier();
    static void SetIdentifier(std::string identifier);

    // $XDG_DATA_HOME/scrubbly, else ~/.local/share/scrubbly, unless set.
    // The folder is created when asked for; a failure is logged once.
    static std::filesystem::path PersistentDataPath();
    static void SetPersistentDataPath(std::filesystem::path path);
    static std::filesystem::path DefaultPersistentDataPath();

    static ScreenOrientation Orientation();
    // Throws ArgumentOutOfRangeError for a value outside the enumeration.
    static void SetOrientation(ScreenOrientation orientation);
};

const char* ToString(Device::ScreenOrientation orientation);

}  // namespace engine
