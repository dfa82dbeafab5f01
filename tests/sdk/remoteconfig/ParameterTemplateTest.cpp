/*
 * Checks the parser that turns an exported template into a flat map from key to text. One test
 * feeds it a mixed document and compares both the values and the list of skipped keys; the other
 * feeds it unusable texts and expects an error message of limited length.
 */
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
    // Only default values count: nextAd is "2" although a condition offers "3". The bare number 5
    // becomes text, and banner is lifted out of its group. inApp and onlyConditional have no
    // default text, so they are left out without being reported as skipped.
    EXPECT_EQ(*values, (ParameterTemplate::Values{{"banner", "1"}, {"nextAd", "2"}, {"unquoted", "5"}}));
    // The skipped keys come in alphabetical order, not in the order of the document.
    EXPECT_EQ(skipped, (std::vector<std::string>{"alsoBroken", "broken"}));
}

TEST(ParameterTemplateTest, RejectsWhatIsNoTemplate) {
    const std::string texts[] = {
        "",
        "nope",
        "[]",
        "{}",
        R"({"parameters": []})",
        R"({"parameterGroups": 3})",
        R"({"parameters": {"a": {"defaultValue": {"useInAppDefault": 1}}}})",
        R"({"parameterGroups": {"g": {"parameters": {"a": {"defaultValue": {"useInAppDefault": "yes"}}}}}})",
        R"({"parameters": {"a": )" + std::string(20000, '[') + std::string(20000, ']') + "}}",
    };
    for (const std::string& text : texts) {
        std::string error;
        EXPECT_FALSE(ParameterTemplate::Parse(text, &error)) << text.substr(0, 80);
        EXPECT_FALSE(error.empty()) << text.substr(0, 80);
        // The limit keeps a message from quoting its input in full, as it would with the last text
        // and its 40,000 brackets.
        EXPECT_LT(error.size(), 300u) << error.substr(0, 300);
    }
}

}  // namespace
}  // namespace sdk::remoteconfig
