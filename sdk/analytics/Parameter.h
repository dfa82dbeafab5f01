// One event parameter: a name and a text, whole-number or real value.
#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <variant>

namespace sdk::analytics {

class Parameter {
  public:
    using Value = std::variant<std::string, int64_t, double>;

    Parameter(std::string name, std::string value);
    // The text must be non-null and null-terminated, since a std::string is built from it.
    Parameter(std::string name, const char* value);
    Parameter(std::string name, int64_t value);
    // Without this overload a plain int would be ambiguous between int64_t and double.
    Parameter(std::string name, int value);
    Parameter(std::string name, double value);

    const std::string& name() const { return _name; }
    const Value& value() const { return _value; }
    nlohmann::json ValueJson() const;

    // The variants must hold the same alternative to be equal: int64_t 3 differs from double 3.0.
    bool operator==(const Parameter& o) const = default;

  private:
    std::string _name;
    Value _value;
};

}  // namespace sdk::analytics
