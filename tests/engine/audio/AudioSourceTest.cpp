/*
 * Runs AudioSource components in a TestWorld against a backend that records voices instead of
 * sounding them. A source's Play or PlayOneShot starts a voice, and the tests then read its
 * volume, loop, playing and paused state from the backend. Volume is the source's own setting
 * times the gain of its mixer group. The backend is set globally through Audio while the main
 * mixer is set per world, so each test installs its backend before playing and clears it at the
 * end. Time passes only when a test calls Frame, Frames or Advance.
 */
#include <gtest/gtest.h>

#include "WavBuilder.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/backend/test/TestWorld.h"
#include "engine/data/Prefab.h"

namespace {

using engine::Audio;
using engine::AudioClip;
using engine::AudioMixer;
using engine::AudioSource;
using engine::RecordingAudioBackend;
using engine::test::TestWorld;

// Gives each test a fresh backend, world and default mixer, plus a 2 s and a 0.25 s clip that need
// no files.
struct SourceFixture : ::testing::Test {
    std::shared_ptr<RecordingAudioBackend> backend = std::make_shared<RecordingAudioBackend>();
    TestWorld tw;
    std::shared_ptr<AudioMixer> mixer = AudioMixer::CreateDefault();
    std::shared_ptr<AudioClip> music = AudioClip::Silence("sounds/music.wav", 2.0);
    std::shared_ptr<AudioClip> pop = AudioClip::Silence("sounds/pop.wav", 0.25);

    SourceFixture() {
        Audio::SetBackend(backend);
        Audio::SetMainMixer(tw.world(), mixer);
    }
    // Runs before the members are destroyed, so the world is torn down with no backend set and the
    // next test can't inherit this one.
    ~SourceFixture() override { Audio::SetBackend(nullptr); }

