// Component types, records and their authored fields and public operations,
// by name. Every component type is registered once, from its module's
// explicit list (engine/register/EngineTypes.h says how), and describes
// itself with a static Describe(TypeInfo<T>&):
//
//   void MaskingController::Describe(engine::TypeInfo<MaskingController>& t) {
//       t.Field("eraseMinValue", &MaskingController::eraseMinValue);
//       t.Operation("CheckMaskingCompletedOrNot", &MaskingController::CheckMaskingCompletedOrNot);
//   }
//
// Scene files, templates, events and delayed calls reach fields and
// operations only through these names.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/data/FieldCodecFwd.h"

namespace engine {

class Component;
class LoadContext;

// An operation's argument from its authored value (null when none was
// given): false, 0 or "" when it is missing or of another kind.
bool OpArgBool(const nlohmann::json* a);
int OpArgInt(const nlohmann::json* a);
float OpArgFloat(const nlohmann::json* a);
std::string OpArgText(const nlohmann::json* a);

struct OpDesc {
    enum class Arg { None, Bool, Int, Float, String };
    std::string typeName;
    std::string name;
    Arg arg = Arg::None;
    // `arg` is null for parameterless operations.
    std::function<void(Component&, const nlohmann::json* arg)> call;
    std::string FullName() const { return typeName + "." + name; }
};

struct FieldDesc {
    std::string name;
    std::function<void(void* object, const nlohmann::json& value, LoadContext& ctx)> read;
};

struct TypeDesc {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;  // components only
    std::function<bool(const Component&)> isInstance;    // components only
    // Components only: the address field readers take, which is not the
    // Component's own when Component is not the type's first base.
    std::function<void*(Component&)> self;
    std::vector<FieldDesc> fields;
    std::unordered_map<std::string, OpDesc> ops;
    // Records only: what is wrong with a record once its fields are read, or "".
    std::function<std::string(const void* object)> check;

    const FieldDesc* FindField(std::string_view n) const;
    const OpDesc* FindOp(std::string_view n) const;
};

// A condition an authored value must meet beyond its type; `expects` says
// what it must be in the error ("a positive number").
template <class F>
struct FieldRule {
    std::string expects;
    std::function<bool(const F&)> holds;
};
template <class F>
FieldRule<F> Positive(std::string expects) {
    return {std::move(expects), [](const F& v) { return v > F{}; }};
}
template <class F>
FieldRule<F> NotNegative(std::string expects) {
    return {std::move(expects), [](const F& v) { return v >= F{}; }};
}

template <class T>
class TypeInfo {
  public:
    explicit TypeInfo(TypeDesc& d) : _d(d) {}

    template <class F>
    void Field(const std::string& name, F T::*member);
    // The same with a rule the value must keep; a value that breaks it is
    // bad data, as a value of the wrong type is.
    template <class F>
    void Field(const std::string& name, F T::*member, FieldRule<F> rule);

    void Operation(std::string name, void (T::*fn)()) { AddOp(std::move(name), OpDesc::Arg::None, fn); }
    void Operation(std::string name, void (T::*fn)(bool)) { AddOp(std::move(name), OpDesc::Arg::Bool, fn); }
    void Operation(std::string name, void (T::*fn)(int)) { AddOp(std::move(name), OpDesc::Arg::Int, fn); }
    void Operation(std::string name, void (T::*fn)(float)) { AddOp(std::move(name), OpDesc::Arg::Float, fn); }
    void Operation(std::string name, void (T::*fn)(const std::string&)) {
        AddOp(std::move(name), OpDesc::Arg::String, fn);
    }
    // A rule a loaded record must keep (records only); the rule returns what
    // is wrong, or "" when the record is fine, and a broken rule fails the load.
    void Require(std::function<std::string(const T&)> rule) {
        _d.check = [rule = std::move(rule)](const void* o) { return rule(*static_cast<const T*>(o)); };
    }
    // Takes over the fields and operations of an already described base.
    template <class B>
    void Base();

    TypeDesc& desc() { return _d; }

  private:
    template <class Fn>
    void AddOp(const std::string& name, OpDesc::Arg arg, Fn fn);
    TypeDesc& _d;
};

class TypeRegistry {
  public:
    static TypeRegistry& Global();

    template <class T>
    bool RegisterComponent(const std::string& name);

