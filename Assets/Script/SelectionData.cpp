/*
 * Registers the item's fields by name with the type registry; there is no other behaviour here.
 */
#include "Assets/Script/SelectionData.h"

void SelectionData::Describe(engine::TypeInfo<SelectionData>& t) {
    t.Field("buttonType", &SelectionData::buttonType);
    t.Field("selectionIcon", &SelectionData::selectionIcon);
    t.Field("objectIcon", &SelectionData::objectIcon);
    t.Field("levelCompleteIcon", &SelectionData::levelCompleteIcon);
}
