// Counts finished sub-activities; from the totalActivityCount-th call on,
// every CheckActivityCompletion raises activityCompleted.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/data/Event.h"
#include "engine/data/TypeRegistry.h"

class MiniActivitiesCompletion : public engine::Component {
  public:
    int32_t currentActivityCount = 0;
    int32_t totalActivityCount = 0;
    engine::Event activityCompleted;

    static void Describe(engine::TypeInfo<MiniActivitiesCompletion>& t);

    void CheckActivityCompletion();
};
