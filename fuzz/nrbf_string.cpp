// libFuzzer target for the MS-NRBF string reader. Whatever the bytes, the
// reader must return or refuse without a crash, and anything it accepts must
// be exactly the file the writer makes for that text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "engine/device/NrbfString.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    std::string error;
    const auto text = engine::NrbfString::Decode(bytes, &error);
    if (!text) {
        if (error.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    const auto again = engine::NrbfString::Encode(*text);
    if (again.size() != size || !std::equal(again.begin(), again.end(), data)) std::abort();
    return 0;
}
