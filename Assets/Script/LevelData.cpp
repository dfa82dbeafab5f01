#include "Assets/Script/LevelData.h"

void LevelData::Describe(engine::TypeInfo<LevelData>& t) {
    t.Field("levels", &LevelData::levels);
}
