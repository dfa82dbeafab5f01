#include "engine/data/RecordReader.h"

#include <nlohmann/json.hpp>

#include "engine/data/AssetStore.h"
#include "engine/data/FieldCodec.h"
#include "engine/data/JsonText.h"
#include "engine/data/LoadContext.h"

namespace engine {

namespace {

// Records read here come from outside the content and name no assets; a
// field that asks for one finds no file.
AssetStore& NoAssets() {
    static AssetStore store;
    return store;
}

LoadContext OutsideData(const std::string& what) {
    LoadContext ctx(nullptr, NoAssets(), what);
    ctx.ignoreUnknownFields = true;
    return ctx;
}

}  // namespace

bool ReadRecordInto(const nlohmann::json& v, void* object, const TypeDesc& desc, const std::string& what,
                    std::string* error) {
    LoadContext ctx = OutsideData(what);
    try {
        ReadRecordFields(v, object, desc, ctx);
        if (desc.check)
            if (std::string why = desc.check(object); !why.empty()) ctx.Fail(why);
        ctx.RunFixups();
        return true;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
}

bool ReadRecordTextInto(std::string_view text, void* object, const TypeDesc& desc, const std::string& what,
                        std::string* error) {
    // A text that does not parse gets the parser's own reason, as every reader of outside text logs it.
    auto json = JsonText::Parse(text, error);
    if (!json) return false;
    return ReadRecordInto(*json, object, desc, what, error);
}

bool ForEachField(const nlohmann::json& v, const TypeDesc& desc,
                  const std::function<void(const FieldDesc& field, const nlohmann::json& value)>& each) {
    if (!v.is_object()) return false;
    for (const FieldDesc& f : desc.fields)
        if (auto it = v.find(f.name); it != v.end()) each(f, *it);
    return true;
}

std::string ReadOneField(const FieldDesc& field, const nlohmann::json& value, void* object,
                         const std::string& what) {
    LoadContext ctx = OutsideData(what);
    ctx.fieldName = field.name;
    try {
        field.read(object, value, ctx);
        ctx.RunFixups();
        return "";
    } catch (const std::exception& e) {
        return e.what();
    }
}

}  // namespace engine
