// The parts of Http that need no transfer library: addresses and pictures.
#include <cctype>

#include "engine/async/Http.h"
#include "engine/async/HttpPicture.h"
#include "engine/core/Log.h"

namespace engine {

std::string Http::PercentEncodePath(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string Http::FileUrl(const std::filesystem::path& path) {
    return "file://" + PercentEncodePath(path.string());
}

std::string Http::FilePathOf(const std::string& url) {
    const std::string prefix = "file://";
    if (url.size() < prefix.size()) return {};
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return {};
    std::string path;
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    for (size_t i = prefix.size(); i < url.size(); ++i) {
        if (url[i] == '?' || url[i] == '#') break;
        if (url[i] == '%' && i + 2 < url.size() && hex(url[i + 1]) >= 0 && hex(url[i + 2]) >= 0) {
            const char c = static_cast<char>(hex(url[i + 1]) * 16 + hex(url[i + 2]));
            if (c == '\0') return {};
            path += c;
            i += 2;
        } else {
            path += url[i];
        }
    }
    // "file://host/path" names another machine; only the local host's files are read.
    if (path.empty() || path.front() != '/') return {};
    return path;
}

namespace detail {

std::optional<Pixels> DecodePictureBody(const std::string& url, HttpResponse& response) {
    if (!response.ok) return std::nullopt;
    std::string error;
    const auto* data = reinterpret_cast<const uint8_t*>(response.body.data());
    std::optional<Pixels> pixels = Png::Decode(std::span<const uint8_t>(data, response.body.size()), &error);
    if (!pixels) {
        response.ok = false;
        response.error = error;
        Log::Info("Http: GET " + url + " is not a usable picture: " + error);
    }
    return pixels;
}

}  // namespace detail

}  // namespace engine
