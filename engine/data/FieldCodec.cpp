/*
 * Turns parsed JSON into plain values, records, event listeners and templates, and reports data
 * that does not fit through the LoadContext, whose Fail does not return. Record reading looks up
 * each key in a type description and lets that field's reader write into the object. References to
 * scene objects are checked for form at once but looked up in deferred steps, so the JSON parts
 * they need are copied while the context and the receiving event must stay in place. Record assets
 * run their deferred steps before their final check, and templates load the templates they name
 * before they count as loaded.
 */
#include "engine/data/FieldCodec.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/data/JsonText.h"
#include "engine/data/LoadProblems.h"
#include "engine/data/Prefab.h"
#include "engine/data/SceneLoader.h"
#include "engine/data/TypeRegistry.h"

namespace engine {

std::string TypeNameOf(const nlohmann::json& v) {
    return std::string(v.type_name()) + " " + JsonText::Excerpt(v);
}

// Looks the object up immediately, so the object must already exist. DeferObjectRef and ReadEvent
// therefore call it from deferred steps.
GameObject* ReadObjectRef(const nlohmann::json& v, LoadContext& ctx) {
    if (!v.is_string()) ctx.Fail("expected a reference \"ref:/Path\", got " + TypeNameOf(v));
    return ctx.ResolveObject(v.get<std::string>());
}

bool ReadBool(const nlohmann::json& v, LoadContext& ctx) {
    if (!v.is_boolean()) ctx.Fail("expected true or false, got " + TypeNameOf(v));
    return v.get<bool>();
}

namespace {

[[noreturn]] void FailWholeNumber(const nlohmann::json& v, const std::string& range, LoadContext& ctx) {
    // A number of the wrong size says what fits; anything else only what is wanted.
    const bool whole =
        v.is_number_integer() || (v.is_number_float() && std::trunc(v.get<double>()) == v.get<double>());
    // With a range of 0 to 255, the value 300 is told "from 0 to 255", while 1.5 or a text is told
    // only that a whole number is expected.
    ctx.Fail(std::string("expected a whole number") + (whole ? " from " + range : "") + ", got " +
             TypeNameOf(v));
}

}  // namespace

long long ReadSignedNumber(const nlohmann::json& v, long long lo, long long hi, LoadContext& ctx) {
    // The JSON library also counts unsigned values as integers, so this case has to come first. It
    // compares with hi alone and relies on lo being at most zero and hi not being negative.
    if (v.is_number_unsigned()) {
        if (v.get<unsigned long long>() <= static_cast<unsigned long long>(hi)) return v.get<long long>();
    } else if (v.is_number_integer()) {
        if (v.get<long long>() >= lo && v.get<long long>() <= hi) return v.get<long long>();
    } else if (v.is_number_float()) {
        // Below hi + 1: a 64-bit hi is not exact as a real, hi + 1 rounds right.
        const double d = v.get<double>();
        // Reals without a fraction are accepted: with hi 127, 127.0 passes and becomes 127, while
        // 126.5 and 128.0 fail. NaN fails too, as it is not equal to itself.
        if (std::trunc(d) == d && d >= static_cast<double>(lo) && d < static_cast<double>(hi) + 1.0)
            return static_cast<long long>(d);
    }
    FailWholeNumber(v, std::to_string(lo) + " to " + std::to_string(hi), ctx);
}

unsigned long long ReadUnsignedNumber(const nlohmann::json& v, unsigned long long hi, LoadContext& ctx) {
    if (v.is_number_unsigned()) {
        if (v.get<unsigned long long>() <= hi) return v.get<unsigned long long>();
    } else if (v.is_number_integer()) {
        // The sign is tested before the cast, because -1 would turn into a huge unsigned value.
        if (v.get<long long>() >= 0 && static_cast<unsigned long long>(v.get<long long>()) <= hi)
            return static_cast<unsigned long long>(v.get<long long>());
    } else if (v.is_number_float()) {
        const double d = v.get<double>();
        // For the largest 64-bit hi the conversion rounds up to 2^64 and adding 1 changes nothing,
        // so the test is d < 2^64 and the cast stays in range.
        if (std::trunc(d) == d && d >= 0 && d < static_cast<double>(hi) + 1.0)
            return static_cast<unsigned long long>(d);
    }
    FailWholeNumber(v, "0 to " + std::to_string(hi), ctx);
}

// Accepts whole numbers as well as reals. The type is checked before the write, so a mistyped
// value leaves out as it was.
void ReadReal(const nlohmann::json& v, float& out, LoadContext& ctx) {
    if (!v.is_number()) ctx.Fail("expected a number, got " + TypeNameOf(v));
    out = v.get<float>();
}

void ReadReal(const nlohmann::json& v, double& out, LoadContext& ctx) {
    if (!v.is_number()) ctx.Fail("expected a number, got " + TypeNameOf(v));
    out = v.get<double>();
}

void ReadText(const nlohmann::json& v, std::string& out, LoadContext& ctx) {
    if (!v.is_string()) ctx.Fail("expected text, got " + TypeNameOf(v));
    out = v.get<std::string>();
}

// A whole number is passed through without being compared with the members; text must match a
// member's name exactly, case included. Without a member table, text ends in the general failure
// at the bottom.
long long ReadEnumValue(const nlohmann::json& v, const EnumMembers* members, LoadContext& ctx) {
    if (v.is_number_integer()) return v.get<long long>();
    if (members && v.is_string()) {
        for (const auto& [n, val] : *members)
            if (n == v.get<std::string>()) return val;
        ctx.Fail("unknown member '" + v.get<std::string>() + "'");
    }
    ctx.Fail("expected an enumeration member, got " + TypeNameOf(v));
}

size_t ReadListSize(const nlohmann::json& v, LoadContext& ctx) {
    if (!v.is_array()) ctx.Fail("expected a list, got " + TypeNameOf(v));
    return v.size();
}

// Does no range check of its own: i must be below the size that ReadListSize returned.
const nlohmann::json& ListItem(const nlohmann::json& v, size_t i) {
    return v[i];
}

bool IsNull(const nlohmann::json& v) {
    return v.is_null();
}

// Null never reaches resolve, so the field keeps the value it had. Bad form fails here, while the
// field is being read, and only the lookup waits. The JSON value is copied into the deferred step,
// but ctx is held by reference and must live until that step has run.
void DeferObjectRef(const nlohmann::json& v, LoadContext& ctx,
                    std::function<void(GameObject* obj, const std::string& ref)> resolve) {
    if (v.is_null()) return;
    if (!v.is_string() || v.get<std::string>().rfind("ref:", 0) != 0)
        ctx.Fail("expected a reference \"ref:/Path\", got " + TypeNameOf(v));
    ctx.Defer(
        [v, &ctx, resolve = std::move(resolve)] { resolve(ReadObjectRef(v, ctx), v.get<std::string>()); });
}

Component* FindComponentByType(GameObject* obj, const std::type_info& type) {
    for (auto& c : obj->components()) {
        if (c->IsDestroyed()) continue;
        const Component& component = *c;
        // Through a reference to the component, typeid gives the type of the actual object. An
        // exact match needs no registry entry; a derived type matches only if `type` is registered
        // with an instance test. The first fitting component in the object's order is returned,
        // even if a later one is an exact match.
        if (typeid(component) == type) return c.get();
        // Derived types: ask the registry whether it is an instance of `type`.
        if (const TypeDesc* d = TypeRegistry::Global().Find(std::type_index(type)))
            if (d->isInstance && d->isInstance(*c)) return c.get();
    }
    return nullptr;
}

Component* FindComponent(GameObject* obj, bool (*matches)(Component*)) {
    for (auto& c : obj->components())
        if (!c->IsDestroyed() && matches(c.get())) return c.get();
    return nullptr;
}

namespace {

// The call would otherwise quietly get false, 0 or "" in place of a mistyped value.
void CheckListenerArg(OpDesc::Arg kind, const nlohmann::json& arg, const std::string& call,
                      LoadContext& ctx) {
    const char* expected = nullptr;
    switch (kind) {
        case OpDesc::Arg::None:
            return;
        case OpDesc::Arg::Bool:
            if (!arg.is_boolean()) expected = "true or false";
            break;
        case OpDesc::Arg::Int:
            // Stricter than ReadSignedNumber: 3.0 is refused here, while a Float operation takes
            // both 3 and 3.0.
            if (!arg.is_number_integer()) expected = "a whole number";
            break;
        case OpDesc::Arg::Float:
            if (!arg.is_number()) expected = "a number";
            break;
        case OpDesc::Arg::String:
            if (!arg.is_string()) expected = "text";
            break;
    }
    if (expected)
        ctx.Fail("listener operation '" + call + "' expected " + expected + " as \"arg\", got " +
                 TypeNameOf(arg));
}

// Uses the registry's instance test, so a component derived from the named type also fits. A
// description without such a test matches nothing.
Component* FindComponentByName(GameObject* obj, const TypeDesc& desc) {
    for (auto& c : obj->components())
        if (!c->IsDestroyed() && desc.isInstance && desc.isInstance(*c)) return c.get();
    return nullptr;
}

}  // namespace

// Works in two stages: names, operation and argument are checked while reading, then a deferred
// step finds the target and adds the listener. Null adds nothing and leaves the event's listeners
// alone.
void ReadEvent(const nlohmann::json& v, Event& e, LoadContext& ctx) {
    if (v.is_null()) return;
    if (!v.is_array()) ctx.Fail("expected a list of listeners, got " + TypeNameOf(v));
    for (size_t i = 0; i < v.size(); ++i) {
        const nlohmann::json& l = v[i];
        if (!l.is_object() || !l.contains("target") || !l.contains("call") || !l["call"].is_string())
            ctx.Fail("listener " + std::to_string(i) + " needs \"target\" and \"call\"");
        std::string call = l["call"].get<std::string>();
        // Splits at the first dot: "Door.Open" gives type "Door" and operation "Open".
        size_t dot = call.find('.');
        if (dot == std::string::npos) ctx.Fail("listener call '" + call + "' must be Type.Operation");
        std::string typeName = call.substr(0, dot), opName = call.substr(dot + 1);
        nlohmann::json arg = l.contains("arg") ? l["arg"] : nlohmann::json();
        // Stays null for the built-in GameObject operation, and the deferred step tells the two
        // cases apart by that. Otherwise the pointer is kept for every later call of the listener,
        // so the description it comes from must outlive the listener.
        const OpDesc* op = nullptr;
        if (typeName != "GameObject") {
            const TypeDesc* desc = TypeRegistry::Global().Find(typeName);
            if (!desc) ctx.Fail("listener names unknown type '" + typeName + "'");
            op = desc->FindOp(opName);
            if (!op) ctx.Fail("listener names unknown operation '" + call + "'");
            if (op->arg != OpDesc::Arg::None && arg.is_null())
                ctx.Fail("listener operation '" + call + "' needs an \"arg\"");
            CheckListenerArg(op->arg, arg, call, ctx);
        } else if (opName != "SetActive") {
            ctx.Fail("listener names unknown operation '" + call + "'");
        } else if (!arg.is_null()) {
            CheckListenerArg(OpDesc::Arg::Bool, arg, call, ctx);
        }
        const nlohmann::json& target = l["target"];
        // The deferred step writes through this address, so the event must not move or be
        // destroyed before the fixups run.
        Event* ev = &e;
        ctx.Defer([ev, target, typeName, opName, call, op, arg, &ctx] {
            GameObject* obj = ReadObjectRef(target, ctx);
            std::string label = call + " on " + obj->Path();
            if (!op) {
                // SetActive without an argument means true.
                bool value = arg.is_boolean() ? arg.get<bool>() : true;
                ev->AddPersistentListener(
                    obj, [value](Object& o) { static_cast<GameObject&>(o).SetActive(value); }, label);
                return;
            }
            // The type was found under this name during reading, so the result is used without
            // another null test.
            Component* c = FindComponentByName(obj, *TypeRegistry::Global().Find(typeName));
            if (!c) ctx.Fail("listener target " + target.get<std::string>() + " has no " + typeName);
            ev->AddPersistentListener(
                c,
                [op, arg](Object& o) {
                    // The argument lives in the listener's own copy, so the pointer is good for
                    // the length of the call. An absent argument arrives as a null pointer.
                    op->call(static_cast<Component&>(o), arg.is_null() ? nullptr : &arg);
                },
                label);
        });
    }
}

// The object is untyped here and the field readers write straight into it, so it must be of the
// type that desc describes. Fields are read in the order the JSON object yields them, and those
// not mentioned keep their values.
void ReadRecordFields(const nlohmann::json& v, void* object, const TypeDesc& desc, LoadContext& ctx) {
    if (!v.is_object()) ctx.Fail("expected an object of fields, got " + TypeNameOf(v));
    // Names build up through nested records: reading "size" inside "door" reports problems as
    // "door.size".
    std::string outer = ctx.fieldName;
    for (auto it = v.begin(); it != v.end(); ++it) {
        // Named here, not bound: clang 14 cannot capture a structured binding.
        const std::string& key = it.key();
        const nlohmann::json& value = it.value();
        // A content check goes on with the next field.
        LoadProblems::Guard([&] {
            const FieldDesc* f = desc.FindField(key);
            std::string name = outer.empty() ? key : std::string(outer).append(".").append(key);
            if (!f && ctx.ignoreUnknownFields) return;
            if (!f) {
                // The message already carries the full name, so the context points at the
                // enclosing record and not at a field read earlier.
                ctx.fieldName = outer;
                ctx.Fail("unknown field '" + name + "'");
            }
            // Set before the read, because a nested record takes this name as the start of its own
            // field names.
            ctx.fieldName = name;
            try {
                f->read(object, value, ctx);
            } catch (const LoadError&) {
                throw;
            } catch (const std::exception& e) {
                // An asset loader or a module's codec failing its own way: still bad data here.
                ctx.Fail(e.what());
            }
        });
    }
    // Gives the caller its own field name back, so its later messages do not point at the last
    // field read here.
    ctx.fieldName = outer;
}

// minCount applies to the list form: with 2, [1, 2] is accepted and z keeps its default, while
// with 3 it fails. The object form may leave out any component, which then keeps its default, and
// other keys are ignored.
Vec3 ReadVec(const nlohmann::json& v, int minCount, LoadContext& ctx) {
    Vec3 out;
    if (v.is_array()) {
        if (static_cast<int>(v.size()) < minCount || v.size() > 3) ctx.Fail("expected [x, y] or [x, y, z]");
        float* dst[3] = {&out.x, &out.y, &out.z};
        for (size_t i = 0; i < v.size() && i < 3; ++i) {
            if (!v[i].is_number()) ctx.Fail("vector components must be numbers");
            *dst[i] = v[i].get<float>();
        }
        return out;
    }
    if (v.is_object()) {
        float* dst[3] = {&out.x, &out.y, &out.z};
        const char* keys[3] = {"x", "y", "z"};
        for (int i = 0; i < 3; ++i) {
            auto it = v.find(keys[i]);
            if (it == v.end()) continue;
            if (!it->is_number()) ctx.Fail("vector components must be numbers");
            *dst[i] = it->get<float>();
        }
        return out;
    }
    ctx.Fail("expected a vector, got " + TypeNameOf(v));
}

// List components are taken as they are, with no scaling or limits, and a list of three keeps the
// default alpha. Text gives bytes that are divided by 255: "#ff8000" becomes 1, about 0.502 and 0,
// with alpha 1 from the preset 255.
Color ReadColor(const nlohmann::json& v, LoadContext& ctx) {
    Color c;
    if (v.is_array()) {
        if (v.size() < 3 || v.size() > 4) ctx.Fail("expected [r, g, b] or [r, g, b, a]");
        float* dst[4] = {&c.r, &c.g, &c.b, &c.a};
        for (size_t i = 0; i < v.size(); ++i) {
            if (!v[i].is_number()) ctx.Fail("colour components must be numbers");
            *dst[i] = v[i].get<float>();
        }
        return c;
    }
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        unsigned r = 0, g = 0, b = 0, a = 255;
        // Both the length and the number of parsed parts must fit, so a shortened text or one that
        // stops being hexadecimal halfway is refused.
        const bool rgb =
            s.size() == 7 && s[0] == '#' && std::sscanf(s.c_str() + 1, "%2x%2x%2x", &r, &g, &b) == 3;
        const bool rgba = !rgb && s.size() == 9 && s[0] == '#' &&
                          std::sscanf(s.c_str() + 1, "%2x%2x%2x%2x", &r, &g, &b, &a) == 4;
        if (!rgb && !rgba) ctx.Fail("colour text must be #rrggbb or #rrggbbaa, got \"" + s + "\"");
        return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
                static_cast<float>(b) / 255.0f, static_cast<float>(a) / 255.0f};
    }
    ctx.Fail("expected a colour, got " + TypeNameOf(v));
}

