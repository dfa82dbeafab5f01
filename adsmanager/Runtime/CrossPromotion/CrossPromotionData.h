// The house-ad data file: one JSON object read into these records by field
// name (keys match exactly; unknown keys are ignored; a missing key keeps the
// default). An entry's position in its list is its index in the picture
// file names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/device/JsonRecord.h"

// The three keys of a promoted game, shared by the interstitial and the
// banner entries.
template <class Self>
struct PromotedGameData {
    // Store package id: the installed test, the own-game test and the store link.
    std::string bundleID;
    std::string portraitImagePath;
    // Requested in every orientation but upright portrait.
    std::string landscapeImagePath;

    static void Describe(engine::JsonFields<Self>& f) {
        f.Field("bundleID", static_cast<std::string Self::*>(&Self::bundleID));
        f.Field("portraitImagePath", static_cast<std::string Self::*>(&Self::portraitImagePath));
        f.Field("landscapeImagePath", static_cast<std::string Self::*>(&Self::landscapeImagePath));
    }
};

struct InterstitialData : PromotedGameData<InterstitialData> {};
struct BannerData : PromotedGameData<BannerData> {};

struct InterstitialGamesList {
    std::vector<InterstitialData> interstitialDataList;

    static void Describe(engine::JsonFields<InterstitialGamesList>& f) {
        f.Field("interstitialDataList", &InterstitialGamesList::interstitialDataList);
    }
};

struct BannerGamesList {
    // Carried in the data; the banner changes picture only when shown again.
    int32_t bannerRefreshTime = 10;
    std::vector<BannerData> bannerDataList;

    static void Describe(engine::JsonFields<BannerGamesList>& f) {
        f.Field("bannerRefreshTime", &BannerGamesList::bannerRefreshTime);
        f.Field("bannerDataList", &BannerGamesList::bannerDataList);
    }
};

struct CrossPromotionData {
    InterstitialGamesList interstitialGamesList;
    BannerGamesList bannerGamesList;

    static void Describe(engine::JsonFields<CrossPromotionData>& f) {
        f.Field("interstitialGamesList", &CrossPromotionData::interstitialGamesList);
        f.Field("bannerGamesList", &CrossPromotionData::bannerGamesList);
    }
};
