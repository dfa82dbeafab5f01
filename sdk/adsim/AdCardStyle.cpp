#include "sdk/adsim/AdCardStyle.h"

#include "engine/overlay/Overlay.h"

namespace sdk::adsim {

void AddTestAdMarking(engine::OverlayView& view, const std::string& network, const std::string& format,
                      const std::string& unit) {
    const engine::Rect r = view.rect;
    using Align = engine::DrawItem::Align;
    if (r.h >= 400) {
        view.texts.push_back({"TEST AD", {r.x, r.yMax() - 200, r.w, 80}, 56, true, CardStyle::kMarking});
        view.texts.push_back(
            {network + " network", {r.x, r.yMax() - 280, r.w, 48}, 28, true, CardStyle::kText});
        view.texts.push_back({format, {r.x, r.yMax() - 330, r.w, 48}, 28, false, CardStyle::kText});
        view.texts.push_back({unit, {r.x, r.y + 100, r.w, 32}, 14, false, CardStyle::kText});
    } else if (r.h >= 120) {
        view.texts.push_back({"TEST AD", {r.x, r.yMax() - 70, r.w, 50}, 36, true, CardStyle::kMarking});
        view.texts.push_back(
            {network + " " + format, {r.x, r.yMax() - 120, r.w, 36}, 20, false, CardStyle::kText});
        view.texts.push_back({unit, {r.x, r.y + 10, r.w, 24}, 11, false, CardStyle::kText});
    } else {
        view.texts.push_back(
            {"TEST AD", {r.x + 6, r.y, 110, r.h}, 20, true, CardStyle::kClose, Align::MiddleLeft});
        view.texts.push_back({network + " " + format + " " + std::to_string(static_cast<int>(r.w)) + "x" +
                                  std::to_string(static_cast<int>(r.h)),
                              {r.x + 110, r.y, r.w - 116, r.h},
                              14,
                              false,
                              CardStyle::kDarkText,
                              Align::MiddleRight});
    }
}

}  // namespace sdk::adsim
