// A sound asset decoded from a WAV file ("sounds/x.wav"). The header is read
// and checked; the samples are kept as they are in the file (interleaved,
// little-endian) for the backends. A file that is not a usable WAV (bad
// magic, missing or odd "fmt " chunk, unsupported encoding, a chunk running
// past the end) is a LoadError naming the file and the reason.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/data/AssetStore.h"

namespace engine {

class AudioClip {
  public:
    enum class Encoding { Pcm = 1, Float = 3 };

    struct Format {
        Encoding encoding = Encoding::Pcm;
        int channels = 1;
        int sampleRate = 44100;
        int bitsPerSample = 16;  // PCM 8, 16, 24 or 32; float 32 or 64
        int BlockAlign() const { return channels * bitsPerSample / 8; }
    };

    AudioClip(std::string path, Format format, std::vector<uint8_t> pcm);

    // Throws LoadError (naming `path`) when the bytes are not a usable WAV.
    static std::shared_ptr<AudioClip> FromWav(std::span<const uint8_t> bytes, std::string path);
    // A silent clip of the given length, for tests and placeholders.
    static std::shared_ptr<AudioClip> Silence(std::string path, double seconds, int sampleRate = 22050);

    // The content-relative path it was loaded from.
    const std::string& path() const { return _path; }
    // File name without folder and extension.
    std::string name() const;
    const Format& format() const { return _format; }
    const std::vector<uint8_t>& pcm() const { return _pcm; }
    int64_t frames() const;
    // Seconds of sound.
    double duration() const;
    // A canonical WAV file of the same samples (for backends that load files).
    std::vector<uint8_t> EncodeWav() const;

  private:
    std::string _path;
    Format _format;
    std::vector<uint8_t> _pcm;
};

template <>
struct AssetLoader<AudioClip> {
    static std::shared_ptr<AudioClip> Load(const std::string& path, AssetStore& store);
    // A short silence for a field that names a file that is not a usable WAV.
    static std::shared_ptr<AudioClip> Placeholder(const std::string& path, AssetStore& store);
};

}  // namespace engine
