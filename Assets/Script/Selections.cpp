/*
 * Registers the item list under the name "selection".
 */
#include "Assets/Script/Selections.h"

void Selections::Describe(engine::TypeInfo<Selections>& t) {
    t.Field("selection", &Selections::selection);
}
