#include "sdk/remoteconfig/ParameterTemplate.h"

#include <nlohmann/json.hpp>

namespace sdk::remoteconfig {

namespace {

// False when the parameter has the wrong shape; `has` says whether it carries a value.
bool ReadParameter(const nlohmann::json& p, std::string& value, bool& has) {
    has = false;
    if (!p.is_object()) return false;
    auto dv = p.find("defaultValue");
    if (dv == p.end()) return true;  // only conditional values: nothing for us
    if (!dv->is_object()) return false;
    if (dv->value("useInAppDefault", false)) return true;
    auto v = dv->find("value");
    if (v == dv->end()) return false;
    if (v->is_string())
        value = v->get<std::string>();
    else if (v->is_number() || v->is_boolean())
        value = v->dump();  // hand-written templates sometimes drop the quotes
    else
        return false;
    has = true;
    return true;
}

bool ReadParameters(const nlohmann::json& params, const std::string& where, ParameterTemplate::Values& out,
                    std::vector<std::string>* skipped) {
    if (!params.is_object()) return false;
    for (auto& [key, p] : params.items()) {
        std::string value;
        bool has = false;
        if (!ReadParameter(p, value, has)) {
            if (skipped) skipped->push_back(where + key);
            continue;
        }
        if (has) out[key] = value;
    }
    return true;
}

}  // namespace

std::optional<ParameterTemplate::Values> ParameterTemplate::Parse(const std::string& text, std::string* error,
                                                                  std::vector<std::string>* skipped) {
    auto fail = [&](const std::string& why) -> std::optional<Values> {
        if (error) *error = why;
        return std::nullopt;
    };
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) return fail("not JSON");
    if (!j.is_object()) return fail("not a JSON object");
    Values values;
    auto params = j.find("parameters");
    auto groups = j.find("parameterGroups");
    if (params == j.end() && groups == j.end()) return fail("no \"parameters\" object");
    if (params != j.end() && !ReadParameters(*params, "", values, skipped))
        return fail("\"parameters\" is not an object");
    if (groups != j.end()) {
        if (!groups->is_object()) return fail("\"parameterGroups\" is not an object");
        for (auto& [name, g] : groups->items()) {
            if (!g.is_object() || !g.contains("parameters") ||
                !ReadParameters(g["parameters"], name + "/", values, skipped)) {
                if (skipped) skipped->push_back(name + "/");
            }
        }
    }
    return values;
}

}  // namespace sdk::remoteconfig
