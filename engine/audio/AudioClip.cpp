/*
 * Checks WAV headers and holds samples in memory, or leaves them in their file until asked for.
 * ReadLayout walks the chunks of a buffer or a file and yields a Layout; FromWav copies the
 * samples at once, while FromWavFile keeps the path and the Layout. The first pcm() call runs
 * ReadSamples, which opens the file again, compares its header with the kept Layout and fills the
 * buffer, or falls back to zeros. The length comes from _frames and needs no samples. The loader
 * and the .wav preloader both go through FromWavFile.
 */
#include "engine/audio/AudioClip.h"

#include <cstdio>
#include <cstring>
#include <optional>

#include "engine/async/BackgroundLoad.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

// Assembles little-endian bytes whatever the host's byte order: hex 44 AC 00 00 gives 44100.
// Casting before the shift keeps a high top byte out of an int's sign bit.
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
// Writes four characters without a terminator, so `tag` must hold at least four.
void PutTag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

[[noreturn]] void Corrupt(const std::string& path, const std::string& why) {
    throw LoadError("sound '" + path + "' is not a usable WAV file: " + why);
}

// The extensible format names its real encoding in the sub-format GUID's first two bytes.
constexpr uint16_t kExtensible = 0xFFFE;

// Both constructors call this before dividing by BlockAlign(), which a zero channel or bit count
// would make zero. 12 bits is refused because a sample must fill whole bytes.
void CheckFormat(const AudioClip::Format& format) {
    if (format.channels <= 0 || format.sampleRate <= 0 || format.bitsPerSample <= 0 ||
        format.bitsPerSample % 8 != 0)
        throw ArgumentOutOfRangeError("format", std::to_string(format.channels) + " channels, " +
                                                    std::to_string(format.sampleRate) + " Hz, " +
                                                    std::to_string(format.bitsPerSample) + " bits");
}

// Walks the chunks of a WAV of `end` bytes up to its "data" chunk; `read(pos,
// n, out)` copies n bytes at pos (pos + n <= end), so the walk works on a
// buffer or on a file without reading the samples.
template <class Read>
AudioClip::Layout ReadLayout(uint64_t end, Read read, const std::string& path) {
    uint8_t head[12];
    if (end < 12 || !read(0, 12, head)) Corrupt(path, "too short for a RIFF header");
    if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0)
        Corrupt(path, "no RIFF/WAVE header");
    // The RIFF size may overstate a file cut short; the chunk walk below catches that.
    uint64_t pos = 12;
    bool haveFormat = false;
    AudioClip::Layout layout;
    AudioClip::Format& format = layout.format;
    // Needs a full 8-byte chunk header; a shorter remainder is ignored and the walk ends without a
    // data chunk.
    while (pos + 8 <= end) {
        uint8_t chunk[8];
        if (!read(pos, 8, chunk)) Corrupt(path, "the file cannot be read");
        uint32_t size = U32(chunk + 4);
        uint64_t body = pos + 8;
        // The loop condition keeps body within end, so the subtraction cannot wrap.
        if (size > end - body)
            Corrupt(path, "chunk '" + std::string(reinterpret_cast<const char*>(chunk), 4) +
                              "' runs past the end of the file");
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16) Corrupt(path, "'fmt ' chunk too short");
            uint8_t f[40];
            // Takes at most the 40 bytes f can hold; a longer chunk is still skipped by its full
            // size below.
            if (!read(body, size < 40 ? size : 40, f)) Corrupt(path, "the file cannot be read");
            uint16_t tag = U16(f);
            if (tag == kExtensible) {
                if (size < 40) Corrupt(path, "extensible 'fmt ' chunk too short");
                tag = U16(f + 24);
            }
            if (tag != 1 && tag != 3) Corrupt(path, "unsupported encoding " + std::to_string(tag));
            // The two tags let through above are the values of Encoding::Pcm and Encoding::Float.
            format.encoding = static_cast<AudioClip::Encoding>(tag);
            format.channels = U16(f + 2);
            // A rate above the int range turns negative here and fails the range check below.
            format.sampleRate = static_cast<int>(U32(f + 4));
            uint16_t blockAlign = U16(f + 12);
            format.bitsPerSample = U16(f + 14);
            int bits = format.bitsPerSample;
            bool bitsOk = format.encoding == AudioClip::Encoding::Pcm
                              ? (bits == 8 || bits == 16 || bits == 24 || bits == 32)
                              : (bits == 32 || bits == 64);
            if (!bitsOk) Corrupt(path, std::to_string(bits) + " bits per sample is not supported");
            if (format.channels < 1 || format.channels > 8)
                Corrupt(path, std::to_string(format.channels) + " channels");
            if (format.sampleRate < 1000 || format.sampleRate > 384000)
                Corrupt(path, "sample rate " + std::to_string(format.sampleRate));
            // Samples are later counted in frames of BlockAlign() bytes, so a header that
            // disagrees is refused: 16-bit stereo must say 4.
            if (blockAlign != format.BlockAlign()) Corrupt(path, "block size does not match the format");
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) Corrupt(path, "'data' chunk before the 'fmt ' chunk");
            layout.dataOffset = body;
            layout.dataSize = size;
            // Chunks after the data are not looked at. A size of zero is accepted and gives a clip
            // of no frames.
            return layout;
        }
        // With a 16-byte format chunk at 12, body is 20 and the next chunk starts at 36; a 5-byte
        // chunk at 36 has its body at 44 and leads on to 50.
        pos = body + size + (size & 1);  // chunks are padded to even sizes
    }
    if (!haveFormat) Corrupt(path, "no 'fmt ' chunk");
    Corrupt(path, "no 'data' chunk");
}

