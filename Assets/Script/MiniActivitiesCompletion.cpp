/*
 * Adds one for each report and raises the event within the same call once the total is reached.
 */
#include "Assets/Script/MiniActivitiesCompletion.h"

void MiniActivitiesCompletion::Describe(engine::TypeInfo<MiniActivitiesCompletion>& t) {
    t.Field("currentActivityCount", &MiniActivitiesCompletion::currentActivityCount);
    t.Field("totalActivityCount", &MiniActivitiesCompletion::totalActivityCount);
    t.Field("activityCompleted", &MiniActivitiesCompletion::activityCompleted);
    t.Operation("CheckActivityCompletion", &MiniActivitiesCompletion::CheckActivityCompletion);
}

void MiniActivitiesCompletion::CheckActivityCompletion() {
    currentActivityCount += 1;
    // Compared after the increment, so a total of 0 or 1 raises the event on the first call.
    if (currentActivityCount >= totalActivityCount) activityCompleted.Invoke();
}
