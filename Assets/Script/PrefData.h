// The stored-settings accessor of the level index: the integer setting
// "Level", 0 when never written. No state of its own.
#pragma once

#include <cstdint>

class PrefData {
  public:
    static int32_t GetLevel();
    static void SetLevel(int32_t value);
};