// Closes the handle when it goes out of scope, also when a LoadError is thrown; a copy would close
// it twice, so copying is barred. Callers check f before Read, which does not.
struct File {
    std::FILE* f;
    explicit File(const std::filesystem::path& p) : f(std::fopen(p.string().c_str(), "rb")) {}
    ~File() {
        if (f) std::fclose(f);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    // The file's size, or nullopt when it cannot be told.
    std::optional<uint64_t> Size() const {
        if (!f || std::fseek(f, 0, SEEK_END) != 0) return std::nullopt;
        long size = std::ftell(f);
        return size < 0 ? std::nullopt : std::optional<uint64_t>(static_cast<uint64_t>(size));
    }
    bool Read(uint64_t pos, size_t n, uint8_t* out) const {
        // Seeks on each call, since Size leaves the position at the end; a short read counts as a
        // failure.
        return std::fseek(f, static_cast<long>(pos), SEEK_SET) == 0 && std::fread(out, 1, n, f) == n;
    }
};

// The layout of the WAV file at `full`; throws LoadError.
AudioClip::Layout FileLayout(const File& file, const std::filesystem::path& full, const std::string& path) {
    auto size = file.Size();
    if (!size) throw LoadError("file '" + full.string() + "' cannot be read");
    return ReadLayout(
        *size, [&](uint64_t pos, size_t n, uint8_t* out) { return file.Read(pos, n, out); }, path);
}

// Counts whole frames: 10 bytes of 16-bit stereo, at 4 bytes a frame, give 2.
int64_t FramesOf(uint64_t dataSize, const AudioClip::Format& format) {
    return static_cast<int64_t>(dataSize / static_cast<uint64_t>(format.BlockAlign()));
}

}  // namespace

struct AudioClip::Source {
    std::filesystem::path file;
    Layout layout;
};

// Defined here because destroying the unique_ptr needs Source to be complete, and the header only
// declares it.
AudioClip::~AudioClip() = default;

