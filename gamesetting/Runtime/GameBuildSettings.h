// Settings of the build that are not authored on scene objects, read from
// the content file "build_settings.json":
//
//   {"privacyPolicyLinks": {"Orchidell": "https://...", ...}}
//
// A missing or broken file, or a missing entry, gives an error line and an
// empty answer; nothing throws.
#pragma once

#include <string>

class GameBuildSettings {
  public:
    static constexpr const char* File = "build_settings.json";

    // The privacy-policy page of a built-in publisher account, by its name.
    static std::string PrivacyPolicyLink(const std::string& account);
};
