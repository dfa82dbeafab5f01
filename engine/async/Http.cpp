/*
 * Fetches URLs with libcurl and hands the results to callbacks on the main thread. Each
 * asynchronous call picks a worker pool from the URL's scheme, runs FetchBlocking there and posts
 * the callback with its result to the queue given at the call. FetchBlocking answers plain local
 * file URLs without libcurl; for the rest it checks the scheme, then drives one easy handle whose
 * callbacks fill the response, enforce the size cap and poll for cancellation. The g_cancelled
 * flag is shared by the whole process and, once set, stays set.
 */
#include "engine/async/Http.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>

#include "engine/async/HttpShared.h"
#include "engine/async/WorkerPool.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

// Concurrent first callers wait in call_once until libcurl is ready. FetchBlocking calls this only
// after ruling out a plain local file, so such reads never start libcurl.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] {
        // OpenSSL, started by libcurl here, cleans up in an exit handler. The
        // shared pool's threads must be joined before that runs: a thread that
        // ends later leaks its TLS state, and a transfer still running would
        // use freed state. Handlers run in reverse order, so the pool exists
        // first and its shutdown is registered after libcurl's start.
        WorkerPool::Shared();
        WorkerPool::Transfers();
        curl_global_init(CURL_GLOBAL_DEFAULT);
        std::atexit([] {
            WorkerPool::Transfers().Shutdown();
            WorkerPool::Shared().Shutdown();
        });
    });
}

// The lambda takes unsigned char because tolower is undefined for negative values, which a plain
// char above 127 may have.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Text that is all whitespace makes begin meet end and gives an empty string; inner spaces stay,
// so " a b " becomes "a b".
std::string Trim(std::string_view text) {
    size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return std::string(text.substr(begin, end - begin));
}

// The URL's scheme, lower-case, or empty when libcurl cannot parse the URL.
std::string SchemeOf(const std::string& url) {
    CURLU* handle = curl_url();
    if (!handle) return {};
    std::string scheme;
    // With flags 0 a URL must name a scheme that this libcurl supports. "example.com/x" therefore
    // yields an empty scheme, which FetchBlocking reports as a malformed URL.
    if (curl_url_set(handle, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char* part = nullptr;
        if (curl_url_get(handle, CURLUPART_SCHEME, &part, 0) == CURLUE_OK && part) scheme = Lower(part);
        // The part is allocated by libcurl and belongs to the caller; curl_free accepts null when
        // the lookup failed.
        curl_free(part);
    }
    curl_url_cleanup(handle);
    return scheme;
}

// State shared by the body and header callbacks of one transfer. It borrows the response, so both
// must outlive curl_easy_perform. tooLarge tells a cap abort from other write errors, which carry
// the same curl code.
struct Transfer {
    HttpResponse* response = nullptr;
    size_t maxBody = 0;
    bool tooLarge = false;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t length = size * count;
    // Checked before appending, so the body never exceeds the cap: with a cap of 100 and 90 bytes
    // held, a chunk of 10 is taken and one of 11 aborts.
    if (transfer->response->body.size() + length > transfer->maxBody) {
        transfer->tooLarge = true;
        return 0;  // aborts with CURLE_WRITE_ERROR
    }
    // An exception must not unwind through libcurl's C frames. The short count ends the transfer
    // instead, and as tooLarge stays false the failure is reported as Other.
    try {
        transfer->response->body.append(data, length);
    } catch (...) {
        return 0;
    }
    return length;
}

// libcurl passes one complete header line per call, without a terminating null, hence the view
// with an explicit length.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t length = size * count;
    std::string_view line(data, length);
    try {
        if (line.rfind("HTTP/", 0) == 0) {
            // A new status line: a redirect hop or an interim response.
            transfer->response->headers.clear();
        } else if (auto colon = line.find(':'); colon != std::string_view::npos && colon > 0) {
            std::string name = Lower(Trim(line.substr(0, colon)));
            std::string value = Trim(line.substr(colon + 1));
            auto& slot = transfer->response->headers[name];
            // A repeated header is joined with a comma: "a" followed by "b" is stored as "a, b".
            slot = slot.empty() ? value : slot + ", " + value;
        }
    } catch (...) {
        return 0;
    }
    return length;
}

