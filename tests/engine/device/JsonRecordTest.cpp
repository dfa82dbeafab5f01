/*
 * Tests reading JSON text into plain structs and writing them back. Each struct lists its keys in
 * a static Describe, which ties a key to a member pointer; JsonRecord uses that one list in both
 * directions and follows it into nested records and vectors. FromText returns false and fills an
 * error string on bad input, leaving the target as it was. The defaulted comparisons let the tests
 * check whole records at once, including that nothing changed after a failure.
 */
#include "engine/device/JsonRecord.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// Shaped like the house-ad data file.
struct GameEntry {
    std::string bundleID;
    std::string portraitImagePath;
    std::string landscapeImagePath;
    static void Describe(JsonFields<GameEntry>& f) {
        f.Field("bundleID", &GameEntry::bundleID);
        f.Field("portraitImagePath", &GameEntry::portraitImagePath);
        f.Field("landscapeImagePath", &GameEntry::landscapeImagePath);
    }
    bool operator==(const GameEntry&) const = default;
};

struct BannerList {
    // The default is what a read leaves here when the key is absent, and the first test relies on
    // it being 10.
    int bannerRefreshTime = 10;
    std::vector<GameEntry> bannerDataList;
    static void Describe(JsonFields<BannerList>& f) {
        f.Field("bannerRefreshTime", &BannerList::bannerRefreshTime);
        f.Field("bannerDataList", &BannerList::bannerDataList);
    }
    bool operator==(const BannerList&) const = default;
};

// Holds a record inside a record and a vector of records, so error paths such as
// interstitialDataList[1].bundleID can be tested.
struct PromotionData {
    BannerList bannerGamesList;
    std::vector<GameEntry> interstitialDataList;
    static void Describe(JsonFields<PromotionData>& f) {
        f.Field("bannerGamesList", &PromotionData::bannerGamesList);
        f.Field("interstitialDataList", &PromotionData::interstitialDataList);
    }
    bool operator==(const PromotionData&) const = default;
};

// One member for each plain value kind, plus a vector of integers. Several defaults are not zero,
// so a missing key that reset its member would show up.
struct Scalars {
    bool enabled = false;
    int count = -1;
    int64_t big = 0;
    float ratio = 0.5f;
    double precise = 0;
    std::string name = "default";
    std::vector<int> levels;
    static void Describe(JsonFields<Scalars>& f) {
        f.Field("enabled", &Scalars::enabled);
        f.Field("count", &Scalars::count);
        f.Field("big", &Scalars::big);
        f.Field("ratio", &Scalars::ratio);
        f.Field("precise", &Scalars::precise);
        f.Field("name", &Scalars::name);
        f.Field("levels", &Scalars::levels);
    }
    bool operator==(const Scalars&) const = default;
};

TEST(JsonRecordTest, ReadsByExactKeyIgnoresUnknownKeysAndKeepsDefaultsForMissingOnes) {
    const char* text = R"({
        "bannerGamesList": {
            "bannerDataList": [
                {"bundleID": "com.maker.one", "portraitImagePath": "https://x.test/1p.png", "extra": 1},
                {"BundleID": "wrong case", "landscapeImagePath": "https://x.test/2l.png"}
            ]
        },
        "interstitialDataList": [],
        "unknownTopLevel": {"anything": [1, 2, 3]}
    })";
    PromotionData data;
    std::string error;
    ASSERT_TRUE(JsonRecord::FromText(text, data, &error)) << error;
    EXPECT_EQ(data.bannerGamesList.bannerRefreshTime, 10) << "missing key keeps its default";
    ASSERT_EQ(data.bannerGamesList.bannerDataList.size(), 2u);
    EXPECT_EQ(data.bannerGamesList.bannerDataList[0],
              (GameEntry{"com.maker.one", "https://x.test/1p.png", ""}));
    // The second entry spells its key BundleID, which matches nothing and is skipped like any
    // unknown key, so bundleID stays empty.
    EXPECT_EQ(data.bannerGamesList.bannerDataList[1], (GameEntry{"", "", "https://x.test/2l.png"}))
        << "keys are case-sensitive";
    EXPECT_TRUE(data.interstitialDataList.empty());
}

TEST(JsonRecordTest, ReadsEveryScalarKind) {
    Scalars s;
    std::string error;
    ASSERT_TRUE(JsonRecord::FromText(
        R"({"enabled": true, "count": 10.0, "big": 9007199254740993, "ratio": 2, "precise": 0.1,
            "name": "ünï", "levels": [3, 1, 2]})",
        s, &error))
        << error;
    EXPECT_TRUE(s.enabled);
    EXPECT_EQ(s.count, 10) << "a whole number written as 10.0 is an integer";
    // This is 2^53 + 1, which a double cannot hold, so the check fails if the integer passes
    // through floating point on the way.
    EXPECT_EQ(s.big, 9007199254740993);
    EXPECT_EQ(s.ratio, 2.0f);
    EXPECT_EQ(s.precise, 0.1);
    EXPECT_EQ(s.name, "ünï");
    EXPECT_EQ(s.levels, (std::vector<int>{3, 1, 2}));
}