std::string AssetPath(const nlohmann::json& v, LoadContext& ctx) {
    if (!v.is_string() || v.get<std::string>().rfind("asset:", 0) != 0)
        ctx.Fail("expected an asset \"asset:path\", got " + TypeNameOf(v));
    // Drops the six characters of "asset:", so "asset:pictures/window.png" gives
    // "pictures/window.png". Whether the path is acceptable is decided later, when the store
    // resolves it.
    return v.get<std::string>().substr(6);
}

std::shared_ptr<void> LoadRecordAsset(const std::string& path, AssetStore& store, const TypeDesc& desc,
                                      const std::string& expectedType, std::shared_ptr<void> object) {
    return ParseRecordAsset(path, store.ReadText(path), store, desc, expectedType, std::move(object));
}

// Fills the object the caller made and returns that same object. A throw can leave it partly
// filled, so the caller should not use it after a failure.
std::shared_ptr<void> ParseRecordAsset(const std::string& path, const std::string& text, AssetStore& store,
                                       const TypeDesc& desc, const std::string& expectedType,
                                       std::shared_ptr<void> object) {
    LoadContext ctx(nullptr, store, path);
    std::string error;
    std::optional<nlohmann::json> parsed = JsonText::Parse(text, &error);
    if (!parsed) ctx.Fail("not valid JSON: " + error);
    nlohmann::json& j = *parsed;
    if (!j.is_object()) ctx.Fail("a data asset must be a JSON object");
    // A file without "type" is accepted; one that has it must match exactly.
    if (j.contains("type") && j["type"] != expectedType)
        ctx.Fail("asset type is " + JsonText::Excerpt(j["type"]) + ", expected \"" + expectedType + "\"");
    // Only LoadError leaves a load: whatever else a field throws is bad data in this file.
    try {
        if (j.contains("fields")) ReadRecordFields(j["fields"], object.get(), desc, ctx);
        // Deferred steps come after all fields and before the check, so the check sees the
        // finished object.
        ctx.RunFixups();
        // The check returns the reason as text, and an empty text means that it found nothing to
        // report.
        if (desc.check)
            if (std::string why = desc.check(object.get()); !why.empty()) ctx.Problem(why);
    } catch (const LoadError&) {
        throw;
    } catch (const std::exception& e) {
        ctx.Fail(e.what());
    }
    return object;
}

