#include "sdk/remoteconfig/ParameterTemplate.h"

#include <gtest/gtest.h>

namespace sdk::remoteconfig {
namespace {

TEST(ParameterTemplateTest, ReadsTheExportFormat) {
    std::vector<std::string> skipped;
    std::string error;
    auto values = ParameterTemplate::Parse(R"({
        "conditions": [{"name": "android", "expression": "device.os == 'android'"}],
        "parameters": {
            "nextAd": {"defaultValue": {"value": "2"}, "conditionalValues": {"android": {"value": "3"}}},
            "inApp": {"defaultValue": {"useInAppDefault": true}},
            "onlyConditional": {"conditionalValues": {"android": {"value": "1"}}},
            "unquoted": {"defaultValue": {"value": 5}},
            "broken": {"defaultValue": "2"},
            "alsoBroken": 7
        },
        "parameterGroups": {"Ads": {"parameters": {"banner": {"defaultValue": {"value": "1"}}}}},
        "version": {"versionNumber": "12"}
    })",
                                           &error, &skipped);
    ASSERT_TRUE(values) << error;
    EXPECT_EQ(*values, (ParameterTemplate::Values{{"banner", "1"}, {"nextAd", "2"}, {"unquoted", "5"}}));
    EXPECT_EQ(skipped, (std::vector<std::string>{"alsoBroken", "broken"}));
}

TEST(ParameterTemplateTest, RejectsWhatIsNoTemplate) {
    for (const char* text : {"", "nope", "[]", "{}", R"({"parameters": []})", R"({"parameterGroups": 3})"}) {
        std::string error;
        EXPECT_FALSE(ParameterTemplate::Parse(text, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

}  // namespace
}  // namespace sdk::remoteconfig
