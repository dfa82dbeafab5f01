// How authored JSON values become field values.
//
//   numbers, bool, text       plain JSON values
//   enums                     a member name (ENGINE_ENUM_NAMES) or its number
//   Vec2, Vec3, Color         [x, y(, z)] / [r, g, b(, a)] or "#rrggbb(aa)"
//   std::vector<F>            a JSON array of F
//   Ref<GameObject>, Ref<C>   "ref:/Root/Child" (C: that object's component), or null
//   Event                     [{"target": "ref:/X", "call": "Type.Op", "arg": v}, ...]
//   std::shared_ptr<A>        "asset:path" through AssetStore (templates, data
//                             records, pictures, sounds, ...)
//   records                   a JSON object of the record's described fields
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/data/AssetStore.h"
#include "engine/data/Event.h"
#include "engine/data/FieldCodecFwd.h"
#include "engine/data/LoadContext.h"

namespace engine {

class GameObject;
class Component;
struct TypeDesc;
struct Prefab;

// Member names of an enumeration, for data files and log lines.
template <class E>
struct EnumNames {
    static constexpr bool known = false;
};

#define ENGINE_ENUM_NAMES(Enum, ...)                                                       \
    template <>                                                                            \
    struct engine::EnumNames<Enum> {                                                       \
        static constexpr bool known = true;                                                \
        static const std::vector<std::pair<std::string, long long>>& Members() {           \
            static const std::vector<std::pair<std::string, long long>> m = {__VA_ARGS__}; \
            return m;                                                                      \
        }                                                                                  \
    };

// The member's name, or its number when it has none.
template <class E>
std::string EnumToString(E value) {
    if constexpr (EnumNames<E>::known) {
        for (auto& [n, v] : EnumNames<E>::Members())
            if (v == static_cast<long long>(value)) return n;
    }
    return std::to_string(static_cast<long long>(value));
}

// Shared helpers (FieldCodec.cpp).
GameObject* ReadObjectRef(const nlohmann::json& v, LoadContext& ctx);
Component* FindComponentByType(GameObject* obj, const std::type_info& type);
// The first live component of the object that `matches`.
Component* FindComponent(GameObject* obj, bool (*matches)(Component*));
void ReadEvent(const nlohmann::json& v, Event& e, LoadContext& ctx);
void ReadRecordFields(const nlohmann::json& v, void* object, const TypeDesc& desc, LoadContext& ctx);
Vec3 ReadVec(const nlohmann::json& v, int minCount, LoadContext& ctx);
Color ReadColor(const nlohmann::json& v, LoadContext& ctx);
std::string AssetPath(const nlohmann::json& v, LoadContext& ctx);
std::string TypeNameOf(const nlohmann::json& v);

// The leaf readers, out of line so that the templates below only pass JSON
// values along and a component's sources need not compile the JSON library.
bool ReadBool(const nlohmann::json& v, LoadContext& ctx);
// A whole number (10 or 10.0) from `lo` to `hi`.
long long ReadSignedNumber(const nlohmann::json& v, long long lo, long long hi, LoadContext& ctx);
unsigned long long ReadUnsignedNumber(const nlohmann::json& v, unsigned long long hi, LoadContext& ctx);
void ReadReal(const nlohmann::json& v, float& out, LoadContext& ctx);
void ReadReal(const nlohmann::json& v, double& out, LoadContext& ctx);
void ReadText(const nlohmann::json& v, std::string& out, LoadContext& ctx);
using EnumMembers = std::vector<std::pair<std::string, long long>>;
// `members` is null for an enumeration without names (numbers only).
long long ReadEnumValue(const nlohmann::json& v, const EnumMembers* members, LoadContext& ctx);
// The length of a JSON list (fails on anything else), and its items.
size_t ReadListSize(const nlohmann::json& v, LoadContext& ctx);
const nlohmann::json& ListItem(const nlohmann::json& v, size_t i);
bool IsNull(const nlohmann::json& v);
// Checks a "ref:/Path" value now and resolves it once every object of the
// load exists; null leaves the field empty and calls nothing.
void DeferObjectRef(const nlohmann::json& v, LoadContext& ctx,
                    std::function<void(GameObject* obj, const std::string& ref)> resolve);

template <class F>
struct FieldCodec<F, std::enable_if_t<std::is_same_v<F, bool>>> {
    static void Read(const nlohmann::json& v, F& out, LoadContext& ctx) { out = ReadBool(v, ctx); }
};

template <class F>
struct FieldCodec<F, std::enable_if_t<std::is_integral_v<F> && !std::is_same_v<F, bool>>> {
    static void Read(const nlohmann::json& v, F& out, LoadContext& ctx) {
        if constexpr (std::is_signed_v<F>)
            out = static_cast<F>(
                ReadSignedNumber(v, std::numeric_limits<F>::min(), std::numeric_limits<F>::max(), ctx));
        else
            out = static_cast<F>(ReadUnsignedNumber(v, std::numeric_limits<F>::max(), ctx));
    }
};

template <class F>
struct FieldCodec<F, std::enable_if_t<std::is_floating_point_v<F>>> {
    static void Read(const nlohmann::json& v, F& out, LoadContext& ctx) { ReadReal(v, out, ctx); }
};

template <>
struct FieldCodec<std::string> {
    static void Read(const nlohmann::json& v, std::string& out, LoadContext& ctx) { ReadText(v, out, ctx); }
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static void Read(const nlohmann::json& v, E& out, LoadContext& ctx) {
        const EnumMembers* members = nullptr;
        if constexpr (EnumNames<E>::known) members = &EnumNames<E>::Members();
        out = static_cast<E>(ReadEnumValue(v, members, ctx));
    }
};

template <>
struct FieldCodec<Vec2> {
    static void Read(const nlohmann::json& v, Vec2& out, LoadContext& ctx) { out = ReadVec(v, 2, ctx).xy(); }
};
template <>
struct FieldCodec<Vec3> {
    static void Read(const nlohmann::json& v, Vec3& out, LoadContext& ctx) { out = ReadVec(v, 2, ctx); }
};
template <>
struct FieldCodec<Color> {
    static void Read(const nlohmann::json& v, Color& out, LoadContext& ctx) { out = ReadColor(v, ctx); }
};

template <class F>
struct FieldCodec<std::vector<F>> {
    static void Read(const nlohmann::json& v, std::vector<F>& out, LoadContext& ctx) {
        const size_t n = ReadListSize(v, ctx);
        // Elements are written in place; references fix themselves up later,
        // so the vector must not move after this.
        out.clear();
        out.resize(n);
        std::string field = ctx.fieldName;
        for (size_t i = 0; i < n; ++i) {
            ctx.fieldName = field + "[" + std::to_string(i) + "]";
            FieldCodec<F>::Read(ListItem(v, i), out[i], ctx);
        }
        ctx.fieldName = field;
    }
};

template <class F>
struct FieldCodec<std::set<F>> {
    static void Read(const nlohmann::json& v, std::set<F>& out, LoadContext& ctx) {
        std::vector<F> items;
        FieldCodec<std::vector<F>>::Read(v, items, ctx);
        out = std::set<F>(std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
    }
};

template <class T>
struct FieldCodec<Ref<T>> {
    static void Read(const nlohmann::json& v, Ref<T>& out, LoadContext& ctx) {
        out = nullptr;
        Ref<T>* field = &out;
        if constexpr (std::is_same_v<T, GameObject>) {
            DeferObjectRef(v, ctx, [field](GameObject* obj, const std::string&) { *field = obj; });
        } else {
            DeferObjectRef(v, ctx, [field, &ctx](GameObject* obj, const std::string& ref) {
                // Any component that is a T, registered type or not (a base such as Graphic).
                auto* c = dynamic_cast<T*>(
                    FindComponent(obj, [](Component* x) { return dynamic_cast<T*>(x) != nullptr; }));
                if (!c) ctx.Fail("object " + ref + " has no component of the field's type");
                *field = c;
            });
        }
    }
};

template <>
struct FieldCodec<Event> {
    static void Read(const nlohmann::json& v, Event& out, LoadContext& ctx) { ReadEvent(v, out, ctx); }
};

// Data records: plain structs with a static Describe(TypeInfo<T>&), read from a JSON object.
template <class T>
concept DescribedRecord = !std::is_base_of_v<Component, T> && requires {
    &T::Describe;
};

template <class T>
requires DescribedRecord<T>
struct FieldCodec<T> {
    static void Read(const nlohmann::json& v, T& out, LoadContext& ctx);
};

template <>
struct AssetLoader<Prefab> {
    static std::shared_ptr<Prefab> Load(const std::string& path, AssetStore& store);
};

// Data assets: a file {"type": "Name", "fields": {...}} of a described record.
template <class T>
requires DescribedRecord<T>
struct AssetLoader<T> {
    static std::shared_ptr<T> Load(const std::string& path, AssetStore& store);
};

// A kind of asset whose loader can stand in for a file that is there but
// unusable (a picture that does not decode, a sound that is no WAV).
template <class A>
concept HasPlaceholder = requires(const std::string& path, AssetStore& store) {
    { AssetLoader<A>::Placeholder(path, store) } -> std::convertible_to<std::shared_ptr<A>>;
};

template <class A>
struct FieldCodec<std::shared_ptr<A>> {
    static void Read(const nlohmann::json& v, std::shared_ptr<A>& out, LoadContext& ctx) {
        out = nullptr;
        if (IsNull(v)) return;
        std::string path = AssetPath(v, ctx);
        try {
            out = ctx.assets.Load<A>(path);
        } catch (const LoadError& e) {
            std::string why = std::string("asset '") + path + "' did not load: " + e.what();
            if constexpr (HasPlaceholder<A>) {
                // A missing file is a name that does not resolve; a damaged one
                // is bad data, and the game goes on without it.
                bool present = false;
                try {
                    present = ctx.assets.Resolve(path).has_value();
                } catch (const LoadError&) {
                }
                if (present) {
                    ctx.LogError(why + "; a placeholder stands in");
                    out = AssetLoader<A>::Placeholder(path, ctx.assets);
                    return;
                }
            }
            ctx.Fail(why);
        }
    }
};

}  // namespace engine

#include "engine/data/TypeRegistry.h"

namespace engine {

template <class T>
requires DescribedRecord<T>
void FieldCodec<T>::Read(const nlohmann::json& v, T& out, LoadContext& ctx) {
    const TypeDesc& desc = TypeRegistry::RecordDesc<T>();
    ReadRecordFields(v, &out, desc, ctx);
    if (desc.check)
        if (std::string why = desc.check(&out); !why.empty()) ctx.Fail(why);
}

std::shared_ptr<void> LoadRecordAsset(const std::string& path, AssetStore& store, const TypeDesc& desc,
                                      const std::string& expectedType, std::shared_ptr<void> object);
// The same for the file's text; assets it names still come from `store`.
std::shared_ptr<void> ParseRecordAsset(const std::string& path, const std::string& text, AssetStore& store,
                                       const TypeDesc& desc, const std::string& expectedType,
                                       std::shared_ptr<void> object);

// A data asset of record type T from a file's text (AssetLoader<T>::Load reads the file).
template <class T>
requires DescribedRecord<T> std::shared_ptr<T> ParseRecord(const std::string& path, const std::string& text,
                                                           AssetStore& store);

template <class T>
requires DescribedRecord<T> std::shared_ptr<T> ParseRecord(const std::string& path, const std::string& text,
                                                           AssetStore& store) {
    auto obj = std::make_shared<T>();
    std::string name = DemangledTypeName(typeid(T).name());
    if (auto pos = name.rfind("::"); pos != std::string::npos) name = name.substr(pos + 2);
    ParseRecordAsset(path, text, store, TypeRegistry::RecordDesc<T>(), name, obj);
    return obj;
}

template <class T>
requires DescribedRecord<T> std::shared_ptr<T> AssetLoader<T>::Load(const std::string& path,
                                                                    AssetStore& store) {
    return ParseRecord<T>(path, store.ReadText(path), store);
}

}  // namespace engine
