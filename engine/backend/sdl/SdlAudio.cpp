/*
 * Plays clips as SDL_mixer chunks on channels and ties each channel to the id of its latest voice.
 * Play gets the chunk from ChunkFor, starts it on a free channel and notes a new id in
 * _channelVoice. Stop, SetPaused and SetVolume go back through ChannelOf and do nothing when no
 * channel holds the id. If no driver opened, Play returns 0 and the others find no channel.
 */
#include "engine/backend/sdl/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

namespace engine {

SdlAudio::SdlAudio(Options options) : _options(options) {
    if (!options.headless && TryOpen(nullptr)) return;
    if (!options.headless)
        Log::Info(std::string("Audio: no audio device opened (") + SDL_GetError() +
                  "), using the dummy driver");
    if (TryOpen("dummy")) return;
    Log::Info(std::string("Audio: no audio at all (") + SDL_GetError() + "), sound is off");
}

SdlAudio::~SdlAudio() {
    if (!_open) return;
    // Channels are halted before their chunks are freed, and chunks are freed while the mixer is
    // still open. After a failed open nothing is left to undo, because TryOpen takes back its own
    // start.
    Mix_HaltChannel(-1);
    for (auto& [key, entry] : _chunks) Mix_FreeChunk(entry.chunk);
    _chunks.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudio::TryOpen(const char* driver) {
    // The driver is chosen when the subsystem starts, so name it first; the
    // override also beats an SDL_AUDIODRIVER setting in the environment.
    if (driver) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
    int started = SDL_InitSubSystem(SDL_INIT_AUDIO);
    if (driver) SDL_ResetHint(SDL_HINT_AUDIODRIVER);  // the choice is made; later opens choose afresh
    if (started != 0) return false;
    if (Mix_OpenAudio(_options.frequency, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        // Without this the subsystem would stay up on the first driver, and the dummy attempt
        // could not choose another.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    int channels = Mix_AllocateChannels(std::max(1, _options.channels));
    // One slot per mixer channel, 0 for no voice. Play indexes it by channel number, so its size
    // must follow SDL_mixer's count.
    _channelVoice.assign(static_cast<size_t>(channels), 0);
    const char* name = SDL_GetCurrentAudioDriver();
    _driver = name ? name : "";
    _open = true;
    Log::Info("Audio: SDL_mixer on the '" + _driver + "' driver");
    return true;
}

std::shared_ptr<SdlAudio> SdlAudio::Install(Options options) {
    auto backend = std::make_shared<SdlAudio>(options);
    Audio::SetBackend(backend);
    return backend;
}

void SdlAudio::SweepChunks() {
    for (auto it = _chunks.begin(); it != _chunks.end();) {
        if (it->second.clip.expired()) {
            Mix_FreeChunk(it->second.chunk);  // halts any channel still playing it
            it = _chunks.erase(it);
        } else {
            ++it;
        }
    }
}

Mix_Chunk* SdlAudio::ChunkFor(const std::shared_ptr<const AudioClip>& clip) {
    auto it = _chunks.find(clip.get());
    if (it != _chunks.end()) {
        if (it->second.clip.lock() == clip) return it->second.chunk;
        // A new clip at a freed clip's address.
        Mix_FreeChunk(it->second.chunk);
        _chunks.erase(it);
    }
    // Chunks of dead clips are swept only when an uncached clip arrives and 64 or more are held.
    // Live clips stay, so the map can exceed 64.
    if (_chunks.size() >= 64) SweepChunks();
    std::vector<uint8_t> wav = clip->EncodeWav();
    // SDL_mixer keeps its own converted samples and, given the final 1, closes the reader, so wav
    // may be released on return.
    Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1);
    if (!chunk) {
        Log::Error("Audio: sound '" + clip->path() + "' could not be prepared: " + Mix_GetError());
        return nullptr;
    }
    _chunks[clip.get()] = CachedChunk{clip, chunk};
    return chunk;
}

int SdlAudio::ChannelOf(VoiceId voice) const {
    if (!voice) return -1;
    for (size_t c = 0; c < _channelVoice.size(); ++c)
        if (_channelVoice[c] == voice) return static_cast<int>(c);
    return -1;
}

namespace {
// Maps 0..1 onto 0..128, rounded to nearest: 0.3 gives 38.4, hence 38. Clamping comes first, so
// 1.5 gives 128.
int MixVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}
}  // namespace

IAudioBackend::VoiceId SdlAudio::Play(const std::shared_ptr<const AudioClip>& clip, float volume, bool loop) {
    if (!_open || !clip) return 0;
    Mix_Chunk* chunk = ChunkFor(clip);
    if (!chunk) return 0;
    int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0) {
        // Every channel busy: add more and try once again.
        int count = Mix_AllocateChannels(static_cast<int>(_channelVoice.size()) * 2);
        _channelVoice.resize(static_cast<size_t>(count), 0);
        channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
        if (channel < 0) return 0;
    }
    // A channel keeps its previous voice's volume, so each new voice sets its own.
    Mix_Volume(channel, MixVolume(volume));
    VoiceId id = _next++;
    // Overwriting the slot cuts off the older voice's id.
    _channelVoice[static_cast<size_t>(channel)] = id;
    return id;
}

void SdlAudio::Stop(VoiceId voice) {
    int channel = ChannelOf(voice);
    if (channel < 0) return;
    _channelVoice[static_cast<size_t>(channel)] = 0;
    Mix_HaltChannel(channel);
}

void SdlAudio::SetPaused(VoiceId voice, bool paused) {
    // A paused channel still counts as busy, so no newer voice takes it.
    int channel = ChannelOf(voice);
    if (channel < 0) return;
    if (paused)
        Mix_Pause(channel);
    else
        Mix_Resume(channel);
}

void SdlAudio::SetVolume(VoiceId voice, float volume) {
    int channel = ChannelOf(voice);
    if (channel >= 0) Mix_Volume(channel, MixVolume(volume));
}

}  // namespace engine
