/*
 * Registers the view's five references under their member names, so the type registry can reach
 * them; it has no other behaviour.
 */
#include "adsmanager/Runtime/AdmobNativeAD.h"

void AdmobNativeAD::Describe(engine::TypeInfo<AdmobNativeAD>& t) {
    t.Field("adIcon", &AdmobNativeAD::adIcon);
    t.Field("adChoices", &AdmobNativeAD::adChoices);
    t.Field("adHeadline", &AdmobNativeAD::adHeadline);
    t.Field("adCallToAction", &AdmobNativeAD::adCallToAction);
    t.Field("adAdvertiser", &AdmobNativeAD::adAdvertiser);
}
