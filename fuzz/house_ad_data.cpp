// libFuzzer target for the house-ad data file and the file addresses it
// names. Whatever the text, the record reader must fill the records or
// refuse with a reason, never crash; and every address it yields must pass
// the file-address reader without a crash, an absolute path must come back
// from its own file address unchanged, and a decoded path never holds a NUL.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "adsmanager/Runtime/CrossPromotion/CrossPromotionData.h"
#include "engine/async/Http.h"
#include "engine/async/HttpShared.h"
#include "engine/data/RecordReader.h"
#include "fuzz/support/FuzzSupport.h"

namespace {

void CheckAddress(const std::string& url) {
    (void)engine::Http::SchemeAllowed(url);
    if (auto path = engine::detail::LocalFilePath(url)) {
        if (path->find('\0') != std::string::npos) std::abort();
    }
}

void CheckPath(const std::string& path) {
    if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos) return;
    const auto back = engine::detail::LocalFilePath(engine::Http::FileUrl(path));
    if (!back || *back != path) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = fuzz::Text(data, size);
    // The bytes as an address and as a path, too: the reader sees such text
    // straight from the data file.
    CheckAddress(text);
    CheckPath(text);
    CrossPromotionData parsed;
    std::string error;
    if (!engine::ReadRecordText(text, parsed, "house-ad data", &error)) {
        if (error.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    std::vector<std::string> addresses;
    for (const auto& e : parsed.interstitialGamesList.interstitialDataList)
        addresses.insert(addresses.end(), {e.portraitImagePath, e.landscapeImagePath});
    for (const auto& e : parsed.bannerGamesList.bannerDataList)
        addresses.insert(addresses.end(), {e.portraitImagePath, e.landscapeImagePath});
    for (const std::string& a : addresses) CheckAddress(a);
    return 0;
}
