// The main of every test program. cmake/Modules.cmake compiles it per
// program with SCRUB_TEST_REGISTERS set to the highest module the program
// links, whose registration list runs first, as a front-end's does; test-only
// types register themselves (tests/TestTypes.h).
#include <gtest/gtest.h>

#ifndef SCRUB_TEST_REGISTERS
#define SCRUB_TEST_REGISTERS 0
#endif

#if SCRUB_TEST_REGISTERS >= 5
#include "app/AppTypes.cpp"  // the app's sources are not a module
#elif SCRUB_TEST_REGISTERS == 4
#include "Assets/Script/GameTypes.h"
#elif SCRUB_TEST_REGISTERS == 3
#include "adsmanager/Runtime/AdsManagerTypes.h"
#include "analytics/Runtime/AnalyticsTypes.h"
#include "gamesetting/Runtime/GameSettingTypes.h"
#include "remoteconfig/Runtime/RemoteConfigTypes.h"
#elif SCRUB_TEST_REGISTERS == 2
#include "sdk/SdkTypes.h"
#elif SCRUB_TEST_REGISTERS == 1
#include "engine/register/EngineTypes.h"
#endif

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
#if SCRUB_TEST_REGISTERS >= 5
    RegisterAppTypes();
#elif SCRUB_TEST_REGISTERS == 4
    RegisterGameTypes();
#elif SCRUB_TEST_REGISTERS == 3
    RegisterGameSettingTypes();
    RegisterAnalyticsTypes();
    RegisterRemoteConfigTypes();
    RegisterAdsManagerTypes();
#elif SCRUB_TEST_REGISTERS == 2
    sdk::RegisterSdkTypes();
#elif SCRUB_TEST_REGISTERS == 1
    engine::RegisterEngineTypes();
#endif
    return RUN_ALL_TESTS();
}
