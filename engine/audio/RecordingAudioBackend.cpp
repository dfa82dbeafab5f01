/*
 * Logs voices in the order they start: Play appends an entry and the other calls look it up by id.
 * No timer runs here, so even a non-looping voice counts as playing until Stop is called for it.
 * Entries stay after that, stopped, until Clear.
 */
#include "engine/audio/RecordingAudioBackend.h"

#include "engine/audio/AudioClip.h"

namespace engine {

IAudioBackend::VoiceId RecordingAudioBackend::Play(const std::shared_ptr<const AudioClip>& clip, float volume,
                                                   bool loop) {
    if (!clip) return 0;
    Voice v;
    v.id = _next++;
    v.clip = clip->path();
    v.volume = volume;
    v.loop = loop;
    v.playing = true;
    _voices.push_back(v);
    return v.id;
}

// Points into _voices, so a later Play or Clear can leave the result dangling.
RecordingAudioBackend::Voice* RecordingAudioBackend::FindMutable(VoiceId voice) {
    for (Voice& v : _voices)
        if (v.id == voice) return &v;
    return nullptr;
}

const RecordingAudioBackend::Voice* RecordingAudioBackend::Find(VoiceId voice) const {
    for (const Voice& v : _voices)
        if (v.id == voice) return &v;
    return nullptr;
}

void RecordingAudioBackend::Stop(VoiceId voice) {
    if (Voice* v = FindMutable(voice)) v->playing = false;
}

void RecordingAudioBackend::SetVolume(VoiceId voice, float volume) {
    if (Voice* v = FindMutable(voice); v && v->playing) v->volume = volume;
}

void RecordingAudioBackend::SetPaused(VoiceId voice, bool paused) {
    if (Voice* v = FindMutable(voice); v && v->playing) v->paused = paused;
}

std::vector<RecordingAudioBackend::Voice> RecordingAudioBackend::Playing() const {
    std::vector<Voice> out;
    for (const Voice& v : _voices)
        if (v.playing) out.push_back(v);
    return out;
}

// Counts stopped voices too: two plays of one path give 2 after both were stopped.
int RecordingAudioBackend::PlayCount(const std::string& clipPath) const {
    int n = 0;
    for (const Voice& v : _voices)
        if (v.clip == clipPath) ++n;
    return n;
}

}  // namespace engine
