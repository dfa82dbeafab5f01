/*
 * Checks two ways of filling a C++ struct from JSON. A record's static Describe ties JSON keys to
 * member pointers, and its member initializers supply the defaults that stay when a key is absent.
 * ReadRecordText parses text and takes all of it or nothing, with one error; ReadFields takes JSON
 * that is already parsed, hands each bad key to a callback and goes on with the rest. The
 * defaulted comparisons let a test check a whole record at once, including the members it did not
 * mean to change.
 */
#include "engine/data/RecordReader.h"

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>

namespace engine {
namespace {

// Shaped like the house-ad data file.
struct GameEntry {
    std::string bundleID;
    std::string portraitImagePath;
    std::string landscapeImagePath;
    static void Describe(TypeInfo<GameEntry>& t) {
        t.Field("bundleID", &GameEntry::bundleID);
        t.Field("portraitImagePath", &GameEntry::portraitImagePath);
        t.Field("landscapeImagePath", &GameEntry::landscapeImagePath);
    }
    bool operator==(const GameEntry&) const = default;
};

struct BannerList {
    int bannerRefreshTime = 10;
    std::vector<GameEntry> bannerDataList;
    static void Describe(TypeInfo<BannerList>& t) {
        t.Field("bannerRefreshTime", &BannerList::bannerRefreshTime);
        t.Field("bannerDataList", &BannerList::bannerDataList);
    }
    bool operator==(const BannerList&) const = default;
};

struct PromotionData {
    BannerList bannerGamesList;
    std::vector<GameEntry> interstitialDataList;
    static void Describe(TypeInfo<PromotionData>& t) {
        // A member that is itself a record is read through its own Describe, and its key becomes
        // part of the path in errors, as in 'bannerGamesList.bannerRefreshTime'.
        t.Field("bannerGamesList", &PromotionData::bannerGamesList);
        t.Field("interstitialDataList", &PromotionData::interstitialDataList);
    }
    bool operator==(const PromotionData&) const = default;
};

// Shaped like a settings section.
struct Section {
    bool enabled = false;
    // The two integer widths test the range checks from both sides: `big` must keep values a
    // double cannot hold, and `small` must refuse anything above 255.
    int64_t big = 0;
    uint8_t small = 1;
    double timeoutSeconds = 30;
    std::string name = "default";
    std::vector<int> levels;
    static void Describe(TypeInfo<Section>& t) {
        t.Field("enabled", &Section::enabled);
        t.Field("big", &Section::big);
        t.Field("small", &Section::small);
        // The third argument adds a rule to the type's own, along with the words for its error: 0
        // is a valid double but fails with "expected a positive number of seconds, got number 0".
        t.Field("timeoutSeconds", &Section::timeoutSeconds, Positive<double>("a positive number of seconds"));
        t.Field("name", &Section::name);
        t.Field("levels", &Section::levels);
    }
    bool operator==(const Section&) const = default;
};

TEST(RecordReaderTest, ReadsByExactKeyIgnoresUnknownKeysAndKeepsDefaultsForMissingOnes) {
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
    ASSERT_TRUE(ReadRecordText(text, data, "house-ad data", &error)) << error;
    EXPECT_EQ(data.bannerGamesList.bannerRefreshTime, 10) << "missing key keeps its default";
    ASSERT_EQ(data.bannerGamesList.bannerDataList.size(), 2u);
    EXPECT_EQ(data.bannerGamesList.bannerDataList[0],
              (GameEntry{"com.maker.one", "https://x.test/1p.png", ""}));
    EXPECT_EQ(data.bannerGamesList.bannerDataList[1], (GameEntry{"", "", "https://x.test/2l.png"}))
        << "keys are case-sensitive";
    EXPECT_TRUE(data.interstitialDataList.empty());
}

TEST(RecordReaderTest, WholeNumbersFitTheirFieldAndMayBeWrittenAsReals) {
    Section s;
    std::string error;
    // 9007199254740993 is 2^53 + 1, which a double cannot hold; read through one it would come out
    // as 9007199254740992. 255.0 and 1.0 are accepted because nothing follows the point but zero.
    ASSERT_TRUE(ReadRecordText(R"({"enabled": true, "big": 9007199254740993, "small": 255.0,
                                   "timeoutSeconds": 0.5, "name": "ünï", "levels": [3, 1.0, 2]})",
                               s, "settings", &error))
        << error;
    EXPECT_TRUE(s.enabled);
    EXPECT_EQ(s.big, 9007199254740993) << "64-bit values are not read through a real";
    EXPECT_EQ(s.small, 255);
    EXPECT_EQ(s.timeoutSeconds, 0.5);
    EXPECT_EQ(s.name, "ünï");
    EXPECT_EQ(s.levels, (std::vector<int>{3, 1, 2}));
}

