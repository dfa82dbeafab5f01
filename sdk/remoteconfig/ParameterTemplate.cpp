/*
 * Turns template JSON into a flat map of key to text. Parse checks that the text is a JSON object,
 * ReadTemplate walks the top-level parameters and then the groups, and ReadParameter extracts one
 * default value. Errors have two levels: a false return skips one parameter or group and records
 * its name, while a TemplateError refuses the whole template and is turned into the error text in
 * Parse.
 */
#include "sdk/remoteconfig/ParameterTemplate.h"

#include <nlohmann/json.hpp>

#include "engine/data/JsonText.h"

namespace sdk::remoteconfig {

namespace {

// A value of a type the format does not allow anywhere: the template is refused.
struct TemplateError {
    std::string why;
};

// False when the parameter has the wrong shape; `has` says whether it carries a value.
bool ReadParameter(const nlohmann::json& p, const std::string& name, std::string& value, bool& has) {
    // A true result with has left false means a well-formed parameter without a remote value: it
    // is neither stored nor reported as skipped.
    has = false;
    if (!p.is_object()) return false;
    auto dv = p.find("defaultValue");
    if (dv == p.end()) return true;  // only conditional values: nothing for us
    if (!dv->is_object()) return false;
    // A non-boolean flag refuses the template instead of skipping the parameter. When the flag is
    // true, a "value" beside it is ignored.
    if (auto use = dv->find("useInAppDefault"); use != dv->end()) {
        if (!use->is_boolean())
            throw TemplateError{"parameter '" + name + "': \"useInAppDefault\" must be true or false, got " +
                                engine::JsonText::Excerpt(*use)};
        if (use->get<bool>()) return true;
    }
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
    // The caller decides how serious this is: fatal for the top-level object, a skip for a group.
    if (!params.is_object()) return false;
    for (auto& [key, p] : params.items()) {
        std::string value;
        bool has = false;
        if (!ReadParameter(p, where + key, value, has)) {
            if (skipped) skipped->push_back(where + key);
            continue;
        }
        // Stored under the bare key, while skipped names carry the group, such as "shop/price". If
        // a key occurs more than once, the one read last wins, so a group's value replaces a
        // top-level one.
        if (has) out[key] = value;
    }
    return true;
}

std::optional<ParameterTemplate::Values> ReadTemplate(const nlohmann::json& j,
                                                      std::vector<std::string>* skipped) {
    ParameterTemplate::Values values;
    auto params = j.find("parameters");
    auto groups = j.find("parameterGroups");
    // Either section is enough, so a template whose parameters are all in groups is accepted. An
    // empty "parameters" object is valid too and gives an empty map.
    if (params == j.end() && groups == j.end()) throw TemplateError{"no \"parameters\" object"};
    if (params != j.end() && !ReadParameters(*params, "", values, skipped))
        throw TemplateError{"\"parameters\" is not an object"};
    if (groups != j.end()) {
        if (!groups->is_object()) throw TemplateError{"\"parameterGroups\" is not an object"};
        for (auto& [name, g] : groups->items()) {
            // A malformed group is reported with a trailing slash, which tells it from a
            // parameter.
            if (!g.is_object() || !g.contains("parameters") ||
                !ReadParameters(g["parameters"], name + "/", values, skipped)) {
                if (skipped) skipped->push_back(name + "/");
            }
        }
    }
    return values;
}

}  // namespace

std::optional<ParameterTemplate::Values> ParameterTemplate::Parse(const std::string& text, std::string* error,
                                                                  std::vector<std::string>* skipped) {
    auto fail = [&](const std::string& why) -> std::optional<Values> {
        if (error) *error = why;
        return std::nullopt;
    };
    std::string parseError;
    std::optional<nlohmann::json> parsed = engine::JsonText::Parse(text, &parseError);
    if (!parsed) return fail("not JSON: " + parseError);
    const nlohmann::json& j = *parsed;
    if (!j.is_object()) return fail("not a JSON object");
    // Neither kind of exception leaves Parse; callers see just the empty result and the error
    // text.
    try {
        return ReadTemplate(j, skipped);
    } catch (const TemplateError& e) {
        return fail(e.why);
    } catch (const nlohmann::json::exception& e) {
        return fail(e.what());
    }
}

}  // namespace sdk::remoteconfig
