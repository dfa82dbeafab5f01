#include "engine/audio/AudioClip.h"

#include <cstring>

#include "engine/async/BackgroundLoad.h"
#include "engine/core/Errors.h"

namespace engine {

namespace {

uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t U16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void PutTag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

[[noreturn]] void Corrupt(const std::string& path, const std::string& why) {
    throw LoadError("sound '" + path + "' is not a usable WAV file: " + why);
}

// The extensible format names its real encoding in the sub-format GUID's first two bytes.
constexpr uint16_t kExtensible = 0xFFFE;

}  // namespace

AudioClip::AudioClip(std::string path, Format format, std::vector<uint8_t> pcm)
    : _path(std::move(path)), _format(format), _pcm(std::move(pcm)) {
    if (format.channels <= 0 || format.sampleRate <= 0 || format.bitsPerSample <= 0 ||
        format.bitsPerSample % 8 != 0)
        throw ArgumentOutOfRangeError("format", std::to_string(format.channels) + " channels, " +
                                                    std::to_string(format.sampleRate) + " Hz, " +
                                                    std::to_string(format.bitsPerSample) + " bits");
    size_t block = static_cast<size_t>(format.BlockAlign());
    _pcm.resize(_pcm.size() - _pcm.size() % block);
}

std::shared_ptr<AudioClip> AudioClip::FromWav(std::span<const uint8_t> bytes, std::string path) {
    if (bytes.size() < 12) Corrupt(path, "too short for a RIFF header");
    if (std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        Corrupt(path, "no RIFF/WAVE header");
    // The RIFF size may overstate a file cut short; the chunk walk below catches that.
    size_t end = bytes.size();
    size_t pos = 12;
    bool haveFormat = false;
    Format format;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    while (pos + 8 <= end) {
        const uint8_t* chunk = bytes.data() + pos;
        uint32_t size = U32(chunk + 4);
        size_t body = pos + 8;
        if (size > end - body)
            Corrupt(path, "chunk '" + std::string(reinterpret_cast<const char*>(chunk), 4) +
                              "' runs past the end of the file");
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16) Corrupt(path, "'fmt ' chunk too short");
            const uint8_t* f = chunk + 8;
            uint16_t tag = U16(f);
            if (tag == kExtensible) {
                if (size < 40) Corrupt(path, "extensible 'fmt ' chunk too short");
                tag = U16(f + 24);
            }
            if (tag != 1 && tag != 3) Corrupt(path, "unsupported encoding " + std::to_string(tag));
            format.encoding = static_cast<Encoding>(tag);
            format.channels = U16(f + 2);
            format.sampleRate = static_cast<int>(U32(f + 4));
            uint16_t blockAlign = U16(f + 12);
            format.bitsPerSample = U16(f + 14);
            int bits = format.bitsPerSample;
            bool bitsOk = format.encoding == Encoding::Pcm
                              ? (bits == 8 || bits == 16 || bits == 24 || bits == 32)
                              : (bits == 32 || bits == 64);
            if (!bitsOk) Corrupt(path, std::to_string(bits) + " bits per sample is not supported");
            if (format.channels < 1 || format.channels > 8)
                Corrupt(path, std::to_string(format.channels) + " channels");
            if (format.sampleRate < 1000 || format.sampleRate > 384000)
                Corrupt(path, "sample rate " + std::to_string(format.sampleRate));
            if (blockAlign != format.BlockAlign()) Corrupt(path, "block size does not match the format");
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) Corrupt(path, "'data' chunk before the 'fmt ' chunk");
            data = chunk + 8;
            dataSize = size;
            break;
        }
        pos = body + size + (size & 1);  // chunks are padded to even sizes
    }
    if (!haveFormat) Corrupt(path, "no 'fmt ' chunk");
    if (!data) Corrupt(path, "no 'data' chunk");
    return std::make_shared<AudioClip>(std::move(path), format, std::vector<uint8_t>(data, data + dataSize));
}

std::shared_ptr<AudioClip> AudioClip::Silence(std::string path, double seconds, int sampleRate) {
    Format f{Encoding::Pcm, 1, sampleRate, 16};
    auto frames = static_cast<size_t>(std::max(0.0, seconds) * sampleRate + 0.5);
    return std::make_shared<AudioClip>(std::move(path), f, std::vector<uint8_t>(frames * 2, 0));
}

std::string AudioClip::name() const {
    std::string n = _path;
    if (auto slash = n.rfind('/'); slash != std::string::npos) n = n.substr(slash + 1);
    if (auto dot = n.rfind('.'); dot != std::string::npos) n = n.substr(0, dot);
    return n;
}

int64_t AudioClip::frames() const {
    return static_cast<int64_t>(_pcm.size() / _format.BlockAlign());
}

double AudioClip::duration() const {
    return static_cast<double>(frames()) / _format.sampleRate;
}

std::vector<uint8_t> AudioClip::EncodeWav() const {
    std::vector<uint8_t> out;
    out.reserve(44 + _pcm.size());
    PutTag(out, "RIFF");
    Put32(out, static_cast<uint32_t>(36 + _pcm.size() + (_pcm.size() & 1)));
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, static_cast<uint16_t>(_format.encoding));
    Put16(out, static_cast<uint16_t>(_format.channels));
    Put32(out, static_cast<uint32_t>(_format.sampleRate));
    Put32(out, static_cast<uint32_t>(_format.sampleRate * _format.BlockAlign()));
    Put16(out, static_cast<uint16_t>(_format.BlockAlign()));
    Put16(out, static_cast<uint16_t>(_format.bitsPerSample));
    PutTag(out, "data");
    Put32(out, static_cast<uint32_t>(_pcm.size()));
    out.insert(out.end(), _pcm.begin(), _pcm.end());
    if (_pcm.size() & 1) out.push_back(0);
    return out;
}

std::shared_ptr<AudioClip> AssetLoader<AudioClip>::Load(const std::string& path, AssetStore& store) {
    if (!store.Resolve(path)) throw LoadError("sound '" + path + "' not found");
    std::string bytes = store.ReadText(path);
    return AudioClip::FromWav(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), path);
}

namespace {

// Sounds named by a scene or template are read on the loading pool while the
// main thread builds the objects (the music is a megabyte).
const bool g_soundsPreload = [] {
    AssetStore::RegisterPreloader(
        ".wav", std::type_index(typeid(AudioClip)), [](std::filesystem::path full, std::string path) {
            return LoadInBackground([full = std::move(full), path = std::move(path)] {
                std::string bytes = AssetStore::ReadFile(full);
                return AudioClip::FromWav(
                    std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), path);
            });
        });
    return true;
}();

}  // namespace

std::shared_ptr<AudioClip> AssetLoader<AudioClip>::Placeholder(const std::string& path, AssetStore&) {
    return AudioClip::Silence(path, 0.1);
}

}  // namespace engine