// A failed read names where the bad value is and why, and changes nothing.
TEST(RecordReaderTest, BadValuesFailTheWholeReadNamingTheFieldAndLeaveTheRecordAlone) {
    struct Case {
        const char* json;
        const char* error;
    };
    // 2147483648 is one above the largest 32-bit int and -2147483649.0 is one below the smallest,
    // written as a real. In the first parse error the text is 20 characters long, so column 21 is
    // just past its end. In the second, the parser takes the "t" of "trailing" for the start of
    // "true" and stops at its third letter, column 12.
    const Case cases[] = {
        {R"({"bannerGamesList": {"bannerRefreshTime": "10"}})",
         "field 'bannerGamesList.bannerRefreshTime': expected a whole number, got string \"10\""},
        {R"({"bannerGamesList": {"bannerRefreshTime": 10.5}})",
         "field 'bannerGamesList.bannerRefreshTime': expected a whole number, got number 10.5"},
        {R"({"bannerGamesList": {"bannerRefreshTime": 2147483648}})",
         "expected a whole number from -2147483648 to 2147483647, got number 2147483648"},
        {R"({"bannerGamesList": {"bannerRefreshTime": -2147483649.0}})",
         "expected a whole number from -2147483648 to 2147483647"},
        {R"({"bannerGamesList": {"bannerRefreshTime": null}})", "expected a whole number, got null"},
        {R"({"bannerGamesList": []})", "field 'bannerGamesList': expected an object of fields, got array"},
        {R"({"bannerGamesList": {"bannerDataList": {}}})",
         "field 'bannerGamesList.bannerDataList': expected a list"},
        {R"({"interstitialDataList": [{"bundleID": "ok"}, {"bundleID": 5}]})",
         "field 'interstitialDataList[1].bundleID': expected text, got number 5"},
        {R"({"interstitialDataList": ["com.x"]})",
         "field 'interstitialDataList[0]': expected an object of fields"},
        {R"([])", "house-ad data: expected an object of fields, got array"},
        {R"({"bannerGamesList": )", "parse error at line 1, column 21"},
        {R"({"a": 1} trailing)", "parse error at line 1, column 12"},
    };
    for (const Case& c : cases) {
        PromotionData data;
        // Values that differ from the defaults, so that both a partial write and a reset show up:
        // a record set back to its defaults would hold 10 here, not 77.
        data.bannerGamesList.bannerRefreshTime = 77;
        data.interstitialDataList.push_back({"keep", "", ""});
        const PromotionData before = data;
        std::string error;
        EXPECT_FALSE(ReadRecordText(c.json, data, "house-ad data", &error)) << c.json;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.json << "\n  got: " << error;
        EXPECT_EQ(data, before) << c.json;
    }
    PromotionData data;
    std::string error;
    // The brackets are never closed, yet the error is about depth: the bound is reached before the
    // end of the text.
    EXPECT_FALSE(ReadRecordText(std::string(100000, '['), data, "house-ad data", &error));
    EXPECT_NE(error.find("nested deeper than"), std::string::npos) << error;
}

// Settings: each bad value is reported on its own and keeps its default; the
// others are still read.
TEST(RecordReaderTest, FieldByFieldABadValueKeepsItsDefaultAndTheRestIsRead) {
    struct Case {
        const char* json;
        std::map<std::string, std::string> bad;  // key -> part of the reason
        Section expected;
    };
    // The expected records start from the defaults and change only what the JSON sets validly.
    // `mixed` is for the case where two fields are bad and the good list between them and the end
    // must still arrive.
    Section named;
    named.name = "set";
    Section mixed = named;
    mixed.levels = {4};
    // 256 is one too many for a uint8_t, so `small` stays 1. In the last case one bad element
    // spoils its whole list: `levels` stays empty instead of becoming {4}. The callback gets the
    // key "levels", while the reason points at 'levels[1]'.
    const Case cases[] = {
        {R"({"name": "set", "comment": "ignored"})", {}, named},
        {R"({"name": "set", "timeoutSeconds": 0})",
         {{"timeoutSeconds", "expected a positive number of seconds, got number 0"}},
         named},
        {R"({"name": "set", "timeoutSeconds": "soon", "small": 256, "levels": [4]})",
         {{"timeoutSeconds", "expected a number"}, {"small", "from 0 to 255"}},
         mixed},
        {R"({"levels": [4, "5"], "name": "set"})",
         {{"levels", "field 'levels[1]': expected a whole number"}},
         named},
    };
    for (const Case& c : cases) {
        Section s;
        std::map<std::string, std::string> bad;
        // Bad fields do not make the result false; the callback is how the caller learns of them.
        EXPECT_TRUE(ReadFields(nlohmann::json::parse(c.json), s, "settings",
                               [&](const std::string& key, const std::string& why) { bad[key] = why; }));
        EXPECT_EQ(s, c.expected) << c.json;
        // Compared before the loop below, because bad[key] adds an empty entry when the key was
        // not reported.
        EXPECT_EQ(bad.size(), c.bad.size()) << c.json;
        for (const auto& [key, part] : c.bad)
            EXPECT_NE(bad[key].find(part), std::string::npos) << c.json << "\n  " << key << ": " << bad[key];
    }
    Section s;
    // Without an object there are no keys to report, so the false result is the sign of failure
    // and no callback is needed.
    EXPECT_FALSE(ReadFields(nlohmann::json::array(), s, "settings", nullptr))
        << "not an object: nothing read";
    EXPECT_EQ(s, Section{});
}

}  // namespace
}  // namespace engine
