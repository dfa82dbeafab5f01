// Numbers to and from text without locale: the shortest text that reads back
// as the same value ("0.0012", "1.5", "3"), and a strict parse of a whole
// decimal text. std::to_chars and std::from_chars do both where the standard
// library has them for floating point; the portable forms (printf-based)
// stand in where it has not (clang 14's libc++, the web build).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

std::string ShortestText(double value);
std::string ShortestText(float value);
// The number when all of `text` is one (as std::from_chars reads it: an
// optional '-', digits, point, exponent, "inf", "nan"; no space, '+' or hex);
// nothing for anything else or a value out of range.
std::optional<double> ParseDouble(std::string_view text);

namespace portable {
std::string ShortestText(double value);
std::string ShortestText(float value);
std::optional<double> ParseDouble(std::string_view text);
}  // namespace portable

}  // namespace engine