AudioClip::AudioClip(std::string path, Format format, std::vector<uint8_t> pcm)
    : _path(std::move(path)), _format(format), _pcm(std::move(pcm)) {
    CheckFormat(format);
    size_t block = static_cast<size_t>(format.BlockAlign());
    // Drops a partial last frame: 7 bytes of 16-bit mono become 6, which is 3 frames.
    _pcm.resize(_pcm.size() - _pcm.size() % block);
    _frames = static_cast<int64_t>(_pcm.size() / block);
}

AudioClip::AudioClip(std::string path, std::filesystem::path file, Layout layout)
    : _path(std::move(path)), _format(layout.format) {
    CheckFormat(_format);
    _frames = FramesOf(layout.dataSize, _format);
    _source = std::make_unique<Source>(Source{std::move(file), layout});
}

std::shared_ptr<AudioClip> AudioClip::FromWav(std::span<const uint8_t> bytes, std::string path) {
    Layout layout = ReadLayout(
        bytes.size(),
        [&](uint64_t pos, size_t n, uint8_t* out) {
            // ReadLayout asks only for ranges inside `end`, so the copy stays within the span.
            std::memcpy(out, bytes.data() + pos, n);
            return true;
        },
        path);
    const uint8_t* data = bytes.data() + layout.dataOffset;
    return std::make_shared<AudioClip>(std::move(path), layout.format,
                                       std::vector<uint8_t>(data, data + layout.dataSize));
}

std::shared_ptr<AudioClip> AudioClip::FromWavFile(const std::filesystem::path& full, std::string path) {
    File file(full);
    if (!file.f) throw LoadError("file '" + full.string() + "' cannot be read");
    Layout layout = FileLayout(file, full, path);
    return std::make_shared<AudioClip>(std::move(path), full, layout);
}

const std::vector<uint8_t>& AudioClip::pcm() const {
    // Threads that call together wait for one read. The buffer is not changed after that, so the
    // reference holds while the clip lives.
    std::call_once(_read, [this] { ReadSamples(); });
    return _pcm;
}

void AudioClip::ReadSamples() const {
    if (!_source) {
        // A clip built from bytes already has this size, so nothing changes; one from
        // HeldByBackend is empty here and grows to zeroed samples.
        _pcm.resize(static_cast<size_t>(_frames) * static_cast<size_t>(_format.BlockAlign()));
        return;
    }
    // Taken out of the member so that the path and Layout are freed after this one attempt,
    // whether it succeeds or not.
    const std::unique_ptr<Source> source = std::move(_source);
    const std::filesystem::path& file = source->file;
    const Layout& layout = source->layout;
    const size_t bytes = static_cast<size_t>(_frames) * static_cast<size_t>(_format.BlockAlign());
    std::string error;
    try {
        File in(file);
        if (!in.f) throw LoadError("the file cannot be read");
        // Format, offset and size must match, since frames() and duration() already rest on the
        // first header.
        if (!(FileLayout(in, file, _path) == layout)) throw LoadError("the file has changed");
        // Straight into the buffer the clip keeps.
        _pcm.resize(bytes);
        if (!in.Read(layout.dataOffset, bytes, _pcm.data())) throw LoadError("the samples cannot be read");
        return;
    } catch (const LoadError& e) {
        error = e.what();
    }
    Log::Error("sound '" + _path + "' cannot be played: " + error + "; silence stands in");
    // Replaces whatever a failed read left, at the full size, so pcm() still agrees with frames().
    _pcm.assign(bytes, 0);
}

std::shared_ptr<AudioClip> AudioClip::Silence(std::string path, double seconds, int sampleRate) {
    Format f{Encoding::Pcm, 1, sampleRate, 16};
    // Never negative, so adding a half and truncating rounds to the nearest frame.
    // NOLINTNEXTLINE(bugprone-incorrect-roundings)
    auto frames = static_cast<size_t>(std::max(0.0, seconds) * sampleRate + 0.5);
    // Two bytes a frame: 0.1 seconds at 22050 Hz are 2205 frames, or 4410 bytes.
    return std::make_shared<AudioClip>(std::move(path), f, std::vector<uint8_t>(frames * 2, 0));
}

