// A sound asset decoded from a WAV file ("sounds/x.wav"). The header is read
// and checked; the samples are kept as they are in the file (interleaved,
// little-endian) for the backends. A file that is not a usable WAV (bad
// magic, missing or odd "fmt " chunk, unsupported encoding, a chunk running
// past the end) is a LoadError naming the file and the reason.
//
// A clip loaded from a file reads its samples only when something first asks
// for them (a backend that plays it): a silent run never does, and the music
// is a megabyte. Its format and length are known from the checked header.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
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
    // The same checks on the file at `full`, reading only its header now.
    // Should the file no longer hold the same sound when the samples are
    // read, an error is logged and silence of the checked length stands in.
    static std::shared_ptr<AudioClip> FromWavFile(const std::filesystem::path& full, std::string path);
    // A silent clip of the given length, for tests and placeholders.
    static std::shared_ptr<AudioClip> Silence(std::string path, double seconds, int sampleRate = 22050);
    // A clip whose sound a backend decodes from a file of its own (the web
    // page's compressed copy): the length is known, the samples here are
    // silence, made only if something asks for them.
    static std::shared_ptr<AudioClip> HeldByBackend(std::string path, double seconds, int sampleRate);

    // The content-relative path it was loaded from.
    const std::string& path() const { return _path; }
    // File name without folder and extension.
    std::string name() const;
    const Format& format() const { return _format; }
    // The samples (read from the file on the first call).
    const std::vector<uint8_t>& pcm() const;
    int64_t frames() const;
    // Seconds of sound.
    double duration() const;
    // A canonical WAV file of the same samples (for backends that load files).
    std::vector<uint8_t> EncodeWav() const;

    // Where a file's samples lie, as its header says.
    struct Layout {
        Format format;
        uint64_t dataOffset = 0;
        uint64_t dataSize = 0;
        bool operator==(const Layout& o) const {
            return format.encoding == o.format.encoding && format.channels == o.format.channels &&
                   format.sampleRate == o.format.sampleRate &&
                   format.bitsPerSample == o.format.bitsPerSample && dataOffset == o.dataOffset &&
                   dataSize == o.dataSize;
        }
    };
    // Reads its samples from `file` when first asked for.
    AudioClip(std::string path, std::filesystem::path file, Layout layout);
    ~AudioClip();

  private:
    void ReadSamples() const;

    std::string _path;
    Format _format;
    int64_t _frames = 0;
    // Set while the samples still wait in the file.
    struct Source;
    mutable std::unique_ptr<Source> _source;
    mutable std::once_flag _read;
    mutable std::vector<uint8_t> _pcm;
};

template <>
struct AssetLoader<AudioClip> {
    static std::shared_ptr<AudioClip> Load(const std::string& path, AssetStore& store);
    // A short silence for a field that names a file that is not a usable WAV.
    static std::shared_ptr<AudioClip> Placeholder(const std::string& path, AssetStore& store);
};

}  // namespace engine
