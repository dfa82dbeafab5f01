/*
 * Wraps one string in the .NET binary serialization framing and unwraps it again. The layout is a
 * stream header, a string record with a variable-length size prefix, the text bytes and an end
 * marker. Decoding accepts just the form that encoding produces and reports the first mismatch.
 * The file functions add replacement through SafeFile on writing and a size cap on reading.
 */
#include "engine/device/NrbfString.h"

#include "engine/device/SafeFile.h"

#include <fstream>
#include <limits>
#include <system_error>

#include "engine/core/Errors.h"

namespace engine {

namespace {

constexpr uint8_t kSerializedStreamHeader = 0;
constexpr uint8_t kBinaryObjectString = 6;
constexpr uint8_t kMessageEnd = 11;
// One record type byte plus four 32-bit fields: 1 + 4 * 4 = 17.
constexpr size_t kHeaderSize = 17;
// Five groups of 7 bits hold 35 bits, enough for the 31 bits of the largest length.
constexpr size_t kMaxPrefixBytes = 5;

// Writes the lowest byte first, whatever the host's byte order: 1 becomes 01 00 00 00 and -1
// becomes FF FF FF FF.
void PutInt32(std::vector<uint8_t>& out, int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// The caller must make sure that four bytes exist from `at` on; there is no check here.
int32_t GetInt32(std::span<const uint8_t> bytes, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(bytes[at + i]) << (8 * i);
    return static_cast<int32_t>(v);
}

// Returns false so that a caller can report and return in one statement. A null error drops the
// reason.
bool Fail(std::string* error, std::string reason) {
    if (error) *error = std::move(reason);
    return false;
}

// Reads the 7-bit encoded length at `at`; advances `at` past it.
bool ReadLength(std::span<const uint8_t> bytes, size_t& at, uint32_t& length, std::string* error) {
    uint32_t value = 0;
    for (size_t i = 0; i < kMaxPrefixBytes; ++i) {
        if (at >= bytes.size()) return Fail(error, "string length cut short at byte " + std::to_string(at));
        const uint8_t b = bytes[at++];
        // The fifth byte supplies bits 28 and up, and only its low three bits fit a positive
        // int32. The mask also refuses a continuation bit here.
        if (i == kMaxPrefixBytes - 1 && (b & 0xF8) != 0) return Fail(error, "string length above 2147483647");
        // Groups arrive lowest first: AC 02 gives 0x2C + (2 << 7) = 44 + 256 = 300.
        value |= static_cast<uint32_t>(b & 0x7F) << (7 * i);
        if ((b & 0x80) == 0) {
            // A zero last byte after the first adds nothing: the writer never makes one.
            if (i > 0 && b == 0) return Fail(error, "string length not in its shortest form");
            length = value;
            return true;
        }
    }
    return Fail(error, "string length longer than 5 bytes");
}

}  // namespace

std::vector<uint8_t> NrbfString::Encode(std::string_view text) {
    // The length counts bytes, not characters, and must fit the signed 32-bit range that
    // ReadLength accepts.
    if (text.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        throw ArgumentOutOfRangeError("text", std::to_string(text.size()) + " bytes");
    std::vector<uint8_t> out;
    // Reserves for the longest prefix, so the appends below do not reallocate.
    out.reserve(kHeaderSize + 1 + 4 + kMaxPrefixBytes + text.size() + 1);
    out.push_back(kSerializedStreamHeader);
    PutInt32(out, 1);   // root id
    PutInt32(out, -1);  // header id
    PutInt32(out, 1);   // major version
    PutInt32(out, 0);   // minor version
    out.push_back(kBinaryObjectString);
    PutInt32(out, 1);  // object id
    auto length = static_cast<uint32_t>(text.size());
    // The body runs at least once, so an empty text still gets its length byte 00. A length of 300
    // gives AC, then 02.
    do {
        uint8_t b = length & 0x7F;
        length >>= 7;
        if (length) b |= 0x80;
        out.push_back(b);
    } while (length);
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(kMessageEnd);
    return out;
}

std::optional<std::string> NrbfString::Decode(std::span<const uint8_t> bytes, std::string* error) {
    // This check covers all four header fields, so the loop below can read them without testing
    // the size again.
    if (bytes.size() < kHeaderSize) {
        Fail(error, "serialization header cut short (" + std::to_string(bytes.size()) + " bytes)");
        return std::nullopt;
    }
    if (bytes[0] != kSerializedStreamHeader) {
        Fail(error, "first record is type " + std::to_string(bytes[0]) + ", not a serialization header");
        return std::nullopt;
    }
    struct Expected {
        const char* what;
        int32_t value;
    };
    static constexpr Expected kHeader[] = {
        {"root id", 1}, {"header id", -1}, {"major version", 1}, {"minor version", 0}};
    size_t at = 1;
    for (const auto& field : kHeader) {
        const int32_t got = GetInt32(bytes, at);
        if (got != field.value) {
            Fail(error, std::string(field.what) + " is " + std::to_string(got) + ", expected " +
                            std::to_string(field.value));
            return std::nullopt;
        }
        at += 4;
    }
    // Five bytes are the record type and the 32-bit object id. At this point `at` is 17, so the
    // subtraction cannot wrap.
    if (bytes.size() - at < 5) {
        Fail(error, "string record cut short at byte " + std::to_string(at));
        return std::nullopt;
    }
    if (bytes[at] != kBinaryObjectString) {
        Fail(error, "second record is type " + std::to_string(bytes[at]) + ", not a string");
        return std::nullopt;
    }
    if (const int32_t id = GetInt32(bytes, at + 1); id != 1) {
        Fail(error, "string object id is " + std::to_string(id) + ", expected 1");
        return std::nullopt;
    }
    at += 5;
    uint32_t length = 0;
    if (!ReadLength(bytes, at, length, error)) return std::nullopt;
    // The text and the message end must both fit in what is left.
    const size_t remaining = bytes.size() - at;
    // Subtracting from remaining, once it is known to be at least 1, avoids the overflow that
    // length + 1 could have. With 10 bytes left, a length of 9 passes and 10 is refused.
    if (remaining < 1 || length > remaining - 1) {
        Fail(error, "string of " + std::to_string(length) + " bytes runs past the end (" +
                        std::to_string(remaining) + " bytes left)");
        return std::nullopt;
    }
    std::string text(reinterpret_cast<const char*>(bytes.data() + at), length);
    at += length;
    if (bytes[at] != kMessageEnd) {
        Fail(error, "record after the string is type " + std::to_string(bytes[at]) + ", not a message end");
        return std::nullopt;
    }
    // Nothing may follow the end marker, so a file with extra data appended is refused.
    if (++at != bytes.size()) {
        Fail(error, std::to_string(bytes.size() - at) + " bytes after the message end");
        return std::nullopt;
    }
    return text;
}

bool NrbfString::WriteFile(const std::filesystem::path& path, std::string_view text, std::string* error) {
    std::vector<uint8_t> bytes;
    try {
        // Encoding finishes before the file is touched, so a text that is too long leaves the
        // existing file alone. The exception becomes an ordinary error result.
        bytes = Encode(text);
    } catch (const std::exception& e) {
        return Fail(error, e.what());
    }
    std::string why;
    if (!SafeFile::Replace(path, std::span<const uint8_t>(bytes), &why)) return Fail(error, why);
    return true;
}

// Counts the bytes around a text of this size; the prefix gains a byte for every further 7 bits of
// length. 127 bytes need 17 + 1 + 4 + 1 + 1 = 24, and 128 need 25.
size_t NrbfString::FramingBytes(size_t textBytes) {
    size_t prefix = 1;
    for (size_t rest = textBytes >> 7; rest != 0 && prefix < kMaxPrefixBytes; rest >>= 7) ++prefix;
    return kHeaderSize + 1 + 4 + prefix + 1;
}

std::optional<std::string> NrbfString::ReadFile(const std::filesystem::path& path, size_t maxTextBytes,
                                                std::string* error) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        Fail(error, "cannot read " + path.string() + ": " + ec.message());
        return std::nullopt;
    }
    // The framing grows with the text, so a file within this size holds a
    // text within the cap.
    const size_t framing = FramingBytes(maxTextBytes);
    // Saturates instead of wrapping, so a huge cap means no limit rather than a tiny one.
    const size_t maxBytes = maxTextBytes > std::numeric_limits<size_t>::max() - framing
                                ? std::numeric_limits<size_t>::max()
                                : maxTextBytes + framing;
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (size > maxBytes) {
        Fail(error, path.string() + " is " + std::to_string(size) + " bytes, more than a text of " +
                        std::to_string(maxTextBytes) + " bytes needs");
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Fail(error, "cannot open " + path.string());
        return std::nullopt;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A file that shrank after its size was taken gives a short read and is reported as an error,
    // not decoded with zero bytes at the end.
    if (in.gcount() != static_cast<std::streamsize>(bytes.size())) {
        Fail(error, "cannot read " + path.string());
        return std::nullopt;
    }
    return Decode(bytes, error);
}

}  // namespace engine
