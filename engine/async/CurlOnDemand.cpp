// libcurl's functions as Http uses them, loaded with the library on the
// first request (see LazyLibrary): most runs never make one.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <cstdarg>

#include "engine/device/LazyLibrary.h"

namespace {
engine::LazyLibrary g_curl({"libcurl.so.4", "libcurl.so", "libcurl-gnutls.so.4"});

// Every option and info value Http passes is one machine word (long,
// curl_off_t, pointer or function pointer), handed on as such.
using VarFn = CURLcode (*)(CURL*, int, void*);
CURLcode ForwardOneWord(const char* name, CURL* curl, int what, va_list args) {
    void* value = va_arg(args, void*);
    auto real = reinterpret_cast<VarFn>(g_curl.Symbol(name));
    return real ? real(curl, what, value) : CURLE_FAILED_INIT;
}
}  // namespace

extern "C" {

LAZY_FORWARD(g_curl, CURLcode, curl_global_init, (long flags), (flags), CURLE_FAILED_INIT)
LAZY_FORWARD(g_curl, CURL*, curl_easy_init, (void), (), nullptr)
LAZY_FORWARD(g_curl, CURLcode, curl_easy_perform, (CURL * curl), (curl), CURLE_FAILED_INIT)
LAZY_FORWARD(g_curl, void, curl_easy_cleanup, (CURL * curl), (curl), void())
LAZY_FORWARD(g_curl, const char*, curl_easy_strerror, (CURLcode code), (code), "libcurl is not available")
LAZY_FORWARD(g_curl, void, curl_free, (void* p), (p), void())
LAZY_FORWARD(g_curl, CURLU*, curl_url, (void), (), nullptr)
LAZY_FORWARD(g_curl, void, curl_url_cleanup, (CURLU * handle), (handle), void())
LAZY_FORWARD(g_curl, CURLUcode, curl_url_get,
             (CURLU * handle, CURLUPart what, char** part, unsigned int flags), (handle, what, part, flags),
             CURLUE_OUT_OF_MEMORY)
LAZY_FORWARD(g_curl, CURLUcode, curl_url_set,
             (CURLU * handle, CURLUPart what, const char* part, unsigned int flags),
             (handle, what, part, flags), CURLUE_OUT_OF_MEMORY)

CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...) {
    va_list args;
    va_start(args, option);
    CURLcode result = ForwardOneWord("curl_easy_setopt", curl, option, args);
    va_end(args);
    return result;
}

CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...) {
    va_list args;
    va_start(args, info);
    CURLcode result = ForwardOneWord("curl_easy_getinfo", curl, info, args);
    va_end(args);
    return result;
}

}  // extern "C"
