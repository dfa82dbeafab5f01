/*
 * Answers lookups by name or C++ type in the tables that the header's templates fill, and converts
 * authored operation arguments to C++ values. An unknown name gives null, and reporting it is left
 * to the caller, as SceneLoader does with the object's path.
 */
#include "engine/data/TypeRegistry.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"

namespace engine {

bool OpArgBool(const nlohmann::json* a) {
    return a && a->is_boolean() ? a->get<bool>() : false;
}

int OpArgInt(const nlohmann::json* a) {
    // Accepts any JSON number and drops the fraction, so 2.7 gives 2.
    return a && a->is_number() ? a->get<int>() : 0;
}

float OpArgFloat(const nlohmann::json* a) {
    return a && a->is_number() ? a->get<float>() : 0.0f;
}

std::string OpArgText(const nlohmann::json* a) {
    return a && a->is_string() ? a->get<std::string>() : std::string();
}

const FieldDesc* TypeDesc::FindField(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const OpDesc* TypeDesc::FindOp(std::string_view n) const {
    auto it = ops.find(std::string(n));
    return it == ops.end() ? nullptr : &it->second;
}

TypeRegistry& TypeRegistry::Global() {
    static TypeRegistry registry;
    return registry;
}

const TypeDesc* TypeRegistry::Find(std::string_view name) const {
    auto it = _byName.find(std::string(name));
    return it == _byName.end() ? nullptr : it->second;
}

const TypeDesc* TypeRegistry::Find(std::type_index type) const {
    auto it = _byType.find(type);
    return it == _byType.end() ? nullptr : it->second;
}

const TypeDesc* TypeRegistry::Of(const Component& c) const {
    // typeid sees the object's dynamic type, and the match is exact.
    return Find(std::type_index(typeid(c)));
}

std::vector<std::string> TypeRegistry::Names() const {
    std::vector<std::string> names;
    for (auto& [n, d] : _byName) names.push_back(n);
    // The map has no fixed order; sorting keeps the list stable.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace engine