TEST(JsonRecordTest, WrongTypesAreErrorsThatNameTheKeyAndChangeNothing) {
    struct Case {
        const char* json;
        const char* error;
    };
    // The two large numbers lie just outside the 32-bit range, whose limits are 2147483647 and
    // -2147483648. Each must be reported, not wrapped or clamped. Expected texts are matched as
    // substrings, so some give only the start of the message.
    const std::vector<Case> cases = {
        {R"({"bannerGamesList": {"bannerRefreshTime": "10"}})",
         "bannerGamesList.bannerRefreshTime: expected integer (32-bit), got string"},
        {R"({"bannerGamesList": {"bannerRefreshTime": 10.5}})",
         "bannerGamesList.bannerRefreshTime: expected integer (32-bit), got number 10.5"},
        {R"({"bannerGamesList": {"bannerRefreshTime": 2147483648}})",
         "bannerGamesList.bannerRefreshTime: expected integer (32-bit), got integer 2147483648"},
        {R"({"bannerGamesList": {"bannerRefreshTime": -2147483649}})",
         "bannerGamesList.bannerRefreshTime: expected integer (32-bit)"},
        {R"({"bannerGamesList": {"bannerRefreshTime": null}})",
         "bannerGamesList.bannerRefreshTime: expected integer (32-bit), got null"},
        {R"({"bannerGamesList": []})", "bannerGamesList: expected object, got array"},
        {R"({"bannerGamesList": {"bannerDataList": {}}})", "bannerGamesList.bannerDataList: expected array"},
        {R"({"interstitialDataList": [{"bundleID": "ok"}, {"bundleID": 5}]})",
         "interstitialDataList[1].bundleID: expected string, got integer 5"},
        {R"({"interstitialDataList": ["com.x"]})", "interstitialDataList[0]: expected object, got string"},
        {R"([])", "(root): expected object, got array"},
        {R"("text")", "(root): expected object, got string"},
    };
    for (const auto& c : cases) {
        PromotionData data;
        // Values unlike the defaults make both kinds of damage visible: a reset to 10 or an
        // emptied list, and a partial write. In the case with bundleID 5 the first array element
        // is valid, yet it must not reach the record either.
        data.bannerGamesList.bannerRefreshTime = 77;
        data.interstitialDataList.push_back({"keep", "", ""});
        const PromotionData before = data;
        std::string error;
        EXPECT_FALSE(JsonRecord::FromText(c.json, data, &error)) << c.json;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.json << "\n  got: " << error;
        EXPECT_EQ(data, before) << "a failed read leaves the record alone: " << c.json;
    }

    struct ScalarCase {
        const char* json;
        const char* error;
    };
    // The last case is 2^64 - 1, which fits an unsigned 64-bit integer but not the signed member.
    // In the levels case the leading 1 is valid, and the comparison with a fresh Scalars shows it
    // was not kept.
    for (const auto& c : std::vector<ScalarCase>{
             {R"({"enabled": 1})", "enabled: expected boolean, got integer 1"},
             {R"({"ratio": "0.5"})", "ratio: expected number, got string"},
             {R"({"name": false})", "name: expected string, got boolean"},
             {R"({"levels": [1, "2"]})", "levels[1]: expected integer (32-bit), got string"},
             {R"({"big": 18446744073709551615})", "big: expected integer (64-bit)"},
         }) {
        Scalars s;
        std::string error;
        EXPECT_FALSE(JsonRecord::FromText(c.json, s, &error)) << c.json;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.json << "\n  got: " << error;
        EXPECT_EQ(s, Scalars{});
    }
}

TEST(JsonRecordTest, TextThatIsNotJsonIsAnErrorNotAThrow) {
    // Covers input cut short, empty text, single quotes, 100000 open brackets and extra text after
    // a complete object. The deep nesting must end in an ordinary parse error rather than exhaust
    // the stack, and the message prints only the first 40 characters of each text.
    for (const std::string& text :
         {std::string("{\"bannerGamesList\": "), std::string(""), std::string("{'single': 1}"),
          std::string(100000, '['), std::string("{\"a\": 1} trailing")}) {
        PromotionData data;
        std::string error;
        EXPECT_FALSE(JsonRecord::FromText(text, data, &error)) << text.substr(0, 40);
        EXPECT_NE(error.find("parse error"), std::string::npos) << error;
    }
}

TEST(JsonRecordTest, WritesRecordsBackUnderTheSameKeys) {
    PromotionData data;
    // 15 differs from the default of 10, so a key lost in writing would show up after the round
    // trip.
    data.bannerGamesList.bannerRefreshTime = 15;
    data.bannerGamesList.bannerDataList.push_back({"com.a", "p", "l"});
    data.interstitialDataList.push_back({"com.b", "", "l2"});
    const nlohmann::json json = JsonRecord::Write(data);
    EXPECT_EQ(json["bannerGamesList"]["bannerRefreshTime"], 15);
    EXPECT_EQ(json["interstitialDataList"][0]["landscapeImagePath"], "l2");

    PromotionData back;
    std::string error;
    ASSERT_TRUE(JsonRecord::FromText(JsonRecord::ToText(data), back, &error)) << error;
    EXPECT_EQ(back, data);

    Scalars s;
    // The byte 0xff cannot occur in valid UTF-8, and nlohmann's dump throws on such text unless
    // told otherwise, so ToText has to handle it itself.
    s.name = std::string("bad \xff utf-8");
    EXPECT_NE(JsonRecord::ToText(s).find("\"name\""), std::string::npos) << "invalid UTF-8 does not throw";
}

}  // namespace
}  // namespace engine
