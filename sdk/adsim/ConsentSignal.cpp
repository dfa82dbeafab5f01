/*
 * Stores the consent answer as 1, 0 or no key at all, and the missing key must stay distinct from
 * a refusal. Every operation goes through Store, which keeps one open settings store per world and
 * picks the file by the current data folder.
 */
#include "sdk/adsim/ConsentSignal.h"

#include <filesystem>
#include <memory>

#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/device/SettingsStore.h"

namespace sdk::adsim {

namespace {

constexpr const char* kKey = "personalisedAds";

// The store of the current data folder, held by the world.
struct Signal {
    std::filesystem::path file;
    std::unique_ptr<engine::SettingsStore> store;
};

engine::SettingsStore& Store() {
    Signal& s = engine::World::Current().Service<Signal>();
    const std::filesystem::path file = engine::Device::PersistentDataPath() / ConsentSignal::kFileName;
    // Reopens the store when the data folder has changed since the last call, so an answer is not
    // written to the old folder.
    if (!s.store || s.file != file) {
        s.file = file;
        s.store = std::make_unique<engine::SettingsStore>(file);
    }
    return *s.store;
}

}  // namespace

void ConsentSignal::Publish(bool personalisedAllowed) {
    engine::SettingsStore& store = Store();
    const int value = personalisedAllowed ? 1 : 0;
    // Writes only when the answer is new or different.
    if (!store.HasKey(kKey) || store.GetInt(kKey) != value) store.SetInt(kKey, value);
}

void ConsentSignal::Clear() {
    Store().DeleteKey(kKey);
}

bool ConsentSignal::NonPersonalisedOnly() {
    engine::SettingsStore& store = Store();
    return store.HasKey(kKey) && store.GetInt(kKey) == 0;
}

}  // namespace sdk::adsim
