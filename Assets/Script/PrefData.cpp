/*
 * Reads and writes one PlayerPrefs integer, with both methods sharing the same key.
 */
#include "Assets/Script/PrefData.h"

#include "engine/device/PlayerPrefs.h"

namespace {
constexpr const char* kLevelKey = "Level";
}

int32_t PrefData::GetLevel() {
    return engine::PlayerPrefs::GetInt(kLevelKey, 0);
}

void PrefData::SetLevel(int32_t value) {
    engine::PlayerPrefs::SetInt(kLevelKey, value);
}
