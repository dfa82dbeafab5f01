/*
 * Drives the medium rectangle through the callables in mediationSdk, which may still be empty, so
 * each is tested before its call. Enabling positions and shows the rectangle; disabling hides it
 * through the same call as the HideMRecBanner operation.
 */
#include "adsmanager/Runtime/MRecBanner.h"

#include "adsmanager/Runtime/AdsManager.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"

void MRecBanner::Describe(engine::TypeInfo<MRecBanner>& t) {
    t.Field("rectBannerPosition", &MRecBanner::rectBannerPosition);
    t.Operation("ShowHideBanner", &MRecBanner::ShowHideBanner);
    t.Operation("HideMRecBanner", &MRecBanner::HideMRecBanner);
}

void MRecBanner::OnEnable() {
    Instance = this;
    try {
        // Before the ads start-up there is no mediation adapter and no rectangle.
        if (!AdsManager::Instance->FindComponentNamed(AdsManager::mediationAdapterTypeName)) return;
        auto value = static_cast<int>(rectBannerPosition);
        // Only 0 to 8 name a position. A field holding 9, say, leaves _position as it was, TopLeft
        // on a fresh widget.
        if (value >= 0 && value <= static_cast<int>(RectBannerPosition::BottomRight))
            _position = rectBannerPosition;
        const std::string& adUnit = AdsManager::Instance->mRecAdUnitId;
        // Positioned before it is shown, so it does not appear at its old place first.
        if (mediationSdk.UpdateMRecPosition) mediationSdk.UpdateMRecPosition(adUnit, _position);
        if (mediationSdk.ShowMRec) mediationSdk.ShowMRec(adUnit);
    } catch (const engine::NullReferenceError& e) {
        engine::Log::Info(std::string("Exception : ") + e.what());
    }
}

void MRecBanner::OnDisable() {
    Instance = nullptr;
    HideMRecBanner();
}

void MRecBanner::ShowHideBanner() {
    if (AdsManager::Instance && mediationSdk.ShowMRec)
        mediationSdk.ShowMRec(AdsManager::Instance->mRecAdUnitId);
}

void MRecBanner::HideMRecBanner() {
    if (AdsManager::Instance && mediationSdk.HideMRec)
        mediationSdk.HideMRec(AdsManager::Instance->mRecAdUnitId);
}
