// JSON text from outside the program (content files, kept data, server
// answers) parsed with a bound on its nesting, and values shown in error
// lines as a short excerpt.
//
// The parser itself keeps its own stack, but everything done with a value
// afterwards (copies, dumps, loaders that walk it) recurses once per level,
// so a deeply nested text would overflow the native stack. No file of ours
// comes near the bound; a text past it is refused before it is parsed.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class JsonText {
  public:
    // Arrays and objects inside each other, counting the outermost.
    static constexpr size_t kMaxDepth = 128;
    // Characters of a value shown in an error line.
    static constexpr size_t kExcerptChars = 40;

    // The value, or nothing with *error saying why: the parser's reason, or
    // "parse error at line L, column C: nested deeper than N levels".
    static std::optional<nlohmann::json> Parse(std::string_view text, std::string* error,
                                               size_t maxDepth = kMaxDepth);
    // The deepest nesting of arrays and objects in the text (strings skipped);
    // stops counting at `stopAt`, and tells where it got there in *offset.
    static size_t Depth(std::string_view text, size_t stopAt, size_t* offset = nullptr);
    // At most `maxChars` characters of the value's JSON text, "..." when cut;
    // never walks more of the value than it shows.
    static std::string Excerpt(const nlohmann::json& value, size_t maxChars = kExcerptChars);
};

}  // namespace engine