    // Volume, loop and mute keep their defaults. The caller gets a plain pointer and must not
    // delete it.
    AudioSource* MakeSource(std::shared_ptr<AudioClip> clip, const std::string& group = "") {
        auto* g = tw->CreateGameObject("Source");
        auto* s = g->AddComponent<AudioSource>();  // no clip yet, so playOnAwake does nothing
        s->clip = std::move(clip);
        s->outputAudioMixerGroup = group;
        return s;
    }
    // The voice started last, even if it has ended since, as ended voices stay in the list. At
    // least one must have been started.
    const RecordingAudioBackend::Voice& Last() const { return backend->voices().back(); }
};

TEST_F(SourceFixture, PlayRunsForTheClipsDurationOnRealTime) {
    AudioSource* s = MakeSource(pop);
    s->volume = 0.5f;
    s->Play();
    ASSERT_EQ(backend->voices().size(), 1u);
    EXPECT_EQ(Last().clip, "sounds/pop.wav");
    EXPECT_FLOAT_EQ(Last().volume, 0.5f);
    EXPECT_FALSE(Last().loop);
    EXPECT_TRUE(s->isPlaying());

    tw->clock().timeScale = 0;  // a paused game still hears its sounds end
    // 0.2 s falls short of the 0.25 s clip; the further 0.1 s passes its end.
    tw.Advance(0.2);
    EXPECT_TRUE(s->isPlaying());
    tw.Advance(0.1);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_FALSE(Last().playing);
}

TEST_F(SourceFixture, LoopingKeepsPlayingUntilStopped) {
    AudioSource* s = MakeSource(pop);
    s->loop = true;
    s->Play();
    EXPECT_TRUE(Last().loop);
    // Twelve times the length of the clip.
    tw.Advance(3.0);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_TRUE(Last().playing);
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_FALSE(Last().playing);
}

TEST_F(SourceFixture, VolumeFollowsTheGroupParameter) {
    struct Case {
        float volume, dB, expected;
    };
    // For example, 0.8 at -20 dB is 0.8 * 0.1 = 0.08. The -90 row lies below the floor and must be
    // as silent as -80.
    for (Case c : {Case{1, 0, 1}, Case{0.5f, 0, 0.5f}, Case{0.8f, -20, 0.08f}, Case{1, -6.0206f, 0.5f},
                   Case{1, -80, 0}, Case{1, -90, 0}}) {
        SCOPED_TRACE(::testing::Message() << c.volume << " at " << c.dB << " dB");
        mixer->SetFloat("Sound", c.dB);
        AudioSource* s = MakeSource(pop, "Sound");
        s->volume = c.volume;
        EXPECT_NEAR(s->EffectiveVolume(), c.expected, 1e-5f);
        s->Play();
        // The backend must be handed the scaled volume from the start, with no frame run in
        // between.
        EXPECT_NEAR(Last().volume, c.expected, 1e-5f);
    }
}

TEST_F(SourceFixture, MixerChangesReachPlayingSourcesAtOnceAndOnlyTheirGroup) {
    AudioSource* song = MakeSource(music, "Music");
    AudioSource* effect = MakeSource(pop, "Sound");
    song->loop = true;
    song->Play();
    effect->Play();
    // Voices are listed in the order they started, so the song is 0 and the effect 1.
    auto songVoice = backend->voices()[0].id;
    auto effectVoice = backend->voices()[1].id;

    ASSERT_TRUE(mixer->SetFloat("Music", -80));
    // No frame has run since SetFloat, so the mixer change itself must have reached the voice.
    EXPECT_EQ(backend->Find(songVoice)->volume, 0);
    EXPECT_EQ(backend->Find(effectVoice)->volume, 1);
    EXPECT_TRUE(song->isPlaying());  // silenced, not stopped

    mixer->SetFloat("Music", 0);
    EXPECT_EQ(backend->Find(songVoice)->volume, 1);
}

// These are plain fields with nothing to announce a write, so a playing voice takes them up only
// when a frame runs.
TEST_F(SourceFixture, MuteAndVolumeFieldsApplyOnTheNextFrame) {
    AudioSource* s = MakeSource(music);
    s->Play();
    s->mute = true;
    tw.Frame();
    EXPECT_EQ(Last().volume, 0);
    s->mute = false;
    s->volume = 0.25f;
    tw.Frame();
    EXPECT_FLOAT_EQ(Last().volume, 0.25f);
    s->volume = 3;  // clamped
    tw.Frame();
    EXPECT_FLOAT_EQ(Last().volume, 1);
}

// Play replaces the source's clip voice with a new one, while each PlayOneShot adds a voice beside
// it.
TEST_F(SourceFixture, PlayRestartsAndOneShotsLayerOnTop) {
    AudioSource* s = MakeSource(music);
    s->Play();
    s->Play();
    ASSERT_EQ(backend->voices().size(), 2u);
    EXPECT_FALSE(backend->voices()[0].playing);  // the first was cut off
    EXPECT_TRUE(backend->voices()[1].playing);

    s->PlayOneShot(pop, 0.5f);
    s->PlayOneShot(pop);
    // The restarted music and two one-shots. The cut-off voice 0 is still listed, so the first
    // one-shot is at index 2.
    EXPECT_EQ(backend->Playing().size(), 3u);
    EXPECT_FLOAT_EQ(backend->voices()[2].volume, 0.5f);
    EXPECT_EQ(s->clip, music);  // one-shots leave the clip alone

    // Longer than the 0.25 s one-shots but well inside the 2 s music.
    tw.Advance(0.3);
    EXPECT_EQ(backend->Playing().size(), 1u);  // one-shots ended
    s->Stop();
    EXPECT_TRUE(backend->Playing().empty());

    // A one-shot alone counts as playing; Stop ends it too.
    s->PlayOneShot(pop);
    EXPECT_TRUE(s->isPlaying());
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(backend->Playing().empty());
}

// A network ad card suspends the world from outside, as an ad's own activity
// does on a phone: every voice pauses in the frame the card comes up, stays
// where it was however long the card stays, and goes on in the frame it goes.
// The game's own full-screen view (one with an input root) leaves the sound on.
TEST_F(SourceFixture, AnOutsideViewPausesEveryVoiceWhereItIsUntilItGoes) {
    AudioSource* song = MakeSource(music, "Music");
    song->loop = true;
    song->Play();
    AudioSource* sfx = MakeSource(pop, "Sound");
    tw.Advance(0.5);
    sfx->PlayOneShot(pop);  // 0.25 s long
    tw.Advance(0.1);
    // Returns a copy, so each call reads the voice's state afresh; at() throws if that voice was
    // never started.
    auto voice = [&](size_t i) { return backend->voices().at(i); };
    // A paused voice still counts as playing, so one that has ended is neither paused nor heard.
    auto paused = [&](size_t i) { return voice(i).playing && voice(i).paused; };
    auto heard = [&](size_t i) { return voice(i).playing && !voice(i).paused; };
    float musicDb = 0, soundDb = 0;

    {
        // The suspension lasts as long as this object; leaving the block lifts it.
        engine::World::Suspension card = tw->Suspend("Ad_Interstitial");
        tw.Frame();
        EXPECT_TRUE(paused(0) && paused(1)) << "music and sound pause in the frame the card comes up";
        EXPECT_TRUE(tw.log().Contains("Audio: game sound paused under a full-screen view"));
        sfx->PlayOneShot(pop);  // an engine-side start meanwhile starts held
        EXPECT_TRUE(paused(2));
        // Far longer than either one-shot, so both would have run out if their time went on under
        // the card.
        for (int frame = 0; frame < 600; ++frame) {  // 10 s of card, frame by frame
            tw.Frame();
            ASSERT_TRUE(paused(0) && paused(1) && paused(2)) << "frame " << frame;
        }
        ASSERT_EQ(backend->voices().size(), 3u) << "nothing restarted";
    }
    // The voices resume in a frame, not at the moment the suspension object is destroyed.
    tw.Frame();
    EXPECT_TRUE(heard(0) && heard(1) && heard(2)) << "each voice goes on, the same voice as before";
    EXPECT_TRUE(tw.log().Contains("Audio: game sound resumed"));
    ASSERT_TRUE(mixer->GetFloat("Music", musicDb) && mixer->GetFloat("Sound", soundDb));
    EXPECT_EQ(musicDb, 0);
    EXPECT_EQ(soundDb, 0) << "the mixer (the sound switch) is left alone";
    // The first one-shot had 0.15 s left, the second its whole 0.25 s.
    tw.Advance(0.1);
    EXPECT_TRUE(heard(1));
    tw.Advance(0.1);
    EXPECT_FALSE(voice(1).playing);
    EXPECT_TRUE(heard(2));
    tw.Advance(0.1);
    EXPECT_FALSE(voice(2).playing);
    EXPECT_TRUE(heard(0));

    // The house interstitial is made of game objects: the sound plays on.
    auto* house = tw->CreateGameObject("HouseInterstitial");
    // Passing the view's own object is what sets this suspension apart from the card's.
    engine::World::Suspension own = tw->Suspend("HouseInterstitial", house);
    tw.Frames(30);
    EXPECT_TRUE(heard(0));
}

TEST_F(SourceFixture, NothingToPlayOrNowhereToPlayIt) {
    AudioSource* s = MakeSource(nullptr);
    s->Play();
    s->PlayOneShot(nullptr);
    // A null one-shot logs an error, while playing on an inactive object is only checked for a
    // logged message.
    EXPECT_TRUE(tw.log().ContainsError("PlayOneShot was called with a null AudioClip."));
    s->clip = pop;
    s->gameObject()->SetActive(false);
    s->Play();
    EXPECT_TRUE(tw.log().Contains("Can not play a disabled audio source"));
    // None of the three calls may reach the backend.
    EXPECT_TRUE(backend->voices().empty());
    EXPECT_FALSE(s->isPlaying());
}

// Uses a world of its own rather than the fixture, because the prefab's clip is loaded from a file
// under a temporary content root.
TEST(AudioSourceAwake, PlayOnAwakeStartsOnEveryEnableAndDisablingStops) {
    auto backend = std::make_shared<RecordingAudioBackend>();
    Audio::SetBackend(backend);
    engine::audiotest::ContentDir dir;
    dir.Write("sounds/song.wav", engine::audiotest::WavBuilder::Pcm(1.0));
    TestWorld tw(engine::World::Options{{dir.path()}});
    Audio::SetMainMixer(tw.world(), AudioMixer::CreateDefault());
    // The two components differ in playOnAwake: the first leaves it at its default, the second
    // turns it off.
    nlohmann::json obj = R"({"name": "Music", "components": [
        {"type": "AudioSource", "fields": {"clip": "asset:sounds/song.wav", "loop": true}},
        {"type": "AudioSource", "fields": {"clip": "asset:sounds/song.wav", "playOnAwake": false}}]})"_json;
    auto* g = tw->Instantiate(engine::Prefab{"music.json", "Music", obj});
    ASSERT_NE(g, nullptr);
    auto sources = g->GetComponents<AudioSource>();
    ASSERT_EQ(backend->voices().size(), 1u);  // only the first starts by itself
    EXPECT_EQ(backend->voices()[0].clip, "sounds/song.wav");
    EXPECT_TRUE(sources[0]->isPlaying());
    EXPECT_FALSE(sources[1]->isPlaying());

    g->SetActive(false);
    EXPECT_FALSE(sources[0]->isPlaying());
    EXPECT_TRUE(backend->Playing().empty());
    g->SetActive(true);
    // Enabling again starts the first source anew; the second still waits for an explicit Play.
    ASSERT_EQ(backend->Playing().size(), 1u);
    sources[1]->Play();
    tw->Destroy(g);
    // Destroy must silence both sources at once, before the next frame runs.
    EXPECT_TRUE(backend->Playing().empty());
    tw.Frame();
    Audio::SetBackend(nullptr);
}

