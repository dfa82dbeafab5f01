/*
 * Lays out the test marking inside a view's rectangle, choosing one of three layouts by height
 * alone: a card from 400 up, a box from 120 up, and a strip below that. It appends to the view's
 * texts and does not clear them, so a caller that rebuilds a view must empty them first. The y
 * axis points up, so lines near the top are measured down from yMax and the unit line up from r.y.
 */
#include "sdk/adsim/AdCardStyle.h"

#include "engine/overlay/Overlay.h"

namespace sdk::adsim {

void AddTestAdMarking(engine::OverlayView& view, const std::string& network, const std::string& format,
                      const std::string& unit, bool nonPersonalised) {
    const engine::Rect r = view.rect;
    using Align = engine::DrawItem::Align;
    // A 300 x 250 box falls in the middle layout, and a 320 x 100 banner is still a strip.
    if (r.h >= 400) {
        view.texts.push_back({"TEST AD", {r.x, r.yMax() - 200, r.w, 80}, 56, true, CardStyle::kMarking});
        view.texts.push_back(
            {network + " network", {r.x, r.yMax() - 280, r.w, 48}, 28, true, CardStyle::kText});
        view.texts.push_back({format, {r.x, r.yMax() - 330, r.w, 48}, 28, false, CardStyle::kText});
        if (nonPersonalised)
            view.texts.push_back(
                {kNonPersonalisedText, {r.x, r.yMax() - 380, r.w, 40}, 22, false, CardStyle::kMarking});
        // The unit sits near the bottom edge, apart from the lines hung from the top.
        view.texts.push_back({unit, {r.x, r.y + 100, r.w, 32}, 14, false, CardStyle::kText});
    } else if (r.h >= 120) {
        view.texts.push_back({"TEST AD", {r.x, r.yMax() - 70, r.w, 50}, 36, true, CardStyle::kMarking});
        view.texts.push_back(
            {network + " " + format, {r.x, r.yMax() - 120, r.w, 36}, 20, false, CardStyle::kText});
        if (nonPersonalised)
            view.texts.push_back(
                {kNonPersonalisedText, {r.x, r.yMax() - 156, r.w, 30}, 16, false, CardStyle::kMarking});
        view.texts.push_back({unit, {r.x, r.y + 10, r.w, 24}, 11, false, CardStyle::kText});
    } else {
        view.texts.push_back(
            {"TEST AD", {r.x + 6, r.y, 110, r.h}, 20, true, CardStyle::kClose, Align::MiddleLeft});
        const std::string what = network + " " + format + " " + std::to_string(static_cast<int>(r.w)) + "x" +
                                 std::to_string(static_cast<int>(r.h));
        // The description ends 6 short of the right edge, as the marking starts 6 in from the
        // left: a 320 wide strip at x = 0 gives 110 to 314.
        const engine::Rect right{r.x + 110, r.y, r.w - 116, r.h};
        if (!nonPersonalised) {
            view.texts.push_back({what, right, 14, false, CardStyle::kDarkText, Align::MiddleRight});
            return;
        }
        // Two lines in the strip: what it is, then that it is not personalised.
        const float half = r.h / 2;
        // The first line takes the upper half because y grows upwards. In a strip 50 high it
        // covers y + 25 to y + 50, and the words below it y to y + 25.
        view.texts.push_back({what,
                              {right.x, r.y + half, right.w, half},
                              13,
                              false,
                              CardStyle::kDarkText,
                              Align::MiddleRight});
        view.texts.push_back({kNonPersonalisedText,
                              {right.x, r.y, right.w, half},
                              13,
                              false,
                              CardStyle::kDarkText,
                              Align::MiddleRight});
    }
}

}  // namespace sdk::adsim