    const TypeDesc* Find(std::string_view name) const;
    const TypeDesc* Find(std::type_index type) const;
    // The registered type of a live component (most derived registered type).
    const TypeDesc* Of(const Component& c) const;
    std::vector<std::string> Names() const;

    // The field table of a plain record type (described, never registered).
    template <class T>
    static const TypeDesc& RecordDesc();

  private:
    std::vector<std::unique_ptr<TypeDesc>> _types;
    std::unordered_map<std::string, TypeDesc*> _byName;
    std::unordered_map<std::type_index, TypeDesc*> _byType;
};

}  // namespace engine

#include "engine/data/FieldCodec.h"

namespace engine {

template <class T>
template <class F>
void TypeInfo<T>::Field(const std::string& name, F T::*member) {
    FieldDesc f;
    f.name = name;
    f.read = [member](void* object, const nlohmann::json& value, LoadContext& ctx) {
        FieldCodec<F>::Read(value, static_cast<T*>(object)->*member, ctx);
    };
    for (auto& existing : _d.fields)
        if (existing.name == name) {
            existing = std::move(f);
            return;
        }
    _d.fields.push_back(std::move(f));
}

template <class T>
template <class F>
void TypeInfo<T>::Field(const std::string& name, F T::*member, FieldRule<F> rule) {
    Field(name, member);
    for (auto& f : _d.fields)
        if (f.name == name)
            f.read = [member, rule = std::move(rule)](void* object, const nlohmann::json& value,
                                                      LoadContext& ctx) {
                F& field = static_cast<T*>(object)->*member;
                FieldCodec<F>::Read(value, field, ctx);
                if (!rule.holds(field)) ctx.Fail("expected " + rule.expects + ", got " + TypeNameOf(value));
            };
}

template <class T>
template <class Fn>
void TypeInfo<T>::AddOp(const std::string& name, OpDesc::Arg arg, Fn fn) {
    OpDesc op;
    op.typeName = _d.name;
    op.name = name;
    op.arg = arg;
    op.call = [fn, arg](Component& c, const nlohmann::json* a) {
        T& self = static_cast<T&>(c);
        if constexpr (std::is_invocable_v<Fn, T&>) {
            (self.*fn)();
        } else if constexpr (std::is_invocable_v<Fn, T&, bool>) {
            (self.*fn)(OpArgBool(a));
        } else if constexpr (std::is_invocable_v<Fn, T&, int>) {
            (self.*fn)(OpArgInt(a));
        } else if constexpr (std::is_invocable_v<Fn, T&, float>) {
            (self.*fn)(OpArgFloat(a));
        } else {
            (self.*fn)(OpArgText(a));
        }
        (void)arg;
    };
    _d.ops[name] = std::move(op);
}

template <class T>
template <class B>
void TypeInfo<T>::Base() {
    static_assert(std::is_base_of_v<B, T>);
    TypeDesc tmp;
    tmp.name = _d.name;
    TypeInfo<B> base(tmp);
    B::Describe(base);
    for (auto& f : tmp.fields) {
        FieldDesc copy = f;
        copy.read = [r = f.read](void* object, const nlohmann::json& v, LoadContext& ctx) {
            r(static_cast<B*>(static_cast<T*>(object)), v, ctx);
        };
        _d.fields.push_back(std::move(copy));
    }
    for (auto& [n, op] : tmp.ops) {
        OpDesc copy = op;
        copy.typeName = _d.name;
        _d.ops[n] = std::move(copy);
    }
}

template <class T>
bool TypeRegistry::RegisterComponent(const std::string& name) {
    auto d = std::make_unique<TypeDesc>();
    d->name = name;
    d->type = typeid(T);
    d->create = [] { return std::unique_ptr<Component>(new T()); };
    d->isInstance = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
    d->self = [](Component& c) -> void* { return static_cast<T*>(&c); };
    TypeInfo<T> info(*d);
    if constexpr (requires(TypeInfo<T> & i) { T::Describe(i); }) T::Describe(info);
    TypeDesc* raw = d.get();
    _byName[name] = raw;
    _byType[typeid(T)] = raw;
    _types.push_back(std::move(d));
    return true;
}

template <class T>
const TypeDesc& TypeRegistry::RecordDesc() {
    static const TypeDesc desc = [] {
        TypeDesc d;
        d.type = typeid(T);
        TypeInfo<T> info(d);
        T::Describe(info);
        return d;
    }();
    return desc;
}

}  // namespace engine
