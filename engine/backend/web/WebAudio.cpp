#include "engine/backend/web/WebAudio.h"

#include <emscripten.h>

#include <cstring>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

// clang-format off
EM_JS(int, scrub_audio_open, (), {
    const W = Module.scrubWeb || (Module.scrubWeb = {});
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return 0;
    try {
        W.audio = new Context();
    } catch (e) {
        return 0;
    }
    W.buffers = new Map();
    W.voices = new Map();
    // A voice's buffer source, from its place in the clip (`offset` seconds):
    // at the start, or where a pause left it.
    W.startVoice = (id, v) => {
        const source = W.audio.createBufferSource();
        source.buffer = v.buffer;
        source.loop = v.loop;
        source.connect(v.gain);
        source.onended = () => { if (v.source === source) W.voices.delete(id); };
        v.source = source;
        v.startedAt = W.audio.currentTime - v.offset;
        source.start(0, v.offset);
    };
    return 1;
});

EM_JS(void, scrub_audio_close, (), {
    const W = Module.scrubWeb;
    if (W.audio) W.audio.close();
    W.audio = null;
});

EM_JS(int, scrub_audio_running, (), {
    const W = Module.scrubWeb;
    return W.audio && W.audio.state === 'running' ? 1 : 0;
});

// Planar float samples: channel after channel, `frames` each.
EM_JS(void, scrub_audio_buffer, (int id, int channels, int frames, int rate, const float* samples), {
    const W = Module.scrubWeb;
    const buffer = W.audio.createBuffer(channels, Math.max(1, frames), rate);
    for (let c = 0; c < channels; ++c)
        buffer.copyToChannel(HEAPF32.subarray((samples >> 2) + c * frames, (samples >> 2) + (c + 1) * frames), c);
    W.buffers.set(id, buffer);
});

// The page's own decoded copy of a sound (content.js), put under `id`: 1; 0
// when the page does not list it; -1 while it is still on its way (or failed).
EM_JS(int, scrub_audio_from_page, (int id, const char* path), {
    const W = Module.scrubWeb, C = W.content;
    const f = C && C.files.get(UTF8ToString(path));
    if (!f || f.kind !== 'sound') return 0;
    if (!f.buffer) return -1;
    W.buffers.set(id, f.buffer);
    return 1;
});

// A looping voice whose sound the page is still downloading: it is there at
// once (it can be paused, stopped, its volume set) and starts playing when the
// sound has arrived, unless it was paused or stopped meanwhile. 0 when the
// page has no such sound on its way.
EM_JS(int, scrub_audio_play_later, (double voice, const char* path, float volume), {
    const W = Module.scrubWeb, C = W.content, ctx = W.audio;
    const f = C && C.files.get(UTF8ToString(path));
    if (!f || f.kind !== 'sound' || f.buffer || f.state === 'failed') return 0;
    const gain = ctx.createGain();
    gain.gain.value = volume;
    gain.connect(ctx.destination);
    const v = {buffer: null, loop: true, gain: gain, offset: 0, source: null, startedAt: 0, paused: false};
    W.voices.set(voice, v);
    const wait = setInterval(() => {
        if (W.voices.get(voice) !== v || f.state === 'failed') {
            clearInterval(wait);
            if (W.voices.get(voice) === v) W.voices.delete(voice);
            return;
        }
        if (!f.buffer) return;
        clearInterval(wait);
        v.buffer = f.buffer;
        if (!v.paused) W.startVoice(voice, v);
    }, 100);
    return 1;
});

EM_JS(void, scrub_audio_drop, (int id), {
    Module.scrubWeb.buffers.delete(id);
});

EM_JS(void, scrub_audio_play, (double voice, int buffer, float volume, int loop), {
    const W = Module.scrubWeb, ctx = W.audio;
    const gain = ctx.createGain();
    gain.gain.value = volume;
    gain.connect(ctx.destination);
    const v = {buffer: W.buffers.get(buffer), loop: !!loop, gain: gain, offset: 0, source: null, startedAt: 0,
               paused: false};
    W.voices.set(voice, v);
    W.startVoice(voice, v);
});

// Pausing stops the source and keeps the place in the clip; resuming starts
// a new source from there.
EM_JS(void, scrub_audio_pause, (double voice, int paused), {
    const W = Module.scrubWeb, v = W.voices.get(voice);
    if (!v || v.paused === !!paused) return;
    v.paused = !!paused;
    if (paused && v.source) {
        const source = v.source;
        const played = W.audio.currentTime - v.startedAt;
        const length = v.buffer ? v.buffer.duration : 0;
        v.offset = v.loop && length > 0 ? played % length : Math.min(played, length);
        v.source = null;
        try { source.stop(); } catch (e) {}
    } else if (!paused && v.buffer) {
        W.startVoice(voice, v);
    }
});

