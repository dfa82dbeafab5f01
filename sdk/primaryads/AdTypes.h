// Value types of the primary ad network's SDK stand-in: sizes, positions,
// requests, errors, paid values, rewards and response information.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sdk/adsim/AdError.h"

namespace sdk::primaryads {

// An error of a load or a show; ToString prints code, message and domain.
using AdError = adsim::AdError;
using LoadAdError = adsim::AdError;

struct AdSize {
    // The width marker meaning "the full width of the screen".
    static constexpr int FullWidth = -1;

    int width = 320;
    int height = 50;
    bool adaptive = false;

    static AdSize Banner() { return {320, 50, false}; }
    static AdSize MediumRectangle() { return {300, 250, false}; }
    // Anchored adaptive banner for the current orientation at `width` dp
    // (FullWidth: the screen's width); its height follows the width.
    static AdSize GetCurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth(int width);
};

enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

struct AdRequest {
    std::vector<std::string> keywords;
    std::vector<std::pair<std::string, std::string>> extras;
};

struct AdValue {
    int64_t Value = 0;  // micros of the currency
    std::string CurrencyCode;
};

struct Reward {
    std::string Type = "coins";
    double Amount = 1;
};

class ResponseInfo {
  public:
    explicit ResponseInfo(std::string text) : _text(std::move(text)) {}
    const std::string& ToString() const { return _text; }

  private:
    std::string _text;
};

}  // namespace sdk::primaryads