// Atomic because any thread may set it while workers read it inside their transfers.
std::atomic<bool> g_cancelled{false};

// A nonzero result makes libcurl stop with CURLE_ABORTED_BY_CALLBACK. It runs on the thread inside
// curl_easy_perform, so Stopping() answers for the pool that runs this transfer; outside a pool
// only g_cancelled can end it.
int OnProgress(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return g_cancelled || WorkerPool::Stopping() ? 1 : 0;
}

// Transfers wait on the network for as long as their timeout allows: never
// where the frame loop would wait for them (the inline shared pool of a
// simulated-time run). Local reads and refusals stay on the shared pool, so
// such a run still sees their results on the frame after the call.
WorkerPool& PoolFor(const std::string& url) {
    // Plain local files skip libcurl's parser. Their empty scheme, like that of a malformed URL,
    // selects the shared pool.
    const std::string scheme = detail::LocalFilePath(url) ? std::string() : SchemeOf(url);
    return scheme == "http" || scheme == "https" ? WorkerPool::Transfers() : WorkerPool::Shared();
}

// Called before any work is queued, so the error reaches the caller of GetText and its siblings
// instead of being logged by a worker.
std::shared_ptr<MainThreadQueue> RequireQueue(std::shared_ptr<MainThreadQueue> queue) {
    if (!queue) throw NullReferenceError("Http: no main-thread queue to deliver the result to");
    return queue;
}

}  // namespace

bool Http::SchemeAllowed(const std::string& url) {
    const std::string scheme = SchemeOf(url);
    return scheme == "http" || scheme == "https" || scheme == "file";
}

// Tries the cheap answers first: local file, refused scheme, cancelled run. Local files come
// before the cancellation check and so are still read while a run is ending.
HttpResponse Http::FetchBlocking(const std::string& url, const HttpOptions& options) {
    if (std::optional<std::string> path = detail::LocalFilePath(url))
        return detail::ReadLocalFile(url, *path, options);
    GlobalInit();
    HttpResponse response;
    const std::string scheme = SchemeOf(url);
    if (scheme != "http" && scheme != "https" && scheme != "file") {
        response.failure = HttpResponse::Failure::Refused;
        response.error = scheme.empty() ? "malformed URL" : "scheme not allowed: " + scheme;
        Log::Error("Http: GET " + url + " refused: " + response.error);
        return response;
    }

    // Catches transfers that were queued before CancelTransfers but had not started.
    if (g_cancelled) {
        response.failure = HttpResponse::Failure::Cancelled;
        response.error = "cancelled: the run is ending";
        Log::Info("Http: GET " + url + " failed: " + response.error);
        return response;
    }
    CURL* curl = curl_easy_init();
    if (!curl) {
        response.failure = HttpResponse::Failure::Other;
        response.error = "cannot create a transfer";
        Log::Error("Http: GET " + url + " failed: " + response.error);
        return response;
    }
    Transfer transfer{&response, options.maxBodySize};
    // libcurl writes here during the transfer, so the buffer must live as long as the handle.
    // Zeroing it lets the first byte show whether a detail was written.
    char errorBuffer[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https,file");
    // Redirects stay on the web, and https never falls back to plain http.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, scheme == "https" ? "https" : "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    // libcurl reads -1 as no limit, so negative values are raised to 0, which follows no redirect.
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, static_cast<long>(std::max(0, options.maxRedirects)));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeout.count()));
    // A total timeout of 0 means no time limit to libcurl.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(options.totalTimeout.count()));
    // Stops early when the announced length is over the cap; OnBody covers answers whose length is
    // not known in advance.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBodySize));
    // Keeps libcurl from using signals for timeouts, which is unsuitable in a process with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Scrubbly/1.0");
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    // Progress calls are off by default; without this line OnProgress would not run and
    // cancellation would go unnoticed.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);

    const CURLcode result = curl_easy_perform(curl);
    // Must precede the cleanup, which frees the handle. The status stays 0 when no response
    // arrived.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    curl_easy_cleanup(curl);

    if (result == CURLE_OK) {
        // File URLs have no HTTP status, so success of the transfer is enough for them. For the
        // web 204 is ok and 304 is not.
        response.ok = scheme == "file" || (response.status >= 200 && response.status < 300);
        if (!response.ok) {
            response.failure = HttpResponse::Failure::HttpStatus;
            response.error = "HTTP " + std::to_string(response.status);
        }
    } else if (transfer.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
        // Tested before the general errors, because an abort by OnBody would otherwise pass for a
        // plain write error.
        response.failure = HttpResponse::Failure::TooLarge;
        response.error = "body larger than " + std::to_string(options.maxBodySize) + " bytes";
        response.body.clear();
        response.body.shrink_to_fit();
        Log::Error("Http: GET " + url + " refused: " + response.error);
        return response;
    } else if (result == CURLE_ABORTED_BY_CALLBACK) {
        response.failure = HttpResponse::Failure::Cancelled;
        response.error = g_cancelled ? "cancelled: the run is ending" : "cancelled at shutdown";
    } else {
        // Whatever part of the body arrived before such an error stays in the response.
        response.failure = result == CURLE_OPERATION_TIMEDOUT ? HttpResponse::Failure::Timeout
                                                              : HttpResponse::Failure::Other;
        response.error = curl_easy_strerror(result);
        if (errorBuffer[0]) response.error += std::string(": ") + errorBuffer;
    }
    if (!response.ok) Log::Info("Http: GET " + url + " failed: " + response.error);
    return response;
}

