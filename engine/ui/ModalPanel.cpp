/*
 * Registers no fields: the component's presence alone is the marker.
 */
#include "engine/ui/ModalPanel.h"

namespace engine {

void ModalPanel::Describe(TypeInfo<ModalPanel>&) {}

}  // namespace engine
