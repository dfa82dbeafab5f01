/*
 * Registers the consent request so it can be called by name.
 */
#include "adsmanager/Runtime/ATT/ATTConsent.h"

void ATTConsent::Describe(engine::TypeInfo<ATTConsent>& t) {
    t.Operation("ShowIOSNativeConsent", &ATTConsent::ShowIOSNativeConsent);
}
