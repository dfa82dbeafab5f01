// The game's settings calls, forwarded to the current SettingsStore. Until a
// store is set (the app sets the data-folder one at start-up) an in-memory
// store is used, so code under test never reaches the player's real files.
#pragma once

#include <memory>
#include <string>

#include "engine/device/SettingsStore.h"

namespace engine {

class PlayerPrefs {
  public:
    static int GetInt(const std::string& key, int defaultValue = 0);
    static void SetInt(const std::string& key, int value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();

    // Null puts a fresh in-memory store in place.
    static void SetStore(std::shared_ptr<SettingsStore> store);
    static std::shared_ptr<SettingsStore> Store();
};

}  // namespace engine
