// GET requests over http, https and file URLs through libcurl (in the web
// build: the browser's fetch). A plain local file URL ("file:///path",
// "file://localhost/path") is read directly, with libcurl's answers for it,
// so local services never load libcurl.
//
// The asynchronous calls run an http or https transfer on
// WorkerPool::Transfers() (threads in every mode: a stalled server never
// holds a frame) and anything else, a local file above all, on
// WorkerPool::Shared(); they post the callback to the MainThreadQueue
// captured when the call is made, so the callback runs on the main thread
// during a drain; a closed queue drops it.
// TLS peers are verified; other schemes are refused before any I/O, and
// redirects never leave http/https (never https to http). A response outside
// 2xx is not ok, but its status and body are kept. Transfers end early when
// their pool shuts down or CancelTransfers is called.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/MainThreadQueue.h"
#include "engine/device/Png.h"

namespace engine {

struct HttpResponse {
    // Why a response is not ok, for callers that act on the kind; `error` says it for people.
    // Numbered: the web page's fetch hands them over by number.
    enum class Failure {
        None = 0,
        Refused = 1,
        HttpStatus = 2,
        TooLarge = 3,
        Timeout = 4,
        Cancelled = 5,
        Other = 6
    };

    bool ok = false;
    long status = 0;  // 0 for file URLs and when no response arrived
    Failure failure = Failure::None;
    std::string error;
    std::string body;
    std::map<std::string, std::string> headers;  // final response only; names lower-case
};

struct HttpOptions {
    std::chrono::milliseconds connectTimeout{10000};
    std::chrono::milliseconds totalTimeout{30000};
    // A larger answer is refused with an error line and is not ok, whether
    // the server announced its length or not; what arrived is dropped.
    size_t maxBodySize = size_t{64} * 1024 * 1024;
    int maxRedirects = 5;

    // The cap GetPicture applies whatever maxBodySize says: a PNG of the
    // largest picture shown (a full 540 x 960 screen) is far below it.
    static constexpr size_t kMaxPictureBytes = size_t{8} * 1024 * 1024;
};

class Http {
  public:
    using TextCallback = std::function<void(const HttpResponse&)>;
    // The body arrives as bytes; response.body is left empty.
    using BytesCallback = std::function<void(const HttpResponse&, const std::vector<uint8_t>&)>;
    // The PNG is decoded on the worker. A body that does not decode makes
    // the response not ok, with the decoder's reason in response.error. The
    // body is capped at HttpOptions::kMaxPictureBytes.
    using PictureCallback = std::function<void(const HttpResponse&, const std::optional<Pixels>&)>;

    // A null queue is a contract violation (NullReferenceError).
    static void GetText(const std::string& url, TextCallback callback, HttpOptions options = {},
                        std::shared_ptr<MainThreadQueue> queue = MainThreadQueue::Current());
    static void GetBytes(const std::string& url, BytesCallback callback, HttpOptions options = {},
                         std::shared_ptr<MainThreadQueue> queue = MainThreadQueue::Current());
    static void GetPicture(const std::string& url, PictureCallback callback, HttpOptions options = {},
                           std::shared_ptr<MainThreadQueue> queue = MainThreadQueue::Current());

    // For code already on a worker: blocks until the transfer ends.
    static HttpResponse FetchBlocking(const std::string& url, const HttpOptions& options = {});

    // For a run that is ending (a quit signal): the network transfers in
    // flight end at their next progress check, within about a second, as
    // Cancelled, and later ones are refused the same way, for the rest of
    // the process. Local files are still read. Any thread may call it.
    static void CancelTransfers();

    // True for a well-formed http, https or file URL.
    static bool SchemeAllowed(const std::string& url);
    // A path with every byte but letters, digits and "/-_.~" percent-encoded.
    static std::string PercentEncodePath(const std::string& path);
    // "file://" and the path, percent-encoded.
    static std::string FileUrl(const std::filesystem::path& path);
};

}  // namespace engine
