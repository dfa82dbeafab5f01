// The settings store's file in the data folder.
#include <span>
#include <string>

#include "engine/device/SettingsStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto contents = engine::SettingsStore::Parse(std::span<const uint8_t>(data, size), &error);
    if (!contents) return 0;
    // What was read must survive a write and a read back unchanged.
    auto bytes = engine::SettingsStore::Serialize(*contents);
    auto again = engine::SettingsStore::Parse(bytes, &error);
    if (!again || again->values != contents->values) __builtin_trap();
    return 0;
}
