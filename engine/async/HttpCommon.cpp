// The parts of Http that need no transfer library: addresses, local files
// and pictures.
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>

#include "engine/async/Http.h"
#include "engine/async/HttpShared.h"
#include "engine/core/Log.h"

namespace engine {

// Works byte by byte, so a UTF-8 "é" becomes "%C3%A9". A percent sign is encoded too: "%20" turns
// into "%2520", so pass a raw path, not one already encoded.
std::string Http::PercentEncodePath(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // The high four bits come first, then the low four: a space, 0x20, gives "%20".
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string Http::FileUrl(const std::filesystem::path& path) {
    return "file://" + PercentEncodePath(path.string());
}

namespace {
std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}
}  // namespace

namespace detail {

// An empty result is not an error: it means the URL is not in the plain form, and FetchBlocking
// then leaves it to the scheme check and libcurl.
std::optional<std::string> LocalFilePath(const std::string& url) {
    constexpr std::string_view kScheme = "file://";
    if (url.size() <= kScheme.size() || Lower(url.substr(0, kScheme.size())) != kScheme) return std::nullopt;
    std::string_view rest = std::string_view(url).substr(kScheme.size());
    const size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string host = Lower(std::string(rest.substr(0, slash)));
    if (!host.empty() && host != "localhost") return std::nullopt;
    std::string path;
    for (size_t i = slash; i < rest.size(); ++i) {
        const char c = rest[i];
        if (c == '?' || c == '#' || static_cast<unsigned char>(c) <= ' ') return std::nullopt;
        if (c != '%') {
            path += c;
            continue;
        }
        // Both digits must be inside the text, so a URL ending in "%4" is turned down.
        if (i + 2 >= rest.size() || !std::isxdigit(static_cast<unsigned char>(rest[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(rest[i + 2])))
            return std::nullopt;
        const int value = std::stoi(std::string(rest.substr(i + 1, 2)), nullptr, 16);
        // A decoded null byte would cut the path short in system calls that take C strings.
        if (value == 0) return std::nullopt;
        path += static_cast<char>(value);
        // Together with the loop's own step this passes all three characters: "%41" adds one "A".
        i += 2;
    }
    return path;
}

// Compares the size with the cap before reading, so an oversized file is never loaded. The status
// stays 0, as there is no HTTP answer.
HttpResponse ReadLocalFile(const std::string& url, const std::string& path, const HttpOptions& options) {
    HttpResponse response;
    std::error_code ec;
    // Directories and devices are turned down here, and the error_code overloads report trouble
    // without throwing.
    const bool regular = std::filesystem::is_regular_file(path, ec);
    const auto size = regular ? std::filesystem::file_size(path, ec) : 0;
    std::ifstream in;
    if (regular && !ec) in.open(path, std::ios::binary);
    if (!in.is_open()) {
        response.failure = HttpResponse::Failure::Other;
        response.error = "Couldn't read a file:// file: Couldn't open file " + path;
    } else if (size > options.maxBodySize) {
        response.failure = HttpResponse::Failure::TooLarge;
        response.error = "body larger than " + std::to_string(options.maxBodySize) + " bytes";
        Log::Error("Http: GET " + url + " refused: " + response.error);
        return response;
    } else {
        response.body.resize(static_cast<size_t>(size));
        // The file must still have the size measured above: if it shrank the read fails, and if it
        // grew peek finds another byte. An empty file passes with an empty body.
        if (in.read(response.body.data(), static_cast<std::streamsize>(size)) && in.peek() == EOF) {
            response.ok = true;
            return response;
        }
        response.body.clear();
        response.failure = HttpResponse::Failure::Other;
        response.error = "Couldn't read a file:// file: read error in " + path;
    }
    Log::Info("Http: GET " + url + " failed: " + response.error);
    return response;
}

std::optional<Pixels> DecodePictureBody(const std::string& url, HttpResponse& response) {
    // A failed fetch keeps its own failure and error text.
    if (!response.ok) return std::nullopt;
    std::string error;
    const auto* data = reinterpret_cast<const uint8_t*>(response.body.data());
    std::optional<Pixels> pixels = Png::Decode(std::span<const uint8_t>(data, response.body.size()), &error);
    if (!pixels) {
        // Only the verdict changes; status and body stay, so a response can have status 200 and
        // still not be ok.
        response.ok = false;
        response.failure = HttpResponse::Failure::Other;
        response.error = error;
        Log::Info("Http: GET " + url + " is not a usable picture: " + error);
    }
    return pixels;
}

}  // namespace detail

}  // namespace engine
