// engine::Http for the browser build: http and https through the page's
// fetch, file URLs from the page's file system (the packed content and the
// data folder). The contract is the desktop's: callbacks run on the main
// thread through the MainThreadQueue given with the call; a response outside
// 2xx is not ok but keeps its status and body; bodies over the cap are
// refused with an error line; pictures are decoded as background work.
// Redirects are the browser's (it never takes an https page to http).
// Blocking transfers cannot exist without threads: FetchBlocking serves file
// URLs only and refuses the rest with an error.
#include <emscripten.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <unordered_map>

#include "engine/async/Http.h"
#include "engine/async/HttpShared.h"
#include "engine/async/WorkerPool.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"

// clang-format off
EM_JS(void, scrub_http_fetch, (int id, const char* url, double timeoutMs, double maxBytes), {
    const address = UTF8ToString(url);
    const controller = typeof AbortController === 'function' ? new AbortController() : null;
    let timedOut = false;
    const timer = setTimeout(() => {
        timedOut = true;
        if (controller) controller.abort();
    }, timeoutMs);
    // failure: the number of an HttpResponse::Failure (0 none, 2 status, 3 too large, 4 timeout, 6 other).
    const finish = (status, ok, body, error, headers, failure) => {
        clearTimeout(timer);
        const bodyPtr = body && body.length ? _malloc(body.length) : 0;
        if (bodyPtr) HEAPU8.set(body, bodyPtr);
        const errorPtr = allocateUTF8(error || "");
        const headersPtr = allocateUTF8(headers || "");
        Module._scrub_http_done(id, status, ok, bodyPtr, bodyPtr ? body.length : 0, errorPtr, headersPtr, failure);
    };
    fetch(address, {signal: controller ? controller.signal : undefined, cache: 'no-store'})
        .then((response) => {
            let headers = "";
            response.headers.forEach((value, name) => { headers += name.toLowerCase() + '\n' + value + '\n'; });
            const announced = Number(response.headers.get('content-length') || 0);
            if (announced > maxBytes) {
                // Stops the rest of the body from downloading. The handler then returns without a
                // body promise, so finish is not called a second time from the catch.
                if (controller) controller.abort();
                finish(response.status, 0, null, 'body larger than ' + maxBytes + ' bytes', headers, 3);
                return;
            }
            return response.arrayBuffer().then((buffer) => {
                if (buffer.byteLength > maxBytes) {
                    // Checked again on the real length: the header may be absent, which reads as 0
                    // above, or give the compressed size, which is smaller than what arrives here.
                    finish(response.status, 0, null, 'body larger than ' + maxBytes + ' bytes', headers, 3);
                    return;
                }
                finish(response.status, response.ok ? 1 : 0, new Uint8Array(buffer),
                       response.ok ? "" : 'HTTP ' + response.status, headers, response.ok ? 0 : 2);
            });
        })
        .catch((e) => finish(0, 0, null, timedOut ? 'Operation timed out' : 'network error: ' + e.message, "",
                             timedOut ? 4 : 6));
});
// clang-format on

