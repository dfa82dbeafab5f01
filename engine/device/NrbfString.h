// One string saved in the binary serialization format MS-NRBF, as a .NET
// BinaryFormatter writes a lone string: a serialization header record
// (record type 0, root id 1, header id -1, version 1.0), one
// BinaryObjectString (record type 6, object id 1, UTF-8 text behind a 7-bit
// encoded length) and a message end (record type 11).
//
// The reader accepts exactly that shape and nothing else: any other record,
// id or version, a length prefix that is overlong, too large or runs past the
// end, or bytes after the message end is an error with a reason. It never
// allocates more than the bytes it was given. A general object reader would
// build whatever types a damaged or planted file names; this one cannot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class NrbfString {
  public:
    // Throws ArgumentOutOfRangeError for a text longer than 2^31 - 1 bytes.
    static std::vector<uint8_t> Encode(std::string_view text);
    // The text, or nothing with the reason in error.
    static std::optional<std::string> Decode(std::span<const uint8_t> bytes, std::string* error);

    // Writes through a temporary file and a rename, so a reader never sees
    // half a file. False with the reason on failure.
    static bool WriteFile(const std::filesystem::path& path, std::string_view text, std::string* error);
    // Bytes a file holds besides its text: the header, the string record's
    // type, id and length prefix (1 to 5 bytes) and the message end.
    static size_t FramingBytes(size_t textBytes);

    // The cap is on the text, as on the answer it was saved from: a file
    // larger than such a text needs is refused before it is read, a longer
    // text after decoding.
    static std::optional<std::string> ReadFile(const std::filesystem::path& path, size_t maxTextBytes,
                                               std::string* error);
};

}  // namespace engine
