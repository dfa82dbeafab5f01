#include "engine/ui/ModalPanel.h"

namespace engine {

void ModalPanel::Describe(TypeInfo<ModalPanel>&) {}

}  // namespace engine

ENGINE_REGISTER_COMPONENT_NAMED(engine::ModalPanel, "ModalPanel")
