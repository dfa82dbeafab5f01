// The look every ad stand-in shares: colours and the "TEST AD" marking, so a
// test ad can never pass for a real one in a window or a screenshot.
#pragma once

#include <string>

#include "engine/core/Math.h"

namespace engine {
class OverlayView;
}

namespace sdk::adsim {

struct CardStyle {
    static constexpr engine::Color kBackground{0.13f, 0.15f, 0.2f, 1};
    static constexpr engine::Color kStrip{0.93f, 0.93f, 0.9f, 1};
    static constexpr engine::Color kMarking{1.0f, 0.8f, 0.1f, 1};
    static constexpr engine::Color kAction{0.15f, 0.55f, 0.3f, 1};
    static constexpr engine::Color kClose{0.55f, 0.15f, 0.15f, 1};
    static constexpr engine::Color kMuted{0.35f, 0.37f, 0.42f, 1};
    static constexpr engine::Color kText{1, 1, 1, 1};
    static constexpr engine::Color kDarkText{0.1f, 0.1f, 0.1f, 1};
};

// Writes the marking, the network and the format into the view's texts,
// scaled to the view: a card gets large lines, a banner strip one line. A
// non-personalised ad says so in a line of its own.
void AddTestAdMarking(engine::OverlayView& view, const std::string& network, const std::string& format,
                      const std::string& unit, bool nonPersonalised = false);

// The words a non-personalised test ad shows.
inline constexpr const char* kNonPersonalisedText = "Non-personalised ad";

}  // namespace sdk::adsim
