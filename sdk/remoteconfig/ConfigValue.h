// One remote value as text, read on demand as a whole number, a boolean or a
// float. A value that does not read as the asked type throws
// engine::FormatError. A key the configuration does not hold gives a static
// value: empty text, 0, false.
#pragma once

#include <cstdint>
#include <string>

#include "engine/data/FieldCodec.h"

namespace sdk::remoteconfig {

class ConfigValue {
  public:
    enum class ValueSource { StaticValue = 0, DefaultValue = 1, RemoteValue = 2 };

    ConfigValue() = default;
    ConfigValue(std::string value, ValueSource source);

    const std::string& StringValue() const { return _value; }
    // Optional surrounding white space, optional sign, decimal digits, in
    // the 64-bit range.
    int64_t LongValue() const;
    // "1", "true", "t", "yes", "y", "on" and "0", "false", "f", "no", "n",
    // "off", "" in any case, surrounding white space ignored.
    bool BooleanValue() const;
    double DoubleValue() const;
    ValueSource Source() const { return _source; }

  private:
    std::string _value;
    ValueSource _source = ValueSource::StaticValue;
};

}  // namespace sdk::remoteconfig

ENGINE_ENUM_NAMES(sdk::remoteconfig::ConfigValue::ValueSource, {"StaticValue", 0}, {"DefaultValue", 1},
                  {"RemoteValue", 2});
