/*
 * Checks how a mixer turns decibels into linear gain, how named parameters and nested groups
 * combine, and how mixer files load or are refused. The in-memory tests set a parameter by name
 * and read the result back as a group's gain. The asset tests go through a TestWorld's loader
 * instead, one with shipped content and one with broken files written to a temporary ContentDir.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "WavBuilder.h"
#include "engine/audio/AudioMixer.h"
#include "engine/backend/test/TestWorld.h"

namespace {

using engine::AudioMixer;
using engine::LoadError;
using engine::audiotest::ContentDir;

TEST(AudioMixer, DecibelsBecomeGainWithSilenceAtMinus80) {
    struct Case {
        float dB, gain;
    };
    for (Case c : {Case{0, 1}, Case{-20, 0.1f}, Case{-6.0206f, 0.5f}, Case{-40, 0.01f}, Case{6.0206f, 2},
                   Case{-79.9f, std::pow(10.0f, -79.9f / 20)}, Case{-80, 0}, Case{-100, 0}}) {
        SCOPED_TRACE(c.dB);
        EXPECT_NEAR(AudioMixer::DecibelsToGain(c.dB), c.gain, 1e-5f);
    }
}

TEST(AudioMixer, ExposedParametersSetAndGetByName) {
    auto mixer = AudioMixer::CreateDefault();
    // A value no parameter holds, so the 0 read next must have been written by GetFloat.
    float dB = 99;
    ASSERT_TRUE(mixer->GetFloat("Music", dB));
    EXPECT_EQ(dB, 0);
    EXPECT_TRUE(mixer->SetFloat("Music", -80));
    EXPECT_TRUE(mixer->SetFloat("Sound", -20));
    ASSERT_TRUE(mixer->GetFloat("Music", dB));
    EXPECT_EQ(dB, -80);
    EXPECT_EQ(mixer->GroupGain("Music"), 0);
    EXPECT_NEAR(mixer->GroupGain("Sound"), 0.1f, 1e-6f);

    // Refused writes change nothing.
    EXPECT_FALSE(mixer->SetFloat("Voice", 0));
    // NaN is refused even for a known parameter; Sound keeps its -20 dB, as the gain of 0.1 below
    // shows.
    EXPECT_FALSE(mixer->SetFloat("Sound", std::nanf("")));
    EXPECT_FALSE(mixer->GetFloat("Voice", dB));
    // A failed GetFloat leaves its output alone: this is still the -80 read from Music above.
    EXPECT_EQ(dB, -80);
    EXPECT_NEAR(mixer->GroupGain("Sound"), 0.1f, 1e-6f);
    EXPECT_EQ(mixer->GroupGain("NoSuchGroup"), 1);
}

TEST(AudioMixer, GroupGainMultipliesDownTheTreeAndListenersHearChanges) {
    // Each group gives its name, parent, own volume in dB and exposed parameter name.
    AudioMixer mixer(
        "M", {{"Master", "", -6.0206f, "MasterVolume"}, {"Sfx", "Master", 0, "Sfx"}, {"Ui", "Sfx", -20, ""}});
    // Master 0.5 times Sfx 1 times Ui 0.1 is 0.05; with Sfx at -20 dB below, it becomes 0.5 * 0.1
    // * 0.1 = 0.005.
    EXPECT_NEAR(mixer.GroupGain("Ui"), 0.05f, 1e-5f);
    int heard = 0;
    int id = mixer.AddListener([&] { ++heard; });
    mixer.SetFloat("Sfx", -20);
    EXPECT_EQ(heard, 1);
    EXPECT_NEAR(mixer.GroupGain("Ui"), 0.005f, 1e-6f);
    // A refused write must not call the listeners.
    mixer.SetFloat("Nope", 0);
    EXPECT_EQ(heard, 1);
    mixer.RemoveListener(id);
    mixer.SetFloat("Sfx", 0);
    EXPECT_EQ(heard, 1);
}

TEST(AudioMixerAsset, ShippedMainMixerExposesMusicAndSound) {
    engine::test::TestWorld tw;
    auto mixer = tw->assets().Load<AudioMixer>("audio/main_mixer.json");
    ASSERT_NE(mixer, nullptr);
    for (const char* p : {"Music", "Sound"}) {
        SCOPED_TRACE(p);
        float dB = 1;
        EXPECT_TRUE(mixer->GetFloat(p, dB));
        EXPECT_EQ(dB, 0);
        EXPECT_TRUE(mixer->HasGroup(p));
        EXPECT_TRUE(mixer->SetFloat(p, -80));
        // Ties the two names together: writing the parameter must silence the group of the same
        // name.
        EXPECT_EQ(mixer->GroupGain(p), 0);
    }
}

// Each row must fail with a LoadError whose message holds both the file's path and the row's
// reason.
TEST(AudioMixerAsset, BrokenFilesAreLoadErrorsNamingTheFile) {
    struct Case {
        const char* what;
        std::string text;
        const char* reason;
    };
    const Case cases[] = {
        {"not JSON", "{\"type\": ", "not valid JSON"},
        {"wrong type", R"({"type": "Mixer", "groups": []})", "\"type\" must be \"AudioMixer\""},
        {"type that is not text", R"({"type": 5, "groups": []})", "\"type\" must be \"AudioMixer\""},
        {"type that is a list", R"({"type": ["AudioMixer"], "groups": []})",
         "\"type\" must be \"AudioMixer\""},
        {"no type", R"({"groups": []})", "\"type\" must be \"AudioMixer\""},
        {"nested too deep", "{\"type\": \"AudioMixer\", \"groups\": [" + std::string(200, '[') + "]}",
         "nested deeper than"},
        {"no groups", R"({"type": "AudioMixer"})", "\"groups\""},
        {"nameless group", R"({"type": "AudioMixer", "groups": [{"volume": 0}]})", "\"name\""},
        {"bad volume", R"({"type": "AudioMixer", "groups": [{"name": "A", "volume": "loud"}]})",
         "\"volume\""},
        {"twice", R"({"type": "AudioMixer", "groups": [{"name": "A"}, {"name": "A"}]})", "'A' twice"},
        {"unknown parent", R"({"type": "AudioMixer", "groups": [{"name": "A", "parent": "B"}]})",
         "unknown parent 'B'"},
        {"cycle",
         R"({"type": "AudioMixer", "groups": [{"name": "A", "parent": "B"}, {"name": "B", "parent": "A"}]})",
         "own ancestor"},
        {"exposed twice",
         R"({"type": "AudioMixer", "groups": [{"name": "A", "exposed": "V"}, {"name": "B", "exposed": "V"}]})",
         "'V' exposed twice"},
    };
    ContentDir dir;
    engine::test::TestWorld tw(engine::World::Options{{dir.path()}});
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case gets its own file, bad0.json, bad1.json and so on, so a path found in a
        // message can only belong to this case.
        std::string path = "audio/bad" + std::to_string(n++) + ".json";
        dir.Write(path, c.text);
        try {
            tw->assets().Load<AudioMixer>(path);
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "loaded";
        } catch (const LoadError& e) {
            std::string msg = e.what();
            EXPECT_NE(msg.find(path), std::string::npos) << msg;
            EXPECT_NE(msg.find(c.reason), std::string::npos) << msg;
        }
    }
}

}  // namespace
