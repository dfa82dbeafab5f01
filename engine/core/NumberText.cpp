/*
 * Writes floating-point numbers as short text that reads back unchanged, and parses whole texts
 * strictly. The portable forms, built on snprintf and strtod, are compiled in every build. The
 * outer functions use std::to_chars and std::from_chars where the feature macro announces them and
 * otherwise forward to the portable forms.
 */
#include "engine/core/NumberText.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace engine {

namespace {

// printf's "%g" with the fewest digits that read back as the same value.
template <class T>
std::string Shortest(T value, int maxDigits) {
    // A nan never equals itself, so the read-back test below could not accept it.
    if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char buffer[64];
    for (int digits = 1; digits <= maxDigits; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(value));
        // Narrowing back to T lets a float stop early: 0.1f is done at one digit, "0.1", although
        // its widened value differs from the double 0.1.
        if (static_cast<T>(std::strtod(buffer, nullptr)) == value) break;
    }
    return buffer;
}
}  // namespace

namespace portable {

std::string ShortestText(double value) {
    // 17 significant digits identify any double and 9 any float, so the loop's last try is exact.
    return Shortest(value, 17);
}

std::string ShortestText(float value) {
    return Shortest(value, 9);
}

std::optional<double> ParseDouble(std::string_view text) {
    if (text.empty() || text.size() > 512) return std::nullopt;
    std::string_view rest = text.front() == '-' ? text.substr(1) : text;
    if (rest.empty()) return std::nullopt;
    const unsigned char first = static_cast<unsigned char>(rest.front());
    // strtod also takes space, '+' and hexadecimal; from_chars does not.
    if (!(std::isdigit(first) || first == '.' || first == 'i' || first == 'I' || first == 'n' ||
          first == 'N'))
        return std::nullopt;
    if (rest.size() > 1 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) return std::nullopt;
    std::string copy(text);
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(copy.c_str(), &end);
    // Refuses trailing text such as "1.5x", and an embedded null, where strtod stops early.
    if (end != copy.c_str() + copy.size()) return std::nullopt;
    // Overflow such as "1e999" is refused; a result too small for a double is kept as strtod
    // returned it.
    if (errno == ERANGE && std::isinf(value)) return std::nullopt;
    return value;
}

}  // namespace portable

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L

std::string ShortestText(double value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string ShortestText(float value) {
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::optional<double> ParseDouble(std::string_view text) {
    double result = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), result);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return result;
}

#else

std::string ShortestText(double value) {
    return portable::ShortestText(value);
}

std::string ShortestText(float value) {
    return portable::ShortestText(value);
}

std::optional<double> ParseDouble(std::string_view text) {
    return portable::ParseDouble(text);
}

#endif

}  // namespace engine
