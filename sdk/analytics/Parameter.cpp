/*
 * Builds an event parameter from one of several value types and turns it into JSON, with the
 * variant in Parameter deciding the JSON type.
 */
#include "sdk/analytics/Parameter.h"

#include <nlohmann/json.hpp>
#include <utility>

namespace sdk::analytics {

Parameter::Parameter(std::string name, std::string value)
    : _name(std::move(name)), _value(std::move(value)) {}
Parameter::Parameter(std::string name, const char* value)
    : _name(std::move(name)), _value(std::string(value)) {}
Parameter::Parameter(std::string name, int64_t value) : _name(std::move(name)), _value(value) {}
// Widened to int64_t, so whole numbers share one alternative of the variant.
Parameter::Parameter(std::string name, int value)
    : _name(std::move(name)), _value(static_cast<int64_t>(value)) {}
Parameter::Parameter(std::string name, double value) : _name(std::move(name)), _value(value) {}

// The JSON type follows the stored alternative: int64_t 3 gives the integer 3, double 3.0 a real
// number.
nlohmann::json Parameter::ValueJson() const {
    return std::visit([](const auto& v) { return nlohmann::json(v); }, _value);
}

}  // namespace sdk::analytics
