// The house-ad data file: one JSON object read into these records by field
// name with engine::ReadRecordText (keys match exactly; unknown keys are
// ignored; a missing key keeps the default). An entry's position in its list
// is its index in the picture file names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/data/TypeRegistry.h"

// The three keys of a promoted game, shared by the interstitial and the
// banner entries.
template <class Self>
struct PromotedGameData {
    // Store package id: the installed test, the own-game test and the store link.
    std::string bundleID;
    std::string portraitImagePath;
    // Requested in every orientation but upright portrait.
    std::string landscapeImagePath;

    static void Describe(engine::TypeInfo<Self>& t) {
        t.Field("bundleID", static_cast<std::string Self::*>(&Self::bundleID));
        t.Field("portraitImagePath", static_cast<std::string Self::*>(&Self::portraitImagePath));
        t.Field("landscapeImagePath", static_cast<std::string Self::*>(&Self::landscapeImagePath));
    }
};

struct InterstitialData : PromotedGameData<InterstitialData> {};
struct BannerData : PromotedGameData<BannerData> {};

struct InterstitialGamesList {
    std::vector<InterstitialData> interstitialDataList;

    static void Describe(engine::TypeInfo<InterstitialGamesList>& t) {
        t.Field("interstitialDataList", &InterstitialGamesList::interstitialDataList);
    }
};

struct BannerGamesList {
    // Carried in the data; the banner changes picture only when shown again.
    int32_t bannerRefreshTime = 10;
    std::vector<BannerData> bannerDataList;

    static void Describe(engine::TypeInfo<BannerGamesList>& t) {
        t.Field("bannerRefreshTime", &BannerGamesList::bannerRefreshTime);
        t.Field("bannerDataList", &BannerGamesList::bannerDataList);
    }
};

struct CrossPromotionData {
    InterstitialGamesList interstitialGamesList;
    BannerGamesList bannerGamesList;

    static void Describe(engine::TypeInfo<CrossPromotionData>& t) {
        t.Field("interstitialGamesList", &CrossPromotionData::interstitialGamesList);
        t.Field("bannerGamesList", &CrossPromotionData::bannerGamesList);
    }
};
