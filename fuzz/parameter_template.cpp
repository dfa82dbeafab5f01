// A parameter template as a template server answers it.
#include <string>
#include <vector>

#include "fuzz/support/FuzzSupport.h"
#include "sdk/remoteconfig/ConfigValue.h"
#include "sdk/remoteconfig/ParameterTemplate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    std::vector<std::string> skipped;
    auto values = sdk::remoteconfig::ParameterTemplate::Parse(fuzz::Text(data, size), &error, &skipped);
    if (!values) return 0;
    // Readers take every value as a whole number and as a boolean.
    for (const auto& [key, text] : *values) {
        sdk::remoteconfig::ConfigValue value(text, sdk::remoteconfig::ConfigValue::ValueSource::RemoteValue);
        try {
            (void)value.LongValue();
            (void)value.BooleanValue();
        } catch (const std::exception&) {
            // A value that is no number or boolean is the reader's error to log.
        }
    }
    return 0;
}