namespace engine {

namespace {

// Which of the three callbacks in Pending is filled in, and so how Deliver converts the body.
enum class Want { Text, Bytes, Picture };

// One request on its way. For http and https it waits in PendingRequests under its id until
// scrub_http_done takes it out; a file read carries it inside its background job.
struct Pending {
    std::string url;
    Want want = Want::Text;
    size_t maxBody = 0;
    std::shared_ptr<MainThreadQueue> queue;
    Http::TextCallback text;
    Http::BytesCallback bytes;
    Http::PictureCallback picture;
};

std::unordered_map<int, Pending>& PendingRequests() {
    static auto* pending = new std::unordered_map<int, Pending>();
    return *pending;
}

// The id is the only link between a page transfer and its request, so it counts up and is not
// handed out again when a request ends.
int g_nextRequest = 1;

// The characters are taken as unsigned because tolower is undefined for negative values other than
// EOF, which plain char can give for bytes above 127.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// "http", "https", "file" or another scheme of a well-formed URL; empty when malformed.
std::string SchemeOf(const std::string& url) {
    const size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return {};
    if (!std::isalpha(static_cast<unsigned char>(url[0]))) return {};
    for (size_t i = 0; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(url[i]);
        if (!(std::isalnum(c) || c == '+' || c == '-' || c == '.')) return {};
    }
    // The whole URL is checked here, not just the scheme: a space, a control character or DEL
    // anywhere makes it malformed, while bytes from 0x80 up pass.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return {};
    const std::string scheme = Lower(url.substr(0, colon));
    if (scheme == "http" || scheme == "https") {
        // A host must follow "//".
        if (url.compare(colon, 3, "://") != 0 || url.size() <= colon + 3 || url[colon + 3] == '/') return {};
    }
    return scheme;
}

// A file URL from the page's file system: the content and the data folder.
HttpResponse ReadFile(const std::string& url, size_t maxBody) {
    if (std::optional<std::string> path = detail::LocalFilePath(url)) {
        // Only the size cap is carried over; the other options keep their defaults.
        HttpOptions options;
        options.maxBodySize = maxBody;
        return detail::ReadLocalFile(url, *path, options);
    }
    HttpResponse response;
    response.failure = HttpResponse::Failure::Other;
    response.error = "Couldn't read a file:// file: not a local file address";
    Log::Info("Http: GET " + url + " failed: " + response.error);
    return response;
}

std::shared_ptr<MainThreadQueue> RequireQueue(std::shared_ptr<MainThreadQueue> queue) {
    // Start calls this before anything else, so a missing queue throws straight to the caller,
    // even for a URL that would be refused.
    if (!queue) throw NullReferenceError("Http: no main-thread queue to deliver the result to");
    return queue;
}

// Hands a finished transfer to its caller, through the queue it named.
void Deliver(Pending request, HttpResponse response) {
    // An oversized page transfer is left out here because scrub_http_done has already logged it as
    // an error.
    if (!response.ok && !response.error.empty() && response.failure != HttpResponse::Failure::TooLarge)
        Log::Info("Http: GET " + request.url + " failed: " + response.error);
    auto queue = request.queue;
    switch (request.want) {
        case Want::Text:
            // With no callback the response is dropped and nothing is posted; the other two kinds
            // do the same.
            if (request.text)
                queue->Post([cb = std::move(request.text), response = std::move(response)] { cb(response); });
            break;
        case Want::Bytes:
            if (request.bytes) {
                // The body is copied into the byte vector and then emptied, so it is not held
                // twice; the callback finds the data in its second argument and an empty
                // response.body.
                std::vector<uint8_t> bytes(response.body.begin(), response.body.end());
                response.body.clear();
                queue->Post([cb = std::move(request.bytes), response = std::move(response),
                             bytes = std::move(bytes)] { cb(response, bytes); });
            }
            break;
        case Want::Picture:
            if (!request.picture) break;
            // Decoding is background work, like the transfer was.
            WorkerPool::Shared().Run([url = request.url, cb = std::move(request.picture), queue,
                                      response = std::move(response)]() mutable {
                // Runs for failed responses as well, so the callback is posted either way, with
                // pixels left empty when there is no picture.
                std::optional<Pixels> pixels = detail::DecodePictureBody(url, response);
                queue->Post([cb = std::move(cb), response = std::move(response), pixels = std::move(pixels)] {
                    cb(response, pixels);
                });
            });
            break;
    }
}

// Sends a request down one of three ways: refused at once, read as a background job, or fetched by
// the page. Each ends in Deliver, so the caller's callback is reached through its queue and not
// from inside this call.
void Start(Pending request, const HttpOptions& options) {
    request.queue = RequireQueue(std::move(request.queue));
    request.maxBody = options.maxBodySize;
    const std::string scheme = SchemeOf(request.url);
    if (scheme != "http" && scheme != "https" && scheme != "file") {
        HttpResponse response;
        response.failure = HttpResponse::Failure::Refused;
        response.error = scheme.empty() ? "malformed URL" : "scheme not allowed: " + scheme;
        Log::Error("Http: GET " + request.url + " refused: " + response.error);
        // A refusal is delivered like any other answer, so a caller handles it in its callback and
        // needs no separate check after the call.
        Deliver(std::move(request), std::move(response));
        return;
    }
    if (scheme == "file") {
        // Read as background work so the answer comes later, as from a transfer.
        WorkerPool::Shared().Run([request = std::move(request)]() mutable {
            HttpResponse response = ReadFile(request.url, request.maxBody);
            Deliver(std::move(request), std::move(response));
        });
        return;
    }
    const int id = g_nextRequest++;
    // Copied first, because the next line moves the request, URL included, into the table. The
    // copy need only live through the call: the page turns it into its own string before it
    // returns.
    const std::string url = request.url;
    PendingRequests().emplace(id, std::move(request));
    // The page runs a single timer over the whole transfer, so it gets the longer of the two
    // limits: a total of 20000 with a connect limit of 5000 gives 20000.
    const double timeout =
        static_cast<double>(std::max(options.totalTimeout, options.connectTimeout).count());
    scrub_http_fetch(id, url.c_str(), timeout, static_cast<double>(options.maxBodySize));
}

}  // namespace

bool Http::SchemeAllowed(const std::string& url) {
    // Must accept the same three schemes as the test in Start, or a URL allowed here would be
    // refused there. A malformed URL has an empty scheme and gives false.
    const std::string scheme = SchemeOf(url);
    return scheme == "http" || scheme == "https" || scheme == "file";
}

HttpResponse Http::FetchBlocking(const std::string& url, const HttpOptions& options) {
    const std::string scheme = SchemeOf(url);
    // The file is read during this call and the result returned directly, with no queue involved.
    if (scheme == "file") return ReadFile(url, options.maxBodySize);
    HttpResponse response;
    response.failure = HttpResponse::Failure::Refused;
    response.error = scheme == "http" || scheme == "https"
                         ? "blocking requests are not available in the browser"
                     : scheme.empty() ? "malformed URL"
                                      : "scheme not allowed: " + scheme;
    Log::Error("Http: GET " + url + " refused: " + response.error);
    return response;
}

void Http::GetText(const std::string& url, TextCallback callback, HttpOptions options,
                   std::shared_ptr<MainThreadQueue> queue) {
    Pending p;
    p.url = url;
    // The want and the callback set below must agree: Deliver looks only at the callback that the
    // want names, and would silently drop the answer otherwise.
    p.want = Want::Text;
    p.queue = std::move(queue);
    p.text = std::move(callback);
    Start(std::move(p), options);
}

void Http::GetBytes(const std::string& url, BytesCallback callback, HttpOptions options,
                    std::shared_ptr<MainThreadQueue> queue) {
    Pending p;
    p.url = url;
    p.want = Want::Bytes;
    p.queue = std::move(queue);
    p.bytes = std::move(callback);
    Start(std::move(p), options);
}

void Http::GetPicture(const std::string& url, PictureCallback callback, HttpOptions options,
                      std::shared_ptr<MainThreadQueue> queue) {
    // The picture limit can only lower the caller's cap, never raise it. The options are this
    // call's own copy, so the caller's are untouched.
    options.maxBodySize = std::min(options.maxBodySize, HttpOptions::kMaxPictureBytes);
    Pending p;
    p.url = url;
    p.want = Want::Picture;
    p.queue = std::move(queue);
    p.picture = std::move(callback);
    Start(std::move(p), options);
}

}  // namespace engine

