/*
 * Bounds the nesting of JSON text before parsing it, and shortens values for messages. Parse first
 * has Depth scan the raw characters, so text nested too deeply never reaches nlohmann; only then
 * does it build the value, turning the parser's exceptions into an error string. Excerpt goes the
 * other way: Append writes a value out until the limit is passed, and the result is trimmed.
 */
#include "engine/data/JsonText.h"

namespace engine {

size_t JsonText::Depth(std::string_view text, size_t stopAt, size_t* offset) {
    size_t depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // The character after a backslash is passed over, so an escaped quote does not end the
            // string.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > deepest) deepest = depth;
            if (deepest >= stopAt) {
                if (offset) *offset = i;
                return deepest;
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            // A stray closer at depth 0 is ignored, or the unsigned depth would wrap. Bracket
            // kinds are not matched here; the parser rejects a mismatch.
            --depth;
        }
    }
    if (offset) *offset = text.size();
    return deepest;
}

std::optional<nlohmann::json> JsonText::Parse(std::string_view text, std::string* error, size_t maxDepth) {
    size_t at = 0;
    // Stopping at maxDepth + 1 lets exactly maxDepth levels pass: with 128, the 129th open bracket
    // is refused and `at` is its index.
    if (Depth(text, maxDepth + 1, &at) > maxDepth) {
        size_t line = 1, column = 1;
        for (size_t i = 0; i < at; ++i) {
            if (text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        if (error)
            *error = "parse error at line " + std::to_string(line) + ", column " + std::to_string(column) +
                     ": nested deeper than " + std::to_string(maxDepth) + " levels";
        return std::nullopt;
    }
    try {
        return nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
}

namespace {

// JSON text of a string, of at most about `limit` of its characters.
std::string Quoted(const std::string& text, size_t limit) {
    // Cutting by bytes can split a UTF-8 character, and the replace handler keeps dump from
    // throwing on that. The quotes put a cut string over the limit, so Excerpt marks it: 50 plain
    // letters at limit 40 give 42 characters, trimmed to 37 plus "...".
    return nlohmann::json(text.size() > limit ? text.substr(0, limit) : text)
        .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Appends the value's text until `out` holds more than `limit` characters.
void Append(const nlohmann::json& v, std::string& out, size_t limit) {
    if (out.size() > limit) return;
    if (v.is_array()) {
        out += '[';
        bool first = true;
        for (const auto& item : v) {
            if (out.size() > limit) return;
            if (!first) out += ',';
            first = false;
            Append(item, out, limit);
        }
        out += ']';
    } else if (v.is_object()) {
        out += '{';
        bool first = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (out.size() > limit) return;
            if (!first) out += ',';
            first = false;
            out += Quoted(it.key(), limit);
            out += ':';
            Append(it.value(), out, limit);
        }
        out += '}';
    } else if (v.is_string()) {
        out += Quoted(v.get_ref<const std::string&>(), limit);
    } else {
        out += v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
}

}  // namespace

std::string JsonText::Excerpt(const nlohmann::json& value, size_t maxChars) {
    // Depth is bounded by the characters shown: each level costs at least one.
    std::string out;
    Append(value, out, maxChars);
    if (out.size() > maxChars) out = out.substr(0, maxChars > 3 ? maxChars - 3 : 0) + "...";
    return out;
}

}  // namespace engine
