// Described records (a static Describe(engine::TypeInfo<T>&), as scene data
// records have) read from JSON that comes from outside the content files:
// downloaded data and the sections of the services configuration.
//
//   struct Section {
//       std::string dataUrl;
//       double timeoutSeconds = 30;
//       static void Describe(engine::TypeInfo<Section>& t) {
//           t.Field("dataUrl", &Section::dataUrl);
//           t.Field("timeoutSeconds", &Section::timeoutSeconds, engine::Positive<double>("a positive
//           number"));
//       }
//   };
//
// Keys match field names exactly; keys without a field are ignored (the
// writers of such data add their own); a missing key keeps the field's
// value, so a record's defaults are the fallbacks. Values are read as the
// scene loader reads them (FieldCodec), rules included. Nothing throws.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/data/TypeRegistry.h"

namespace engine {

// Out of line (RecordReader.cpp); `what` names the data in error texts.
bool ReadRecordInto(const nlohmann::json& v, void* object, const TypeDesc& desc, const std::string& what,
                    std::string* error);
bool ReadRecordTextInto(std::string_view text, void* object, const TypeDesc& desc, const std::string& what,
                        std::string* error);
// Calls `each` for every key of `v` that names a field of `desc`, in the
// order of the fields; false when `v` is not an object.
bool ForEachField(const nlohmann::json& v, const TypeDesc& desc,
                  const std::function<void(const FieldDesc& field, const nlohmann::json& value)>& each);
// "" when the value reads into the field of `object`, else why not.
std::string ReadOneField(const FieldDesc& field, const nlohmann::json& value, void* object,
                         const std::string& what);

// All or nothing: the first value that does not read fails the whole read,
// with *error naming where ("house-ad data, field 'list[1].id': expected
// text, got number 5"), and `out` is left as it was.
template <class T>
requires DescribedRecord<T>
bool ReadRecord(const nlohmann::json& v, T& out, const std::string& what, std::string* error) {
    T staged = out;
    if (!ReadRecordInto(v, &staged, TypeRegistry::RecordDesc<T>(), what, error)) return false;
    out = std::move(staged);
    return true;
}

// The same from JSON text (nesting bounded as every outside text is); for a
// text that does not parse, *error is the parser's reason
// ("[json.exception.parse_error.101] parse error at line 1, column 21: ...").
template <class T>
requires DescribedRecord<T>
bool ReadRecordText(std::string_view text, T& out, const std::string& what, std::string* error) {
    T staged = out;
    if (!ReadRecordTextInto(text, &staged, TypeRegistry::RecordDesc<T>(), what, error)) return false;
    out = std::move(staged);
    return true;
}

// Field by field (settings): a value that does not read is handed to `bad`
// with its key and the reason, and that field keeps its value; the other
// fields are still read. False (nothing read) when `v` is not an object.
template <class T>
requires DescribedRecord<T>
bool ReadFields(const nlohmann::json& v, T& out, const std::string& what,
                const std::function<void(const std::string& key, const std::string& why)>& bad) {
    return ForEachField(v, TypeRegistry::RecordDesc<T>(),
                        [&](const FieldDesc& f, const nlohmann::json& value) {
                            T staged = out;
                            if (std::string why = ReadOneField(f, value, &staged, what); !why.empty()) {
                                if (bad) bad(f.name, why);
                                return;
                            }
                            out = std::move(staged);
                        });
}

// A settings reader's words for a bad key ("is not a text; left out") from
// its table of them; a key it forgot still gets a line.
inline std::string FallbackText(const std::map<std::string, std::string>& table, const std::string& key) {
    auto it = table.find(key);
    return it != table.end() ? it->second : "is not usable; left as it was";
}

}  // namespace engine
