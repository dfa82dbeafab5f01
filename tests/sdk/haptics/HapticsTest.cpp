/*
 * Checks that a haptic request is recorded in a process-wide log and then handed to whichever
 * backend is set. A spy backend notes what it is asked to play and how long the log was at that
 * moment, so tests can compare both sides and their order. Further tests cover the bounded log,
 * the rejection of values outside the enumeration, and the name and rumble profile of the presets.
 * The library on top is tested through the same spy, which shows that its types arrive as the
 * matching engine presets.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/haptics/Haptics.h"
#include "sdk/haptics/HapticsLibrary.h"

namespace {

using engine::HapticPreset;
using engine::Haptics;
using Types = sdk::haptics::HapticsLibrary::HapticTypes;

// recordedAtPlay is overwritten on each call, so after several requests it holds the log's length
// as seen by the last one.
class SpyBackend : public engine::IHapticsBackend {
  public:
    void Play(HapticPreset preset) override {
        played.push_back(preset);
        // What the facade had recorded when the backend was asked.
        recordedAtPlay = Haptics::Requests().size();
    }
    std::vector<HapticPreset> played;
    std::size_t recordedAtPlay = 0;
};

// The facade is process-wide; every test starts and ends with the null backend
// and an empty log.
class HapticsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Haptics::SetBackend(nullptr);
        Haptics::ClearRequests();
    }
    void TearDown() override {
        Haptics::SetBackend(nullptr);
        Haptics::ClearRequests();
    }
};

TEST_F(HapticsTest, RequestsAreRecordedThenPlayedInOrder) {
    auto spy = std::make_shared<SpyBackend>();
    Haptics::SetBackend(spy);
    Haptics::Play(HapticPreset::MediumImpact);
    Haptics::Play(HapticPreset::Success);
    // A repeated preset is kept as a request of its own, not merged with the earlier one.
    Haptics::Play(HapticPreset::MediumImpact);

    const std::vector<HapticPreset> expected = {HapticPreset::MediumImpact, HapticPreset::Success,
                                                HapticPreset::MediumImpact};
    EXPECT_EQ(spy->played, expected);
    EXPECT_EQ(Haptics::Requests(), expected);
    // Three requests were made, so recording after the backend ran would have left 2 here.
    EXPECT_EQ(spy->recordedAtPlay, 3u);  // recorded before the backend ran
    Haptics::ClearRequests();
    EXPECT_TRUE(Haptics::Requests().empty());
    EXPECT_EQ(Haptics::RequestCount(), 0u);
}

TEST_F(HapticsTest, DefaultBackendOnlyRecords) {
    auto spy = std::make_shared<SpyBackend>();
    Haptics::SetBackend(spy);
    // Setting null doesn't leave the facade without a backend: a default that plays nothing takes
    // over, so Backend() can still be used. The spy is set first to prove that it is really
    // replaced.
    Haptics::SetBackend(nullptr);  // back to the null backend
    ASSERT_NE(Haptics::Backend(), nullptr);
    EXPECT_NE(Haptics::Backend(), spy);

    Haptics::Play(HapticPreset::HeavyImpact);
    EXPECT_TRUE(spy->played.empty());
    EXPECT_EQ(Haptics::Requests(), std::vector<HapticPreset>{HapticPreset::HeavyImpact});
}

TEST_F(HapticsTest, OutOfRangePresetIsRejectedAndNotRecorded) {
    auto spy = std::make_shared<SpyBackend>();
    Haptics::SetBackend(spy);
    // One value below the range, the first one past the nine presets numbered 0 to 8, and one far
    // beyond.
    for (const int bad : {-1, 9, 42}) {
        try {
            Haptics::Play(static_cast<HapticPreset>(bad));
            FAIL() << "accepted " << bad;
        } catch (const engine::ArgumentOutOfRangeError& e) {
            EXPECT_EQ(e.paramName, "preset");
            // The message has to quote the rejected number, so that a log shows which value was
            // passed.
            EXPECT_NE(std::string(e.what()).find(std::to_string(bad)), std::string::npos) << e.what();
        }
    }
    EXPECT_TRUE(spy->played.empty());
    EXPECT_TRUE(Haptics::Requests().empty());
    // The running count is checked as well, because it is separate from the kept log and a
    // rejected request must not raise it.
    EXPECT_EQ(Haptics::RequestCount(), 0u);
}

TEST_F(HapticsTest, LogKeepsTheLatestRequestsAndCountsAll) {
    const std::size_t total = Haptics::kMaxKeptRequests + 10;
    // The first ten requests differ from the rest. With ten more than the log holds, exactly those
    // ten must fall out, so the front changes to SoftImpact while RequestCount still includes
    // them.
    for (std::size_t i = 0; i < total; ++i)
        Haptics::Play(i < 10 ? HapticPreset::Selection : HapticPreset::SoftImpact);
    const auto kept = Haptics::Requests();
    ASSERT_EQ(kept.size(), Haptics::kMaxKeptRequests);
    EXPECT_EQ(kept.front(), HapticPreset::SoftImpact);  // the ten oldest were dropped
    EXPECT_EQ(Haptics::RequestCount(), total);
}

// Every preset has its own printable name and a rumble a backend can play.
TEST(HapticPreset, NamesAndRumbleProfiles) {
    const std::vector<std::string> names = {"Selection",   "Success",     "Warning",
                                            "Failure",     "LightImpact", "MediumImpact",
                                            "HeavyImpact", "RigidImpact", "SoftImpact"};
    // The loop indexes the preset list by the length of the names, so a mismatch has to stop the
    // test here.
    ASSERT_EQ(engine::kAllHapticPresets.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        const HapticPreset preset = engine::kAllHapticPresets[i];
        // Each preset's number equals its place in the list, so reordering the enumeration or the
        // list alone breaks this.
        EXPECT_EQ(static_cast<int>(preset), static_cast<int>(i));
        EXPECT_EQ(engine::HapticPresetName(preset), names[i]);
        std::ostringstream printed;
        printed << preset;
        EXPECT_EQ(printed.str(), names[i]);

        const engine::RumbleProfile rumble = engine::HapticRumble(preset);
        // Strength must lie above 0 and at most at 1, and the duration between 1 and 200 ms.
        EXPECT_GT(rumble.strength, 0.0f) << names[i];
        EXPECT_LE(rumble.strength, 1.0f) << names[i];
        EXPECT_GT(rumble.durationMs, 0) << names[i];
        EXPECT_LE(rumble.durationMs, 200) << names[i];  // a tap, not a buzz
    }

    // An unknown value is treated in three ways: the name function gives a fixed word, the stream
    // output includes the number, and the rumble lookup throws.
    const auto bad = static_cast<HapticPreset>(12);
    EXPECT_EQ(engine::HapticPresetName(bad), "Unknown");
    std::ostringstream printed;
    printed << bad;
    EXPECT_EQ(printed.str(), "HapticPreset(12)");
    EXPECT_THROW(engine::HapticRumble(bad), engine::ArgumentOutOfRangeError);
}

TEST(HapticPreset, ImpactsGrowStrongerFromLightToHeavy) {
    using engine::HapticRumble;
    // The comparisons are strict, so two equal impacts would fail. RigidImpact and SoftImpact have
    // no place in this order.
    EXPECT_LT(HapticRumble(HapticPreset::LightImpact).strength,
              HapticRumble(HapticPreset::MediumImpact).strength);
    EXPECT_LT(HapticRumble(HapticPreset::MediumImpact).strength,
              HapticRumble(HapticPreset::HeavyImpact).strength);
}

// The library names the matching engine preset for each of its types.
TEST_F(HapticsTest, LibraryPlaysTheMatchingPreset) {
    const std::pair<Types, HapticPreset> table[] = {
        {Types::Selection, HapticPreset::Selection},     {Types::Success, HapticPreset::Success},
        {Types::Warning, HapticPreset::Warning},         {Types::Failure, HapticPreset::Failure},
        {Types::LightImpact, HapticPreset::LightImpact}, {Types::MediumImpact, HapticPreset::MediumImpact},
        {Types::HeavyImpact, HapticPreset::HeavyImpact}, {Types::RigidImpact, HapticPreset::RigidImpact},
        {Types::SoftImpact, HapticPreset::SoftImpact},
    };
    auto spy = std::make_shared<SpyBackend>();
    Haptics::SetBackend(spy);
    std::vector<HapticPreset> expected;
    for (const auto& [type, preset] : table) {
        sdk::haptics::HapticsLibrary::Haptic(type);
        expected.push_back(preset);
    }
    // The spy and the log must both match the table, so the library goes through the facade and
    // makes exactly one request per type.
    EXPECT_EQ(spy->played, expected);
    EXPECT_EQ(Haptics::Requests(), expected);
}

TEST_F(HapticsTest, LibraryRejectsAnUnknownType) {
    try {
        sdk::haptics::HapticsLibrary::Haptic(static_cast<Types>(9));
        FAIL();
    } catch (const engine::ArgumentOutOfRangeError& e) {
        // The error names the library's own parameter, not "preset" as the facade's does, so the
        // library rejects the value itself and nothing reaches the log.
        EXPECT_EQ(e.paramName, "type");
    }
    EXPECT_TRUE(Haptics::Requests().empty());
}

}  // namespace
