/*
 * Supplies the untemplated helpers behind the record templates: type names and key paths for error
 * messages, and the text conversion in both directions.
 */
#include "engine/device/JsonRecord.h"

#include "engine/data/JsonText.h"

namespace engine {

namespace json_detail {

std::string TypeName(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return "boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            // The number itself is included so that a range error shows the offending value.
            return "integer " + value.dump();
        case Json::value_t::number_float:
            return "number " + value.dump();
        case Json::value_t::string:
            return "string";
        case Json::value_t::array:
            return "array";
        case Json::value_t::object:
            return "object";
        default:
            return "unknown";
    }
}

std::string JoinKey(const std::string& path, const std::string& key) {
    // The root has an empty path, so "id" stays "id", while "a" and "id" give "a.id".
    return path.empty() ? key : path + "." + key;
}

}  // namespace json_detail

std::optional<nlohmann::json> JsonRecord::Parse(std::string_view text, std::string* error) {
    return JsonText::Parse(text, error);
}

std::string JsonRecord::Dump(const nlohmann::json& json, int indent) {
    return json.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace engine
