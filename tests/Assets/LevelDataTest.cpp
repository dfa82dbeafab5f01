// A level list without a level fails when it loads, with the file named: the
// game would otherwise wait for ever for a level to start.
#include <gtest/gtest.h>

#include "Assets/Script/LevelData.h"
#include "engine/backend/test/TestWorld.h"
#include "engine/core/Errors.h"
#include "tests/engine/device/TestDir.h"

namespace {

TEST(LevelData, AListWithoutALevelIsALoadErrorNamingTheFile) {
    const char* texts[] = {
        R"({"type": "LevelData", "fields": {"levels": []}})",
        R"({"type": "LevelData", "fields": {}})",
        R"({"type": "LevelData"})",
    };
    for (const char* text : texts) {
        engine::testutil::TestDir dir;
        engine::testutil::WriteText(dir / "levels/LevelData.json", text);
        engine::test::TestWorld tw{{{dir.path()}}};
        try {
            tw->assets().Load<LevelData>("levels/LevelData.json");
            ADD_FAILURE() << text << ": loaded";
        } catch (const engine::LoadError& e) {
            std::string msg = e.what();
            EXPECT_NE(msg.find("levels/LevelData.json"), std::string::npos) << msg;
            EXPECT_NE(msg.find("\"levels\" holds no level"), std::string::npos) << msg;
        }
    }
}

}  // namespace
