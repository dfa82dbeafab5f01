// The view of a native ad of the primary network: where its icon, choices
// mark, headline, call to action and advertiser go. Nothing fills it or
// shows a native ad; it is a plain view an author can lay out.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/TypeRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

class AdmobNativeAD : public engine::Component {
  public:
    engine::Ref<engine::Image> adIcon;
    engine::Ref<engine::Image> adChoices;
    engine::Ref<engine::Text> adHeadline;
    engine::Ref<engine::Text> adCallToAction;
    engine::Ref<engine::Text> adAdvertiser;

    static void Describe(engine::TypeInfo<AdmobNativeAD>& t);
};
