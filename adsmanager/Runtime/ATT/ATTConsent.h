// The tracking-consent request of another phone platform; there is no such
// request on this one, so asking does nothing.
#pragma once

#include "engine/core/Component.h"
#include "engine/data/TypeRegistry.h"

class ATTConsent : public engine::Component {
  public:
    static void Describe(engine::TypeInfo<ATTConsent>& t);

    void ShowIOSNativeConsent() {}
};
