/*
 * Forwards each settings call to whichever store is current. The lock guards only the shared
 * pointer; the call itself runs on a copy of it, so a store swapped out meanwhile lives until that
 * call returns.
 */
#include "engine/device/PlayerPrefs.h"

#include <mutex>

namespace engine {

namespace {

std::mutex g_storeMutex;

std::shared_ptr<SettingsStore>& CurrentStore() {
    static std::shared_ptr<SettingsStore> store = std::make_shared<SettingsStore>();
    return store;
}

}  // namespace

void PlayerPrefs::SetStore(std::shared_ptr<SettingsStore> store) {
    std::lock_guard lock(g_storeMutex);
    // Null is replaced here, so the forwarding calls can use Store() without a check.
    CurrentStore() = store ? std::move(store) : std::make_shared<SettingsStore>();
}

std::shared_ptr<SettingsStore> PlayerPrefs::Store() {
    std::lock_guard lock(g_storeMutex);
    return CurrentStore();
}

int PlayerPrefs::GetInt(const std::string& key, int defaultValue) {
    return Store()->GetInt(key, defaultValue);
}
void PlayerPrefs::SetInt(const std::string& key, int value) {
    Store()->SetInt(key, value);
}
bool PlayerPrefs::HasKey(const std::string& key) {
    return Store()->HasKey(key);
}
void PlayerPrefs::DeleteKey(const std::string& key) {
    Store()->DeleteKey(key);
}
void PlayerPrefs::DeleteAll() {
    Store()->DeleteAll();
}

}  // namespace engine
