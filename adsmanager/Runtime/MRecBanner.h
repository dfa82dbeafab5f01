// While enabled, the mediation network shows its medium rectangle (the ad
// unit AdsManager::mRecAdUnitId), whatever network serves banners; the
// facade's ShowBanner and HideBanner show and hide it too. Enabling moves it
// to rectBannerPosition first; only enabling moves it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/TypeRegistry.h"

class MRecBanner : public engine::Component {
  public:
    // Numbered as the mediation SDK's ad-view positions; values pass over unchanged.
    enum class RectBannerPosition : int32_t {
        TopLeft = 0,
        TopCenter = 1,
        TopRight = 2,
        Centered = 3,
        CenterLeft = 4,
        CenterRight = 5,
        BottomLeft = 6,
        BottomCenter = 7,
        BottomRight = 8
    };

    // The mediation SDK's medium-rectangle calls for one ad unit. The
    // mediation adapter binds them when it sets the rectangle up; until then
    // the calls do nothing.
    struct MediationRectSdk {
        std::function<void(const std::string& adUnitId, RectBannerPosition position)> UpdateMRecPosition;
        std::function<void(const std::string& adUnitId)> ShowMRec;
        std::function<void(const std::string& adUnitId)> HideMRec;
    };
    static inline MediationRectSdk mediationSdk;

    RectBannerPosition rectBannerPosition = RectBannerPosition::TopCenter;

    // The widget enabled last; cleared when any widget becomes disabled.
    static inline engine::Ref<MRecBanner> Instance;

    static void Describe(engine::TypeInfo<MRecBanner>& t);

    void OnEnable() override;
    void OnDisable() override;

    // Asks the mediation SDK to show the rectangle.
    void ShowHideBanner();
    // Asks the mediation SDK to hide it.
    void HideMRecBanner();

    RectBannerPosition position() const { return _position; }

  private:
    RectBannerPosition _position = RectBannerPosition::TopLeft;
};

ENGINE_ENUM_NAMES(MRecBanner::RectBannerPosition, {"TopLeft", 0}, {"TopCenter", 1}, {"TopRight", 2},
                  {"Centered", 3}, {"CenterLeft", 4}, {"CenterRight", 5}, {"BottomLeft", 6},
                  {"BottomCenter", 7}, {"BottomRight", 8})
