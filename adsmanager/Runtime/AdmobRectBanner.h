// While enabled, the primary network shows its medium rectangle, through the
// facade's ShowRectBanner / HideRectBanner (which catch null references).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/TypeRegistry.h"

class AdmobRectBanner : public engine::Component {
  public:
    // The widget enabled last; cleared when any widget becomes disabled.
    static inline engine::Ref<AdmobRectBanner> Instance;

    static void Describe(engine::TypeInfo<AdmobRectBanner>& t);

    void OnEnable() override;
    void OnDisable() override;

    void ShowRectBanner();
    void HideRectBanner();
};
