// Device::OpenURL in the browser: a new tab. Store links of the phone
// ("market://details?id=...", "market://search?q=...") open the store's web
// page, which is what a player on a computer or without the store app
// expects; other addresses than http and https are not opened.
#include <emscripten.h>

#include "engine/core/Log.h"
#include "engine/device/SystemOpener.h"

// clang-format off
EM_JS(void, scrub_open_tab, (const char* url), {
    window.open(UTF8ToString(url), "_blank", "noopener");
});
// clang-format on

namespace engine {

void OpenWithSystem(const std::string& url) {
    std::string address = url;
    static const std::string details = "market://details?", search = "market://search?";
    if (address.rfind(details, 0) == 0)
        address = "https://play.google.com/store/apps/details?" + address.substr(details.size());
    else if (address.rfind(search, 0) == 0)
        address = "https://play.google.com/store/search?" + address.substr(search.size());
    if (address.rfind("https://", 0) != 0 && address.rfind("http://", 0) != 0) {
        Log::Info("OpenURL: the browser does not open " + url);
        return;
    }
    scrub_open_tab(address.c_str());
}

}  // namespace engine
