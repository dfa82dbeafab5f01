#include "Assets/Script/LevelData.h"

void LevelData::Describe(engine::TypeInfo<LevelData>& t) {
    t.Field("levels", &LevelData::levels);
    // Without a level the game would wait for ever for one to start.
    t.Require([](const LevelData& d) {
        return d.levels.empty() ? "\"levels\" holds no level; the game needs at least one" : "";
    });
}
