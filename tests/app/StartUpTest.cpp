/*
 * Checks how StartUp::ForFrontEnd turns one shared configuration into that of a single front-end,
 * by merging the named section over the top level and filling in the page address.
 */
#include "app/StartUp.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// The web page takes its services from the same services.json, with its own
// section laid over the rest and "{page}" made the page's folder address.
TEST(StartUpTest, AFrontEndSectionPatchesTheConfigurationAndPageBecomesTheAddress) {
    const nlohmann::json config = nlohmann::json::parse(R"({
        "comment": "top",
        "remoteConfig": {"templateUrl": "file://{content}/t.json", "timeoutMs": 10000},
        "crossPromotion": {"dataUrl": "file://{content}/h.json", "installedPackages": ["a"]},
        "analytics": {"eventsFile": "events.jsonl"},
        "web": {
            "comment": "for the page",
            "remoteConfig": {"templateUrl": "{page}t.json"},
            "crossPromotion": {"dataUrl": "{page}x/{page}h.json", "installedPackages": null},
            "analytics": {"eventsFile": "{page}"}
        }
    })");
    // The address ends in a slash because it is put in as plain text: "{page}t.json" becomes
    // ".../game/t.json".
    const nlohmann::json web = StartUp::ForFrontEnd(config, "web", "http://127.0.0.1:8000/game/");
    EXPECT_EQ(web["remoteConfig"]["templateUrl"], "http://127.0.0.1:8000/game/t.json");
    EXPECT_EQ(web["remoteConfig"]["timeoutMs"], 10000) << "what the section leaves alone stays";
    // Both "{page}" marks in this value are replaced, not just the first.
    EXPECT_EQ(web["crossPromotion"]["dataUrl"],
              "http://127.0.0.1:8000/game/x/http://127.0.0.1:8000/game/h.json");
    EXPECT_FALSE(web["crossPromotion"].contains("installedPackages")) << "null removes, as in a merge patch";
    EXPECT_EQ(web["comment"], "top") << "the section's own comment is no setting";

    // An empty front-end name selects no section, so the shared values come back.
    const nlohmann::json desktop = StartUp::ForFrontEnd(config, "", "");
    // "{content}" is not filled in at this stage and must come through untouched.
    EXPECT_EQ(desktop["remoteConfig"]["templateUrl"], "file://{content}/t.json");
    EXPECT_EQ(StartUp::ForFrontEnd(config, "tv", "p/")["crossPromotion"]["dataUrl"],
              "file://{content}/h.json")
        << "a front-end without a section takes the configuration as it is";
    // A configuration that is not an object has no sections to look up and is handed back
    // unchanged.
    EXPECT_EQ(StartUp::ForFrontEnd(nlohmann::json::array(), "web", "p/"), nlohmann::json::array());
}

}  // namespace