// The page's answer to scrub_http_fetch; owns (and frees) the buffers it is given.
extern "C" EMSCRIPTEN_KEEPALIVE void scrub_http_done(int id, int status, int ok, uint8_t* body, int length,
                                                     char* error, char* headers, int failure) {
    using namespace engine;
    HttpResponse response;
    response.status = status;
    response.ok = ok != 0;
    response.error = error ? error : "";
    // The number is cast as it comes, so the literals passed to finish in scrub_http_fetch must
    // stay equal to the enum's values.
    response.failure = static_cast<HttpResponse::Failure>(failure);
    // Assigned with its length rather than as a C string, since a binary body may contain zero
    // bytes.
    if (body && length > 0) response.body.assign(reinterpret_cast<char*>(body), static_cast<size_t>(length));
    // "name\nvalue\n" pairs.
    std::string all = headers ? headers : "";
    // For "content-type\ntext/html\n" the name ends at 12 and the value at 22, so the next pair
    // would start at 23, the text's length, and the loop stops. An incomplete last pair is
    // ignored. The page lower-cased the names, so they are looked up in lower case.
    for (size_t at = 0; at < all.size();) {
        const size_t nameEnd = all.find('\n', at);
        if (nameEnd == std::string::npos) break;
        const size_t valueEnd = all.find('\n', nameEnd + 1);
        if (valueEnd == std::string::npos) break;
        response.headers[all.substr(at, nameEnd - at)] = all.substr(nameEnd + 1, valueEnd - nameEnd - 1);
        at = valueEnd + 1;
    }
    // All three have been copied by now. They are freed before the id is looked up, so an answer
    // nobody waits for does not leak them; free accepts the null body of an empty response.
    std::free(body);
    std::free(error);
    std::free(headers);
    auto& pending = PendingRequests();
    auto it = pending.find(id);
    if (it == pending.end()) return;
    // Moved out and erased before delivery, so a second answer for the same id finds nothing and
    // is ignored.
    Pending request = std::move(it->second);
    pending.erase(it);
    if (response.failure == HttpResponse::Failure::TooLarge) {
        Log::Error("Http: GET " + request.url + " refused: " + response.error);
        response.body.clear();
    }
    Deliver(std::move(request), std::move(response));
}
