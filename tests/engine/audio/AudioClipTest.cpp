/*
 * Feeds hand-built WAV bytes to the clip loader and checks format, length and samples, or the
 * reason for refusal. The same bytes go in from memory and from a file, since a file's samples are
 * read later than its header and both ways have to agree. Further tests go through a world's asset
 * store, where a clip is shared, its file may change before the first use, and a prefab field may
 * name a damaged or absent sound. The last covers clips that carry a length but no samples of
 * their own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "WavBuilder.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/backend/test/TestWorld.h"
#include "engine/data/Prefab.h"

namespace {

using engine::AudioClip;
using engine::LoadError;
using engine::audiotest::ContentDir;
using engine::audiotest::WavBuilder;

TEST(AudioClipWav, ReadsTheFormatAndDurationOfUsableFiles) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        AudioClip::Encoding encoding;
        int channels, rate, bits;
        double duration;
    };
    // The lengths follow from data bytes divided by frame size and rate. Float stereo has 8 bytes
    // a frame, so 48000 * 8 bytes are 48000 frames, or 1 second. The extra chunk states 3 bytes
    // but takes 4 with its padding; the 1600 bytes after it are 800 mono frames, or 0.1 seconds.
    // In the partial frame case 8003 bytes hold 2000 whole frames of 4 bytes, and the 3 left over
    // do not count.
    const Case cases[] = {
        {"16-bit mono", WavBuilder::Pcm(0.5, 1, 8000, 16), AudioClip::Encoding::Pcm, 1, 8000, 16, 0.5},
        {"8-bit stereo", WavBuilder::Pcm(0.25, 2, 22000, 8), AudioClip::Encoding::Pcm, 2, 22000, 8, 0.25},
        {"float stereo", WavBuilder().Header().Fmt(3, 2, 48000, 32).Data(48000 * 8).Done(),
         AudioClip::Encoding::Float, 2, 48000, 32, 1.0},
        // Unknown chunks are skipped, odd sizes padded to even.
        {"extra chunks",
         WavBuilder().Header().Tag("LIST").U32(3).Zeros(4).Fmt(1, 1, 8000, 16).Data(1600).Done(),
         AudioClip::Encoding::Pcm, 1, 8000, 16, 0.1},
        // A trailing half frame is dropped.
        {"partial frame", WavBuilder().Header().Fmt(1, 2, 8000, 16).Data(8003).Zeros(1).Done(),
         AudioClip::Encoding::Pcm, 2, 8000, 16, 2000.0 / 8000},
    };
    ContentDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto clip = AudioClip::FromWav(c.bytes, "sounds/x.wav");
        // From a file, the header alone is read at load and the samples later: the same clip.
        dir.Write("x.wav", c.bytes);
        auto fromFile = AudioClip::FromWavFile(dir.path() / "x.wav", "sounds/x.wav");
        EXPECT_EQ(fromFile->format().encoding, c.encoding);
        EXPECT_EQ(fromFile->format().channels, c.channels);
        EXPECT_EQ(fromFile->format().bitsPerSample, c.bits);
        EXPECT_EQ(fromFile->frames(), clip->frames());
        // Makes the file clip read its samples now, while x.wav still holds this case's bytes; the
        // next pass overwrites the file.
        EXPECT_EQ(fromFile->pcm(), clip->pcm());
        EXPECT_EQ(clip->path(), "sounds/x.wav");
        // The name is the path without its folder and extension.
        EXPECT_EQ(clip->name(), "x");
        EXPECT_EQ(clip->format().encoding, c.encoding);
        EXPECT_EQ(clip->format().channels, c.channels);
        EXPECT_EQ(clip->format().sampleRate, c.rate);
        EXPECT_EQ(clip->format().bitsPerSample, c.bits);
        EXPECT_NEAR(clip->duration(), c.duration, 1e-9);

        // What backends get back is the same sound.
        auto again = AudioClip::FromWav(clip->EncodeWav(), "sounds/x.wav");
        // Encoding has to produce a header that the loader accepts again, for float samples as
        // well as for 8-bit and 16-bit ones.
        EXPECT_EQ(again->pcm(), clip->pcm());
        EXPECT_EQ(again->format().sampleRate, c.rate);
    }
}

TEST(AudioClipWav, CorruptFilesAreLoadErrorsWithAReason) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    // Removes the last 100 bytes while the chunk header still states the full size, so the data
    // chunk claims more than the file holds.
    std::vector<uint8_t> cut = WavBuilder::Pcm(0.5);
    cut.resize(cut.size() - 100);
    // Each reason is a fragment the error message has to contain, so a file refused on other
    // grounds fails the test too. The block size case states 2 bytes a frame, where 16-bit stereo
    // needs 4.
    const Case cases[] = {
        {"empty", {}, "too short"},
        {"not RIFF", WavBuilder().Tag("RIFX").U32(4).Tag("WAVE").Done(), "no RIFF/WAVE header"},
        {"not WAVE", WavBuilder().Tag("RIFF").U32(4).Tag("AVI ").Done(), "no RIFF/WAVE header"},
        {"cut short", cut, "runs past the end"},
        {"no fmt", WavBuilder().Header().Data(100).Done(), "before the 'fmt ' chunk"},
        {"no data", WavBuilder().Header().Fmt(1, 1, 8000, 16).Done(), "no 'data' chunk"},
        {"nothing", WavBuilder().Header().Done(), "no 'fmt ' chunk"},
        {"short fmt", WavBuilder().Header().Tag("fmt ").U32(8).Zeros(8).Data(10).Done(), "too short"},
        {"ADPCM", WavBuilder().Header().Fmt(2, 1, 8000, 4, 1).Data(10).Done(), "unsupported encoding 2"},
        {"12-bit", WavBuilder().Header().Fmt(1, 1, 8000, 12, 2).Data(10).Done(), "12 bits"},
        {"no channels", WavBuilder().Header().Fmt(1, 0, 8000, 16, 0).Data(10).Done(), "0 channels"},
        {"zero rate", WavBuilder().Header().Fmt(1, 1, 0, 16).Data(10).Done(), "sample rate 0"},
        {"block size", WavBuilder().Header().Fmt(1, 2, 8000, 16, 2).Data(10).Done(), "block size"},
    };
    ContentDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir.Write("bad.wav", c.bytes);
        // Both ways have to refuse the file during the load itself; a file clip may put off
        // reading its samples, but not these checks.
        const std::function<void()> loads[] = {
            [&] { AudioClip::FromWav(c.bytes, "sounds/bad.wav"); },
            [&] { AudioClip::FromWavFile(dir.path() / "bad.wav", "sounds/bad.wav"); }};
        for (const auto& load : loads) {
            try {
                load();
                ADD_FAILURE() << "loaded";
            } catch (const LoadError& e) {
                std::string msg = e.what();
                // The message has to name the path given as second argument, which differs from
                // where the file lies on disk.
                EXPECT_NE(msg.find("sounds/bad.wav"), std::string::npos) << msg;
                EXPECT_NE(msg.find(c.reason), std::string::npos) << msg;
            }
        }
    }
}

// The samples of a loaded file are read when first asked for; a file that no
// longer holds the checked sound by then gives silence of the checked length.
TEST(AudioClipAsset, SamplesReadOnFirstUseComeFromTheCheckedFile) {
    // Four mono frames of 16 bits: each value is stored low byte first, so 1, 2, 3, 4 become the
    // bytes 1, 0, 2, 0, 3, 0, 4, 0.
    const std::vector<uint8_t> sound =
        WavBuilder().Header().Fmt(1, 1, 8000, 16).Tag("data").U32(8).U16(1).U16(2).U16(3).U16(4).Done();
    struct Case {
        const char* what;
        std::function<void(const ContentDir&)> change;
        std::vector<uint8_t> samples;
        const char* error;  // null: none
    };
    // The failing cases expect 8 zero bytes, which is the checked length of 4 frames at 2 bytes
    // each. A replacement that is itself a valid WAV is refused as well, because it is not the
    // sound that was checked at load.
    const Case cases[] = {
        {"unchanged", [](const ContentDir&) {}, {1, 0, 2, 0, 3, 0, 4, 0}, nullptr},
        {"removed", [](const ContentDir& d) { std::filesystem::remove(d.path() / "sounds/s.wav"); },
         std::vector<uint8_t>(8, 0), "the file cannot be read"},
        {"cut short",
         [&](const ContentDir& d) {
             // Keeps the header, which still states 8 data bytes, but leaves only 4 of them.
             d.Write("sounds/s.wav", std::vector<uint8_t>(sound.begin(), sound.end() - 4));
         },
         std::vector<uint8_t>(8, 0), "runs past the end"},
        {"another sound", [](const ContentDir& d) { d.Write("sounds/s.wav", WavBuilder::Pcm(1.0)); },
         std::vector<uint8_t>(8, 0), "the file has changed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new directory and world for each case keep stored clips and logged errors from
        // reaching the next one.
        ContentDir dir;
        dir.Write("sounds/s.wav", sound);
        engine::test::TestWorld tw(engine::World::Options{{dir.path()}});
        auto clip = tw->assets().Load<AudioClip>("sounds/s.wav");
        // Has to stand between the load, which checks the header, and the first pcm() call, which
        // reads the samples.
        c.change(dir);
        EXPECT_EQ(clip->frames(), 4);
        EXPECT_EQ(clip->pcm(), c.samples);
        // Asked again after the read: the length stays at 4 frames even where a sound of a whole
        // second has taken the file's place.
        EXPECT_EQ(clip->frames(), 4);
        if (c.error) {
            EXPECT_TRUE(tw.log().ContainsError("sound 'sounds/s.wav' cannot be played: "));
            EXPECT_TRUE(tw.log().ContainsError(c.error));
        } else {
            EXPECT_FALSE(tw.log().ContainsError("sounds/s.wav"));
        }
    }
}

TEST(AudioClipAsset, LoadsThroughTheStoreAndAuthoredFields) {
    ContentDir dir;
    dir.Write("sounds/pop.wav", WavBuilder::Pcm(0.2));
    // Has the RIFF and WAVE tags in their places but no usable chunk after them, so the file
    // exists and still fails to load.
    dir.Write("sounds/broken.wav", std::string("RIFF....WAVEjunk"));
    engine::test::TestWorld tw(engine::World::Options{{dir.path()}});

    auto clip = tw->assets().Load<AudioClip>("sounds/pop.wav");
    EXPECT_NEAR(clip->duration(), 0.2, 1e-9);
    EXPECT_EQ(tw->assets().Load<AudioClip>("sounds/pop.wav"), clip);  // kept once
    // Loaded directly, an absent file and a damaged one both throw; the two are told apart further
    // down, where a prefab field names them.
    EXPECT_THROW(tw->assets().Load<AudioClip>("sounds/missing.wav"), LoadError);
    EXPECT_THROW(tw->assets().Load<AudioClip>("sounds/broken.wav"), LoadError);

    nlohmann::json good = R"({"name": "S", "components": [{"type": "AudioSource", "fields": {
        "clip": "asset:sounds/pop.wav", "volume": 0.5, "loop": true, "playOnAwake": false,
        "mute": true, "outputAudioMixerGroup": "Sound"}}]})"_json;
    auto* g = tw->Instantiate(engine::Prefab{"s.json", "S", good});
    ASSERT_NE(g, nullptr);
    auto* source = g->GetComponent<engine::AudioSource>();
    // Compares pointers: the field resolves through the same store and gets the clip loaded above,
    // not a second copy.
    EXPECT_EQ(source->clip, clip);
    EXPECT_FLOAT_EQ(source->volume, 0.5f);
    EXPECT_TRUE(source->loop);
    EXPECT_FALSE(source->playOnAwake);
    EXPECT_TRUE(source->mute);
    EXPECT_EQ(source->outputAudioMixerGroup, "Sound");

    // A damaged file is bad data: silence stands in and the copy is made.
    nlohmann::json bad = R"({"name": "S", "components": [{"type": "AudioSource", "fields": {
        "clip": "asset:sounds/broken.wav"}}]})"_json;
    auto* damaged = tw->Instantiate(engine::Prefab{"bad.json", "S", bad});
    ASSERT_NE(damaged, nullptr);
    auto placeholder = damaged->GetComponent<engine::AudioSource>()->clip;
    ASSERT_NE(placeholder, nullptr);
    EXPECT_GT(placeholder->duration(), 0.0);
    // The message leads from the prefab file to the object, the field and the asset, enough to
    // find the bad entry.
    EXPECT_TRUE(tw.log().ContainsError("bad.json: object '/S', field 'clip': asset 'sounds/broken.wav'"));
    EXPECT_TRUE(tw.log().ContainsError("a placeholder stands in"));

    // A file that is not there is a name that does not resolve.
    nlohmann::json missing = R"({"name": "S", "components": [{"type": "AudioSource", "fields": {
        "clip": "asset:sounds/missing.wav"}}]})"_json;
    // Unlike the damaged file, this gives no object at all, and the failure comes back as null
    // with a logged error, not as an exception.
    EXPECT_EQ(tw->Instantiate(engine::Prefab{"missing.json", "S", missing}), nullptr);
    EXPECT_TRUE(tw.log().ContainsError("sounds/missing.wav' not found"));
}

}  // namespace

// The web page plays its own decoded copy; the clip still tells a source how
// long the sound lasts, and a backend that asks for samples gets that much silence.
TEST(AudioClipAsset, AClipHeldByTheBackendHasItsLengthAndSilentSamples) {
    auto clip = engine::AudioClip::HeldByBackend("sounds/music.wav", 12.8, 48000);
    // 12.8 seconds at 48000 frames a second are 614400 frames.
    EXPECT_EQ(clip->frames(), 614400);
    EXPECT_DOUBLE_EQ(clip->duration(), 12.8);
    EXPECT_EQ(clip->name(), "music");
    const auto& pcm = clip->pcm();
    // Silence is made at 2 bytes a frame, so 1228800 bytes in all. The size is asserted first
    // because all_of is also true for an empty buffer.
    ASSERT_EQ(pcm.size(), 614400u * 2);
    EXPECT_TRUE(std::all_of(pcm.begin(), pcm.end(), [](uint8_t b) { return b == 0; }));
    // A negative length gives an empty clip, not a negative frame count.
    EXPECT_EQ(engine::AudioClip::HeldByBackend("sounds/x.wav", -1, 48000)->frames(), 0);
}
