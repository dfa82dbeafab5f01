// Builds WAV files byte by byte for the audio tests, including broken ones.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine::audiotest {

// Calls append to bytes in the order they are chained and check nothing, so a test can leave out,
// reorder or falsify chunks.
struct WavBuilder {
    std::vector<uint8_t> bytes;

    // Reads exactly four characters, so shorter names need padding, as in "fmt ".
    WavBuilder& Tag(const char* t) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(t[i]));
        return *this;
    }
    // Lowest byte first, as WAV requires: 8000 (0x1F40) becomes 40 1F 00 00.
    WavBuilder& U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    WavBuilder& U16(uint16_t v) {
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
        return *this;
    }
    WavBuilder& Zeros(size_t n) {
        bytes.insert(bytes.end(), n, 0);
        return *this;
    }
    WavBuilder& Header() { return Tag("RIFF").U32(0).Tag("WAVE"); }  // size patched by Done
    // A negative blockAlign means work it out: mono 16-bit gives 1 * 16 / 8 = 2 bytes, and 16000
    // bytes a second at 8000 Hz. Zero or more is written as given, even if it contradicts the
    // other fields.
    WavBuilder& Fmt(uint16_t encoding, uint16_t channels, uint32_t rate, uint16_t bits, int blockAlign = -1) {
        uint16_t block = blockAlign >= 0 ? static_cast<uint16_t>(blockAlign) : channels * bits / 8;
        return Tag("fmt ")
            .U32(16)
            .U16(encoding)
            .U16(channels)
            .U32(rate)
            .U32(rate * block)
            .U16(block)
            .U16(bits);
    }
    // The declared size and the bytes really written are separate, so a chunk can claim more or
    // less than it holds.
    WavBuilder& Data(uint32_t size, size_t actual) { return Tag("data").U32(size).Zeros(actual); }
    WavBuilder& Data(uint32_t size) { return Data(size, size); }
    // Patches a copy, so the builder can be extended and finished again. The size at offset 4
    // leaves out the first 8 bytes: a 16044-byte file stores 16036. Anything under 8 bytes has no
    // room for it and is returned as is.
    std::vector<uint8_t> Done() {
        std::vector<uint8_t> out = bytes;
        if (out.size() >= 8) {
            uint32_t riff = static_cast<uint32_t>(out.size() - 8);
            for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<uint8_t>(riff >> (8 * i));
        }
        return out;
    }
    // A plain PCM file: `seconds` of silence.
    static std::vector<uint8_t> Pcm(double seconds, uint16_t channels = 1, uint32_t rate = 8000,
                                    uint16_t bits = 16) {
        // Cuts to whole frames before multiplying, so no frame is split: 0.25 s at 8000 Hz is 2000
        // frames, or 4000 bytes in 16-bit mono.
        uint32_t size = static_cast<uint32_t>(seconds * rate) * channels * bits / 8;
        return WavBuilder().Header().Fmt(1, channels, rate, bits).Data(size).Done();
    }
};

// A throw-away content root.
class ContentDir {
  public:
    ContentDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "scrub-h5b-XXXXXX").string();
        // mkdtemp creates the directory and writes its unique name over the X's in place.
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        _path = pattern;
    }
    ~ContentDir() {
        // With an error code remove_all reports failure instead of throwing, which a destructor
        // must not do.
        std::error_code ec;
        std::filesystem::remove_all(_path, ec);
    }
    // A copy's destructor would delete the directory while the other object still uses it.
    ContentDir(const ContentDir&) = delete;
    ContentDir& operator=(const ContentDir&) = delete;
    const std::filesystem::path& path() const { return _path; }
    void Write(const std::string& rel, const std::vector<uint8_t>& bytes) const {
        // Lets callers name files in subfolders that don't exist yet, such as audio/bad0.json.
        std::filesystem::create_directories((_path / rel).parent_path());
        std::ofstream out(_path / rel, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void Write(const std::string& rel, const std::string& text) const {
        Write(rel, std::vector<uint8_t>(text.begin(), text.end()));
    }

  private:
    std::filesystem::path _path;
};

}  // namespace engine::audiotest