TEST_F(SourceFixture, VoicesStayWithTheBackendThatStartedThem) {
    AudioSource* s = MakeSource(music);
    s->loop = true;
    s->Play();
    auto other = std::make_shared<RecordingAudioBackend>();
    Audio::SetBackend(other);
    // Stop must go to the backend that started the voice, not to the one set now, or the loop
    // would play on there.
    s->Stop();
    EXPECT_FALSE(Last().playing);
    EXPECT_TRUE(other->voices().empty());
}

TEST(AudioSourceMixer, MainMixerComesFromTheAssetOrPlaysUngrouped) {
    auto backend = std::make_shared<RecordingAudioBackend>();
    Audio::SetBackend(backend);
    {
        TestWorld tw;  // shipped content: audio/main_mixer.json
        auto shared = tw->assets().Load<AudioMixer>("audio/main_mixer.json");
        // The very same object, so the write to shared below changes what the source plays at.
        EXPECT_EQ(Audio::MainMixer(tw.world()), shared);  // the object authored fields get
        auto* s = tw->CreateGameObject("S")->AddComponent<AudioSource>();
        s->clip = AudioClip::Silence("sounds/a.wav", 1);
        s->outputAudioMixerGroup = "Sound";
        shared->SetFloat("Sound", -20);
        s->Play();
        EXPECT_NEAR(backend->voices().back().volume, 0.1f, 1e-6f);
    }
    {
        // The path is shared by all worlds, so it is put back for later tests.
        std::string saved = Audio::mainMixerPath;
        Audio::mainMixerPath = "audio/no_such_mixer.json";
        TestWorld tw;
        auto* s = tw->CreateGameObject("S")->AddComponent<AudioSource>();
        s->clip = AudioClip::Silence("sounds/a.wav", 1);
        s->outputAudioMixerGroup = "Sound";
        s->Play();
        // The second Play checks that the missing mixer is logged once per world, not at every
        // start.
        s->Play();
        // With no mixer the group name has no effect and the source plays at its own full volume.
        EXPECT_EQ(backend->voices().back().volume, 1);
        EXPECT_EQ(tw.log().Count("Audio: no main mixer"), 1);
        Audio::mainMixerPath = saved;
    }
    Audio::SetBackend(nullptr);
}

}  // namespace
