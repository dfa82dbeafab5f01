/*
 * Converts the stored text to a number or boolean each time it is asked for; nothing is cached.
 * Each reader first answers the fixed default for a static value, then trims the text and parses
 * it strictly, and ends in NotA when the text does not fit. The error quotes the text as stored,
 * before trimming.
 */
#include "sdk/remoteconfig/ConfigValue.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <string_view>

#include "engine/core/Errors.h"
#include "engine/core/NumberText.h"

namespace sdk::remoteconfig {

namespace {

std::string_view Trimmed(std::string_view s) {
    // The cast matters: isspace is undefined for negative char values, which bytes above 127 can
    // be.
    auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

[[noreturn]] void NotA(const std::string& what, const std::string& value) {
    throw engine::FormatError("Remote value '" + value + "' does not read as " + what);
}

}  // namespace

ConfigValue::ConfigValue(std::string value, ValueSource source) : _value(std::move(value)), _source(source) {}

int64_t ConfigValue::LongValue() const {
    // An absent key reads as the static default, like the real client.
    if (_source == ValueSource::StaticValue) return 0;
    std::string_view s = Trimmed(_value);
    // The sign is taken off first so that the digit test sees digits alone; "+-5" and a lone "-"
    // are refused there. A plus is not put back, because from_chars does not accept one.
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        NotA("a whole number", _value);
    // Parse with the sign attached so that the lowest value fits.
    std::string digits = (negative ? "-" : "") + std::string(s);
    int64_t result = 0;
    // The text is all digits by now, so a failure here means the number is out of range, such as
    // 9223372036854775808.
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), result);
    if (ec != std::errc() || end != digits.data() + digits.size()) NotA("a 64-bit whole number", _value);
    return result;
}

bool ConfigValue::BooleanValue() const {
    if (_source == ValueSource::StaticValue) return false;
    std::string s = Lower(Trimmed(_value));
    for (const char* t : {"1", "true", "t", "yes", "y", "on"})
        if (s == t) return true;
    // Empty or blank remote text reads as false here, whereas LongValue throws for it.
    for (const char* f : {"0", "false", "f", "no", "n", "off", ""})
        if (s == f) return false;
    NotA("a boolean", _value);
}

double ConfigValue::DoubleValue() const {
    if (_source == ValueSource::StaticValue) return 0;
    std::string_view s = Trimmed(_value);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    std::optional<double> result = engine::ParseDouble(s);
    if (!result) NotA("a number", _value);
    return *result;
}

}  // namespace sdk::remoteconfig