namespace {

// Templates whose loads are under way on this thread, outermost first.
thread_local std::vector<std::string> t_templatesLoading;

// The template files that instances inside `node` name, in file order.
void TemplatesUsed(const nlohmann::json& node, std::vector<std::string>& out) {
    // Follows only "children", so a "prefab" key elsewhere, such as inside a field's value, is not
    // taken for an instance. A file named twice is listed twice.
    if (!node.is_object()) return;
    if (auto it = node.find("prefab"); it != node.end() && it->is_string())
        out.push_back(it->get<std::string>());
    if (auto it = node.find("children"); it != node.end() && it->is_array())
        for (const auto& child : *it) TemplatesUsed(child, out);
}

}  // namespace

std::shared_ptr<Prefab> AssetLoader<Prefab>::Load(const std::string& path, AssetStore& store) {
    // A template that includes itself, directly or through others, fails
    // here, when the content that names it loads, not when a copy is made.
    const std::string normal = std::filesystem::path(path).lexically_normal().string();
    auto& loading = t_templatesLoading;
    // The store keeps an asset only after its loader returns, so a template in a circle is not
    // held yet and its second load arrives here again.
    if (std::find(loading.begin(), loading.end(), normal) != loading.end()) {
        // If a is loading b, b is loading c, and c names b, the list is a, b, c and the message
        // shows "b > c > b"; a is outside the circle and is left out.
        std::string chain;
        for (auto it = std::find(loading.begin(), loading.end(), normal); it != loading.end(); ++it)
            chain += *it + " > ";
        throw LoadError("template '" + normal + "' includes itself (" + chain + normal + ")");
    }
    // Parsed before the name is pushed, so a failure here leaves nothing to take off the list.
    auto prefab = std::make_shared<Prefab>(SceneLoader::ParsePrefab(path, store.ReadText(path)));
    loading.push_back(normal);
    // Takes the name off on every way out, exceptions included. A leftover name would make the
    // next load of this template on the thread look like a circle. Nested loads remove their own
    // names first, so the last entry is this one.
    struct Leave {
        std::vector<std::string>& loading;
        ~Leave() { loading.pop_back(); }
    } leave{loading};
    std::vector<std::string> used;
    TemplatesUsed(prefab->object, used);
    for (const std::string& file : used) {
        // Guarded one at a time, so that a content check can report this template and go on to the
        // next.
        LoadProblems::Guard([&] {
            try {
                // The returned template is not needed here; the load is made so that its errors
                // and circles come up now.
                store.Load<Prefab>(file);
            } catch (const LoadError& e) {
                // Each level adds its own path in front: if a names b and b names a broken c, the
                // message leads from a through b to the error in c.
                throw LoadError(std::string(path)
                                    .append(": template '")
                                    .append(file)
                                    .append("' did not load: ")
                                    .append(e.what()));
            }
        });
    }
    return prefab;
}

}  // namespace engine