EM_JS(void, scrub_audio_stop, (double voice), {
    const v = Module.scrubWeb.voices.get(voice);
    if (!v) return;
    Module.scrubWeb.voices.delete(voice);
    const source = v.source;
    v.source = null;
    if (source) try { source.stop(); } catch (e) {}
    v.gain.disconnect();
});

EM_JS(void, scrub_audio_volume, (double voice, float volume), {
    const v = Module.scrubWeb.voices.get(voice);
    if (v) v.gain.gain.value = volume;
});
// clang-format on

namespace engine {

namespace {
// One sample as -1..1 from the file's little-endian encoding.
float Sample(const uint8_t* p, const AudioClip::Format& f) {
    if (f.encoding == AudioClip::Encoding::Float) {
        if (f.bitsPerSample == 64) {
            double d;
            std::memcpy(&d, p, 8);
            return static_cast<float>(d);
        }
        float v;
        std::memcpy(&v, p, 4);
        return v;
    }
    switch (f.bitsPerSample) {
        case 8:
            return (static_cast<int>(p[0]) - 128) / 128.0f;
        case 16:
            return static_cast<int16_t>(p[0] | p[1] << 8) / 32768.0f;
        case 24: {
            int32_t v = p[0] | p[1] << 8 | p[2] << 16;
            if (v & 0x800000) v -= 0x1000000;
            return v / 8388608.0f;
        }
        default: {
            int32_t v =
                static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
            return static_cast<float>(v / 2147483648.0);
        }
    }
}
}  // namespace

WebAudio::WebAudio() : _available(scrub_audio_open() != 0) {
    if (!_available) Log::Error("Audio: this browser has no WebAudio; the game stays silent");
}

WebAudio::~WebAudio() {
    if (_available) scrub_audio_close();
}

std::shared_ptr<WebAudio> WebAudio::Install() {
    auto backend = std::make_shared<WebAudio>();
    Audio::SetBackend(backend);
    return backend;
}

void WebAudio::SweepBuffers() {
    for (auto it = _buffers.begin(); it != _buffers.end();) {
        if (it->second.clip.expired()) {
            scrub_audio_drop(it->second.buffer);
            it = _buffers.erase(it);
        } else {
            ++it;
        }
    }
}

int WebAudio::BufferFor(const std::shared_ptr<const AudioClip>& clip) {
    auto it = _buffers.find(clip.get());
    if (it != _buffers.end() && !it->second.clip.expired()) return it->second.buffer;
    // A sound the page downloads plays from its decoded copy, or not at all until that is in.
    const int fromPage = scrub_audio_from_page(_nextBuffer, clip->path().c_str());
    if (fromPage < 0) return 0;
    if (fromPage > 0) {
        _buffers[clip.get()] = Cached{clip, _nextBuffer};
        return _nextBuffer++;
    }
    const AudioClip::Format& f = clip->format();
    const int channels = f.channels, block = f.BlockAlign();
    if (channels <= 0 || block <= 0 || f.sampleRate <= 0) return 0;
    const int64_t frames = clip->frames();
    std::vector<float> planar(static_cast<size_t>(frames) * channels);
    const uint8_t* in = clip->pcm().data();
    const int bytes = f.bitsPerSample / 8;
    for (int64_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            planar[static_cast<size_t>(c) * frames + i] = Sample(in + i * block + c * bytes, f);
    const int id = _nextBuffer++;
    scrub_audio_buffer(id, channels, static_cast<int>(frames), f.sampleRate, planar.data());
    _buffers[clip.get()] = Cached{clip, id};
    return id;
}

IAudioBackend::VoiceId WebAudio::Play(const std::shared_ptr<const AudioClip>& clip, float volume, bool loop) {
    if (!_available || !clip || clip->frames() <= 0) return 0;
    // Before the first gesture a one-shot would only be heard late.
    if (!loop && !scrub_audio_running()) return 0;
    SweepBuffers();
    const int buffer = BufferFor(clip);
    if (!buffer) {
        // The music starts on the splash, before its sound has come down:
        // skipping it would leave the game silent until the next Play.
        if (!loop) return 0;
        const VoiceId later = _next;
        if (!scrub_audio_play_later(static_cast<double>(later), clip->path().c_str(), volume)) return 0;
        ++_next;
        return later;
    }
    const VoiceId voice = _next++;
    scrub_audio_play(static_cast<double>(voice), buffer, volume, loop);
    return voice;
}

void WebAudio::Stop(VoiceId voice) {
    if (_available && voice) scrub_audio_stop(static_cast<double>(voice));
}

void WebAudio::SetPaused(VoiceId voice, bool paused) {
    if (_available && voice) scrub_audio_pause(static_cast<double>(voice), paused ? 1 : 0);
}

void WebAudio::SetVolume(VoiceId voice, float volume) {
    if (_available && voice) scrub_audio_volume(static_cast<double>(voice), volume);
}

}  // namespace engine