// The constructor counts 0 frames from the empty buffer, so the length is set afterwards; the
// buffer stays empty until pcm() is called.
std::shared_ptr<AudioClip> AudioClip::HeldByBackend(std::string path, double seconds, int sampleRate) {
    auto clip = std::make_shared<AudioClip>(std::move(path), Format{Encoding::Pcm, 1, sampleRate, 16},
                                            std::vector<uint8_t>());
    // Never negative, as above; lround would differ only at ties and move the clip's length.
    // NOLINTNEXTLINE(bugprone-incorrect-roundings)
    clip->_frames = static_cast<int64_t>(std::max(0.0, seconds) * sampleRate + 0.5);
    return clip;
}

std::string AudioClip::name() const {
    std::string n = _path;
    // The folder goes first, so a dot in its name is not taken for the extension. Only the last
    // dot counts: "sounds/step.left.wav" gives "step.left".
    if (auto slash = n.rfind('/'); slash != std::string::npos) n = n.substr(slash + 1);
    if (auto dot = n.rfind('.'); dot != std::string::npos) n = n.substr(0, dot);
    return n;
}

int64_t AudioClip::frames() const {
    return _frames;
}

double AudioClip::duration() const {
    return static_cast<double>(frames()) / _format.sampleRate;
}

std::vector<uint8_t> AudioClip::EncodeWav() const {
    const std::vector<uint8_t>& samples = pcm();
    std::vector<uint8_t> out;
    // 44 is the header: 12 bytes for RIFF and WAVE, 8 and 16 for the format chunk, 8 before the
    // data.
    out.reserve(44 + samples.size());
    PutTag(out, "RIFF");
    // Counts the file after its first 8 bytes, pad byte included: 3 sample bytes give 36 + 3 + 1 =
    // 40 in a file of 48. The data chunk's own size below stays 3.
    Put32(out, static_cast<uint32_t>(36 + samples.size() + (samples.size() & 1)));
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, static_cast<uint16_t>(_format.encoding));
    Put16(out, static_cast<uint16_t>(_format.channels));
    Put32(out, static_cast<uint32_t>(_format.sampleRate));
    // Bytes per second: 44100 Hz at 4 bytes a frame is 176400.
    Put32(out, static_cast<uint32_t>(_format.sampleRate * _format.BlockAlign()));
    Put16(out, static_cast<uint16_t>(_format.BlockAlign()));
    Put16(out, static_cast<uint16_t>(_format.bitsPerSample));
    PutTag(out, "data");
    Put32(out, static_cast<uint32_t>(samples.size()));
    out.insert(out.end(), samples.begin(), samples.end());
    if (samples.size() & 1) out.push_back(0);
    return out;
}

std::shared_ptr<AudioClip> AssetLoader<AudioClip>::Load(const std::string& path, AssetStore& store) {
    auto full = store.Resolve(path);
    if (!full) throw LoadError("sound '" + path + "' not found");
    return AudioClip::FromWavFile(*full, path);
}

namespace {

// Sounds named by a scene or template are read on the loading pool while the
// main thread builds the objects (the music is a megabyte).
const bool g_soundsPreload = [] {
    AssetStore::RegisterPreloader(
        ".wav", std::type_index(typeid(AudioClip)), [](std::filesystem::path full, std::string path) {
            // The job owns its strings, as it may outlive this call. It opens the file and checks
            // the header; the samples still wait for pcm().
            return LoadInBackground([full = std::move(full), path = std::move(path)] {
                return AudioClip::FromWavFile(full, path);
            });
        });
    return true;
}();

}  // namespace

std::shared_ptr<AudioClip> AssetLoader<AudioClip>::Placeholder(const std::string& path, AssetStore&) {
    return AudioClip::Silence(path, 0.1);
}

}  // namespace engine
