#include "adsmanager/Runtime/AdmobRectBanner.h"

#include "adsmanager/Runtime/AdsManager.h"

void AdmobRectBanner::Describe(engine::TypeInfo<AdmobRectBanner>& t) {
    t.Operation("ShowRectBanner", &AdmobRectBanner::ShowRectBanner);
    t.Operation("HideRectBanner", &AdmobRectBanner::HideRectBanner);
}

void AdmobRectBanner::OnEnable() {
    Instance = this;
    ShowRectBanner();
}

void AdmobRectBanner::OnDisable() {
    HideRectBanner();
    Instance = nullptr;
}

// Without a facade (torn down, or a scene without one) there is no rectangle to drive.
void AdmobRectBanner::ShowRectBanner() {
    if (AdsManager::Instance) AdsManager::Instance->ShowRectBanner();
}

void AdmobRectBanner::HideRectBanner() {
    if (AdsManager::Instance) AdsManager::Instance->HideRectBanner();
}
