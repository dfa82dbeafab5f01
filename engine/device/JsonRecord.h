// JSON objects read into C++ records by field name, and written back.
//
// A record type lists its fields once:
//
//   struct BannerData {
//       std::string bundleID;
//       static void Describe(engine::JsonFields<BannerData>& f) { f.Field("bundleID", &BannerData::bundleID);
//       }
//   };
//   BannerData data;
//   std::string error;
//   if (!engine::JsonRecord::FromText(text, data, &error)) engine::Log::Error(error);
//
// Rules: keys match field names exactly (case-sensitive); keys without a
// field are ignored; a missing key keeps the field's current value (its
// default); a value of the wrong JSON type, or a number out of the field's
// range, is an error naming the key's full path ("a.list[2].id"). Reading
// is all or nothing: on error the target is left as it was. Nothing throws.
//
// Field types: bool, int, int64_t, float, double, std::string, records that
// have Describe, and std::vector of any of these.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

template <class T>
class JsonFields;

template <class T>
concept JsonDescribed = requires(JsonFields<T>& fields) {
    T::Describe(fields);
};

namespace json_detail {

using Json = nlohmann::json;

std::string TypeName(const Json& value);
std::string JoinKey(const std::string& path, const std::string& key);

inline bool Fail(std::string* error, const std::string& path, std::string_view expected, const Json& value) {
    if (error) *error = path + ": expected " + std::string(expected) + ", got " + TypeName(value);
    return false;
}

template <class M>
struct IsVector : std::false_type {};
template <class E, class A>
struct IsVector<std::vector<E, A>> : std::true_type {};

template <class T>
bool ReadRecord(const Json& json, T& out, const std::string& path, std::string* error);
template <class T>
Json WriteRecord(const T& record);

template <class I>
bool ReadInteger(const Json& value, I& out, const std::string& path, std::string* error) {
    constexpr std::string_view name = sizeof(I) == 8 ? "integer (64-bit)" : "integer (32-bit)";
    if (value.is_number_unsigned()) {
        const uint64_t v = value.get<uint64_t>();
        if (v > static_cast<uint64_t>(std::numeric_limits<I>::max())) return Fail(error, path, name, value);
        out = static_cast<I>(v);
        return true;
    }
    if (value.is_number_integer()) {
        const int64_t v = value.get<int64_t>();
        if (v < std::numeric_limits<I>::min() || v > std::numeric_limits<I>::max()) {
            return Fail(error, path, name, value);
        }
        out = static_cast<I>(v);
        return true;
    }
    if (value.is_number_float()) {
        // 10.0 is a whole number; 10.5 is not.
        const double v = value.get<double>();
        if (std::trunc(v) == v && v >= static_cast<double>(std::numeric_limits<I>::min()) &&
            v < -static_cast<double>(std::numeric_limits<I>::min())) {
            out = static_cast<I>(v);
            return true;
        }
    }
    return Fail(error, path, name, value);
}

template <class M>
bool ReadValue(const Json& value, M& out, const std::string& path, std::string* error) {
    if constexpr (std::is_same_v<M, bool>) {
        if (!value.is_boolean()) return Fail(error, path, "boolean", value);
        out = value.get<bool>();
        return true;
    } else if constexpr (std::is_same_v<M, int> || std::is_same_v<M, int64_t>) {
        return ReadInteger(value, out, path, error);
    } else if constexpr (std::is_floating_point_v<M>) {
        if (!value.is_number()) return Fail(error, path, "number", value);
        out = static_cast<M>(value.get<double>());
        return true;
    } else if constexpr (std::is_same_v<M, std::string>) {
        if (!value.is_string()) return Fail(error, path, "string", value);
        out = value.get<std::string>();
        return true;
    } else if constexpr (IsVector<M>::value) {
        if (!value.is_array()) return Fail(error, path, "array", value);
        M items;
        items.reserve(value.size());
        for (size_t i = 0; i < value.size(); ++i) {
            typename M::value_type item{};
            if (!ReadValue(value[i], item, path + "[" + std::to_string(i) + "]", error)) return false;
            items.push_back(std::move(item));
        }
        out = std::move(items);
        return true;
    } else if constexpr (JsonDescribed<M>) {
        return ReadRecord(value, out, path, error);
    } else {
        static_assert(sizeof(M) == 0, "JsonFields: unsupported field type");
    }
}

template <class M>
Json WriteValue(const M& value) {
    if constexpr (IsVector<M>::value) {
        Json array = Json::array();
        for (const auto& item : value) array.push_back(WriteValue(item));
        return array;
    } else if constexpr (JsonDescribed<M>) {
        return WriteRecord(value);
    } else {
        return Json(value);
    }
}

}  // namespace json_detail

template <class T>
class JsonFields {
  public:
    template <class M>
    void Field(const std::string& name, M T::*member) {
        Entry entry;
        entry.name = name;
        entry.read = [member](const nlohmann::json& value, T& record, const std::string& path,
                              std::string* error) {
            return json_detail::ReadValue(value, record.*member, path, error);
        };
        entry.write = [member](const T& record) { return json_detail::WriteValue(record.*member); };
        _entries.push_back(std::move(entry));
    }

    struct Entry {
        std::string name;
        std::function<bool(const nlohmann::json&, T&, const std::string&, std::string*)> read;
        std::function<nlohmann::json(const T&)> write;
    };
    const std::vector<Entry>& Entries() const { return _entries; }

    // Built once per record type.
    static const JsonFields& Get() {
        static const JsonFields fields = [] {
            JsonFields f;
            T::Describe(f);
            return f;
        }();
        return fields;
    }

  private:
    std::vector<Entry> _entries;
};

namespace json_detail {

template <class T>
bool ReadRecord(const Json& json, T& out, const std::string& path, std::string* error) {
    if (!json.is_object()) return Fail(error, path.empty() ? "(root)" : path, "object", json);
    for (const auto& entry : JsonFields<T>::Get().Entries()) {
        auto it = json.find(entry.name);
        if (it == json.end()) continue;
        if (!entry.read(*it, out, JoinKey(path, entry.name), error)) return false;
    }
    return true;
}

template <class T>
Json WriteRecord(const T& record) {
    Json json = Json::object();
    for (const auto& entry : JsonFields<T>::Get().Entries()) json[entry.name] = entry.write(record);
    return json;
}

}  // namespace json_detail

class JsonRecord {
  public:
    template <JsonDescribed T>
    static bool Read(const nlohmann::json& json, T& out, std::string* error) {
        T staged = out;
        if (!json_detail::ReadRecord(json, staged, "", error)) return false;
        out = std::move(staged);
        return true;
    }

    template <JsonDescribed T>
    static bool FromText(std::string_view text, T& out, std::string* error) {
        auto json = Parse(text, error);
        return json && Read(*json, out, error);
    }

    template <JsonDescribed T>
    static nlohmann::json Write(const T& record) {
        return json_detail::WriteRecord(record);
    }

    // Compact when indent < 0. Invalid UTF-8 in strings is replaced, not thrown.
    template <JsonDescribed T>
    static std::string ToText(const T& record, int indent = -1) {
        return Dump(Write(record), indent);
    }

    // Parse errors say where ("parse error at line 3, column 7: ...").
    static std::optional<nlohmann::json> Parse(std::string_view text, std::string* error);
    static std::string Dump(const nlohmann::json& json, int indent = -1);
};

}  // namespace engine