// Only sets the flag and returns without waiting; running transfers notice it in OnProgress.
void Http::CancelTransfers() {
    g_cancelled = true;
}

void Http::GetText(const std::string& url, TextCallback callback, HttpOptions options,
                   std::shared_ptr<MainThreadQueue> queue) {
    queue = RequireQueue(std::move(queue));
    // The work runs after this call has returned, so it holds its own copies of the URL, options
    // and queue.
    PoolFor(url).Run([url, callback = std::move(callback), options, queue] {
        HttpResponse response = FetchBlocking(url, options);
        // Without a callback the request is still made, but nothing is posted.
        if (!callback) return;
        queue->Post([callback, response = std::move(response)] { callback(response); });
    });
}

void Http::GetBytes(const std::string& url, BytesCallback callback, HttpOptions options,
                    std::shared_ptr<MainThreadQueue> queue) {
    queue = RequireQueue(std::move(queue));
    PoolFor(url).Run([url, callback = std::move(callback), options, queue] {
        HttpResponse response = FetchBlocking(url, options);
        if (!callback) return;
        std::vector<uint8_t> bytes(response.body.begin(), response.body.end());
        // The bytes are already copied out, so the text body is released to avoid carrying the
        // data twice.
        response.body.clear();
        response.body.shrink_to_fit();
        queue->Post([callback, response = std::move(response), bytes = std::move(bytes)] {
            callback(response, bytes);
        });
    });
}

void Http::GetPicture(const std::string& url, PictureCallback callback, HttpOptions options,
                      std::shared_ptr<MainThreadQueue> queue) {
    queue = RequireQueue(std::move(queue));
    // Lowers the cap but never raises it: the default 64 MiB becomes 8 MiB, while a caller's 1 MiB
    // stays.
    options.maxBodySize = std::min(options.maxBodySize, HttpOptions::kMaxPictureBytes);
    PoolFor(url).Run([url, callback = std::move(callback), options, queue] {
        HttpResponse response = FetchBlocking(url, options);
        if (!callback) return;
        // Must come before the response is moved into the posted callback, since decoding may turn
        // it into a failure.
        std::optional<Pixels> pixels = detail::DecodePictureBody(url, response);
        queue->Post([callback, response = std::move(response), pixels = std::move(pixels)] {
            callback(response, pixels);
        });
    });
}

}  // namespace engine
