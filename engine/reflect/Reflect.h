#pragma once
// Reflection: each component or plain record lists its fields once, and that one list serves
// loading, template copying, the state dump and any inspector.
//
//   class Door : public Behaviour {
//   public:
//       ZELK_COMPONENT(Door)
//       Vec3 triggerEuler;
//       float rotationTime = 0.5f;
//       bool trigger = false;
//   };
//   void Door::reflect(Fields<Door>& f) {       // in Door.cpp
//       f.field("triggerEuler", &Door::triggerEuler);
//       f.field("rotationTime", &Door::rotationTime);
//       f.state("trigger", &Door::trigger);       // private: dumped and copied, not authored
//   }
//   ZELK_REGISTER(Door)                      // and ZELK_TYPE(ns, Door) in the library's type list
//
// Plain records use ZELK_RECORD(Type) the same way; enumerations ZELK_ENUM(Type, A, B, ...).
// Defaults are whatever construction sets; files state only what differs.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/math/Curve.h"
#include "engine/math/Quat.h"
#include "engine/math/Vec.h"
#include "engine/reflect/ForEach.h"
#include "engine/reflect/Registration.h"

namespace engine {

class SceneObject;
struct RecordInfo;

enum class Kind : uint8_t {
    Bool, Int, Float, Text, Enum,
    Vec2, Vec3, Vec4, Color,
    Rotation,      // a Quat, written as Euler degrees
    Curve,
    ObjectRef,     // Ref<SceneObject>
    ComponentRef,  // Ref<T> of a component type
    Asset,         // AssetRef<T>
    List,          // std::vector<T>
    Record,        // a plain record with its own fields
};
std::string_view to_string(Kind kind);

struct EnumInfo {
    std::string name;
    std::vector<std::pair<std::string, int>> values;
    int (*get)(const void*);
    void (*set)(void*, int);
    const std::string* name_of(int value) const;
    const int* value_of(std::string_view name) const;
};

struct ListOps {
    size_t (*size)(const void*);
    void (*resize)(void*, size_t);
    void* (*at)(void*, size_t);
};

struct AssetOps {
    std::string_view type;  // the asset class's name, as content files and messages say it
    bool (*accepts)(const Asset&);
    void (*set)(void*, std::shared_ptr<const Asset>);
    const Asset* (*get)(const void*);
};

// How to handle one C++ value type.
struct TypeDesc {
    Kind kind;
    std::string name;                      // for messages: "float", "list of Waypoint", ...
    const EnumInfo* enumeration = nullptr;
    const ListOps* list = nullptr;
    const TypeDesc* element = nullptr;     // List
    // Record: its fields; ComponentRef: the target type. A function, so types may refer to each other.
    const RecordInfo& (*record_of)() = nullptr;
    const AssetOps* asset = nullptr;
    void (*assign)(void* dst, const void* src) = nullptr;
    // ObjectRef / ComponentRef: read and write the target (set_ref trusts the caller on its type).
    Object* (*get_ref)(const void*) = nullptr;
    void (*set_ref)(void*, Object*) = nullptr;

    const RecordInfo* record() const { return record_of ? &record_of() : nullptr; }
};

struct FieldInfo {
    std::string name;
    const TypeDesc* type;
    bool authored;  // false: private state, dumped and copied but not written in files
    void* (*access)(void* owner, const void* member);
    std::shared_ptr<const void> member;  // the type-erased member pointer `access` reads
    void* get(void* owner) const { return access(owner, member.get()); }
    const void* get(const void* owner) const { return access(const_cast<void*>(owner), member.get()); }
};

// A member operation that content may name, such as a button's click target. It takes no argument
// or one, written in content as text.
enum class ActionArg : uint8_t { None, Int, Float, Bool, Text };
std::string_view to_string(ActionArg arg);  // "no argument", "int", ...
// Parses an action's argument text; false when it does not fit the kind.
bool parse_action_argument(ActionArg kind, std::string_view text, int* i, float* f, bool* b);

struct ActionInfo {
    std::string name;
    ActionArg arg = ActionArg::None;
    // Calls the member on `component` (already known to be of the declaring type) with the argument
    // text; false when the text does not fit.
    bool (*call)(Component& component, const void* member, std::string_view argument) = nullptr;
    std::shared_ptr<const void> member;
    bool invoke(Component& component, std::string_view argument) const { return call(component, member.get(), argument); }
};

// Problems a type's own check finds in loaded values: the field path and what is wrong.
struct CheckProblem {
    std::string field;
    std::string what;
};
using CheckFunction = void (*)(const void* object, std::vector<CheckProblem>& problems);

// A component type or a plain record.
struct RecordInfo {
    std::string name;
    const RecordInfo* base = nullptr;
    void* (*to_base)(void*) = nullptr;     // this type's pointer → the base's
    std::vector<FieldInfo> fields;         // own fields, after the base's
    bool is_component = false;
    std::unique_ptr<Component> (*create)() = nullptr;  // null when abstract
    void* (*from_component)(Component*) = nullptr;     // Component* → this type's pointer, or null
    std::shared_ptr<void> (*make_record)() = nullptr;  // plain records: a default-constructed one
    mutable int8_t holds_references = -1;              // cache for copying: -1 not yet known
    std::vector<ActionInfo> actions;                   // own actions; the base's are found through it
    CheckFunction check = nullptr;                     // run once a loaded tree's references are set

    // Own and inherited fields, base first, each with the pointer to pass to it.
    template <class F>
    void visit(void* object, F&& f) const {
        if (base) base->visit(to_base(object), f);
        for (const FieldInfo& field : fields) f(field, field.get(object));
    }
    template <class F>
    void visit(const void* object, F&& f) const {
        visit(const_cast<void*>(object), [&](const FieldInfo& field, void* p) { f(field, static_cast<const void*>(p)); });
    }
    const FieldInfo* find(std::string_view name, const RecordInfo** owner = nullptr) const;
    const ActionInfo* find_action(std::string_view action) const;
    bool derives_from(const RecordInfo& other) const;
};

// Components registered by name, for loaders.
namespace registry {
bool add(const RecordInfo& info);
const RecordInfo* find(std::string_view name);
const RecordInfo* of(const Component& component);  // the most derived registered type
std::vector<const RecordInfo*> all();
}  // namespace registry

template <class T>
const TypeDesc& type_of();

template <class T>
class Fields {
public:
    explicit Fields(RecordInfo& info) : info_(&info) {}

    template <class C, class U>
    Fields& field(std::string name, U C::*member) { return add(std::move(name), member, true); }
    template <class C, class U>
    Fields& state(std::string name, U C::*member) { return add(std::move(name), member, false); }

    // An operation content may call by name (a button's click): no argument, or one int, float,
    // bool or text.
    template <class C>
    Fields& action(std::string name, void (C::*member)()) {
        return add_action(std::move(name), ActionArg::None, member,
                          [](C& c, void (C::*m)(), int, float, bool, std::string_view) { (c.*m)(); });
    }
    template <class C>
    Fields& action(std::string name, void (C::*member)(int)) {
        return add_action(std::move(name), ActionArg::Int, member,
                          [](C& c, void (C::*m)(int), int i, float, bool, std::string_view) { (c.*m)(i); });
    }
    template <class C>
    Fields& action(std::string name, void (C::*member)(float)) {
        return add_action(std::move(name), ActionArg::Float, member,
                          [](C& c, void (C::*m)(float), int, float f, bool, std::string_view) { (c.*m)(f); });
    }
    template <class C>
    Fields& action(std::string name, void (C::*member)(bool)) {
        return add_action(std::move(name), ActionArg::Bool, member,
                          [](C& c, void (C::*m)(bool), int, float, bool b, std::string_view) { (c.*m)(b); });
    }
    template <class C>
    Fields& action(std::string name, void (C::*member)(const std::string&)) {
        return add_action(std::move(name), ActionArg::Text, member,
                          [](C& c, void (C::*m)(const std::string&), int, float, bool, std::string_view t) {
                              (c.*m)(std::string(t));
                          });
    }
    // A check of loaded values, run once the references of a loaded scene or template are set.
    Fields& check(void (*fn)(const T& object, std::vector<CheckProblem>& problems)) {
        static void (*stored)(const T&, std::vector<CheckProblem>&) = nullptr;
        stored = fn;
        info_->check = [](const void* object, std::vector<CheckProblem>& problems) {
            stored(*static_cast<const T*>(object), problems);
        };
        return *this;
    }

    // Inherit the fields of a reflected base class.
    template <class B>
    Fields& base() {
        static_assert(std::is_base_of_v<B, T>);
        info_->base = &B::record();
        info_->to_base = [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); };
        return *this;
    }

private:
    template <class C, class M, class Invoke>
    Fields& add_action(std::string name, ActionArg arg, M C::*member, Invoke) {
        static_assert(std::is_base_of_v<Component, T> && (std::is_base_of_v<C, T> || std::is_same_v<C, T>));
        using P = M C::*;
        ActionInfo a;
        a.name = std::move(name);
        a.arg = arg;
        a.member = std::make_shared<P>(member);
        a.call = [](Component& component, const void* m, std::string_view text) {
            int i = 0;
            float f = 0;
            bool b = false;
            if (!parse_action_argument(ArgOf<M>::kind, text, &i, &f, &b)) return false;
            Invoke{}(static_cast<C&>(dynamic_cast<T&>(component)), *static_cast<const P*>(m), i, f, b, text);
            return true;
        };
        info_->actions.push_back(std::move(a));
        return *this;
    }
    template <class M>
    struct ArgOf;
    template <class R>
    struct ArgOf<R()> { static constexpr ActionArg kind = ActionArg::None; };
    template <class R>
    struct ArgOf<R(int)> { static constexpr ActionArg kind = ActionArg::Int; };
    template <class R>
    struct ArgOf<R(float)> { static constexpr ActionArg kind = ActionArg::Float; };
    template <class R>
    struct ArgOf<R(bool)> { static constexpr ActionArg kind = ActionArg::Bool; };
    template <class R>
    struct ArgOf<R(const std::string&)> { static constexpr ActionArg kind = ActionArg::Text; };

    template <class C, class U>
    Fields& add(std::string name, U C::*member, bool authored) {
        static_assert(std::is_base_of_v<C, T> || std::is_same_v<C, T>);
        using M = U T::*;
        auto stored = std::make_shared<M>(static_cast<M>(member));
        info_->fields.push_back(FieldInfo{std::move(name), &type_of<U>(), authored,
                                          [](void* owner, const void* m) -> void* {
                                              return &(static_cast<T*>(owner)->*(*static_cast<const M*>(m)));
                                          },
                                          std::move(stored)});
        return *this;
    }
    RecordInfo* info_;
};

namespace detail {

template <class T>
void assign_value(void* dst, const void* src) {
    *static_cast<T*>(dst) = *static_cast<const T*>(src);
}
template <class T>
Object* get_ref(const void* p) {
    return static_cast<const Ref<T>*>(p)->get();
}
template <class T>
void set_ref(void* p, Object* o) {
    *static_cast<Ref<T>*>(p) = Ref<T>(static_cast<T*>(o));
}

const TypeDesc& builtin(Kind kind);

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {
    using Element = T;
};
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};
template <class T>
struct IsAssetRef : std::false_type {};
template <class T>
struct IsAssetRef<AssetRef<T>> : std::true_type {
    using Target = T;
};

template <class T>
concept Reflected = requires { T::record(); };
template <class T>
concept ReflectedEnum = std::is_enum_v<T> && requires(T* p) { zelk_enum_info(p); };

template <class T>
const TypeDesc& make_type() {
    if constexpr (std::is_same_v<T, bool>) return builtin(Kind::Bool);
    else if constexpr (std::is_same_v<T, int>) return builtin(Kind::Int);
    else if constexpr (std::is_same_v<T, float>) return builtin(Kind::Float);
    else if constexpr (std::is_same_v<T, std::string>) return builtin(Kind::Text);
    else if constexpr (std::is_same_v<T, Vec2>) return builtin(Kind::Vec2);
    else if constexpr (std::is_same_v<T, Vec3>) return builtin(Kind::Vec3);
    else if constexpr (std::is_same_v<T, Vec4>) return builtin(Kind::Vec4);
    else if constexpr (std::is_same_v<T, Color>) return builtin(Kind::Color);
    else if constexpr (std::is_same_v<T, Quat>) return builtin(Kind::Rotation);
    else if constexpr (std::is_same_v<T, Curve>) return builtin(Kind::Curve);
    else if constexpr (std::is_same_v<T, Ref<SceneObject>>) return builtin(Kind::ObjectRef);
    else if constexpr (ReflectedEnum<T>) {
        static const TypeDesc d{Kind::Enum, zelk_enum_info(static_cast<T*>(nullptr)).name,
                                &zelk_enum_info(static_cast<T*>(nullptr)), nullptr, nullptr, nullptr, nullptr,
                                &assign_value<T>};
        return d;
    } else if constexpr (IsRef<T>::value) {
        using Target = typename IsRef<T>::Target;
        static_assert(std::is_base_of_v<Component, Target>, "Ref fields name scene objects or components");
        if constexpr (Reflected<Target>) {
            static const TypeDesc d{Kind::ComponentRef, "reference to " + std::string(Target::reflected_name), nullptr,
                                    nullptr, nullptr, &Target::record, nullptr, &assign_value<T>, &get_ref<Target>,
                                    &set_ref<Target>};
            return d;
        } else {  // any component
            static const TypeDesc d{Kind::ComponentRef, "reference to a component", nullptr, nullptr, nullptr, nullptr,
                                    nullptr, &assign_value<T>, &get_ref<Target>, &set_ref<Target>};
            return d;
        }
    } else if constexpr (IsAssetRef<T>::value) {
        using Target = typename IsAssetRef<T>::Target;
        static const AssetOps ops{
            Target::asset_type,
            [](const Asset& a) { return dynamic_cast<const Target*>(&a) != nullptr; },
            [](void* p, std::shared_ptr<const Asset> a) {
                *static_cast<T*>(p) = std::dynamic_pointer_cast<const Target>(std::move(a));
            },
            [](const void* p) -> const Asset* { return static_cast<const T*>(p)->get(); }};
        static const TypeDesc d{Kind::Asset, std::string(Target::asset_type), nullptr, nullptr, nullptr, nullptr,
                                &ops, &assign_value<T>};
        return d;
    } else if constexpr (IsVector<T>::value) {
        using E = typename IsVector<T>::Element;
        static const ListOps ops{[](const void* p) { return static_cast<const T*>(p)->size(); },
                                 [](void* p, size_t n) { static_cast<T*>(p)->resize(n); },
                                 [](void* p, size_t i) -> void* { return &(*static_cast<T*>(p))[i]; }};
        static const TypeDesc d{Kind::List, "list of " + type_of<E>().name, nullptr, &ops, &type_of<E>(), nullptr,
                                nullptr, &assign_value<T>};
        return d;
    } else if constexpr (Reflected<T>) {
        static const TypeDesc d{Kind::Record, std::string(T::reflected_name), nullptr, nullptr, nullptr, &T::record,
                                nullptr, &assign_value<T>};
        return d;
    } else {
        static_assert(sizeof(T) == 0, "this field type cannot be reflected");
    }
}

template <class T>
RecordInfo make_record(const char* name) {
    RecordInfo info;
    info.name = name;
    if constexpr (std::is_base_of_v<Component, T>) {
        info.is_component = true;
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
            info.create = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
        info.from_component = [](Component* c) -> void* {
            return c->reflected() == &T::record() ? static_cast<T*>(c) : dynamic_cast<T*>(c);
        };
    }
    if constexpr (!std::is_base_of_v<Component, T> && std::is_default_constructible_v<T>)
        info.make_record = []() -> std::shared_ptr<void> { return std::make_shared<T>(); };
    Fields<T> fields(info);
    T::reflect(fields);
    return info;
}

}  // namespace detail

template <class T>
const TypeDesc& type_of() {
    return detail::make_type<T>();
}

}  // namespace engine

// Inside a component class: its reflected name and the field list declaration.
#define ZELK_COMPONENT(Type)                                                        \
    static constexpr std::string_view reflected_name = #Type;                       \
    static void reflect(::engine::Fields<Type>& fields);                            \
    static const ::engine::RecordInfo& record() {                                   \
        static const ::engine::RecordInfo info = ::engine::detail::make_record<Type>(#Type); \
        return info;                                                                \
    }                                                                               \
    std::string type_name() const override { return #Type; }                       \
    const ::engine::RecordInfo* reflected() const override { return &record(); }

// Inside a plain record.
#define ZELK_RECORD(Type)                                                           \
    static constexpr std::string_view reflected_name = #Type;                       \
    static void reflect(::engine::Fields<Type>& fields);                            \
    static const ::engine::RecordInfo& record() {                                   \
        static const ::engine::RecordInfo info = ::engine::detail::make_record<Type>(#Type); \
        return info;                                                                \
    }

// At namespace scope in the component's .cpp (outside any unnamed namespace): defines the function
// that makes the type known to loaders by name; the library's type list calls it.
#define ZELK_REGISTER(Type) \
    ZELK_REGISTRATION(Type) { ::engine::registry::add(Type::record()); }

#define ZELK_ENUM_ENTRY(Type, Name) {#Name, static_cast<int>(Type::Name)},
// After an enumeration, in the same namespace.
#define ZELK_ENUM(Type, ...)                                                                                 \
    inline const ::engine::EnumInfo& zelk_enum_info(Type*) {                                                \
        static const ::engine::EnumInfo info{                                                               \
            #Type,                                                                                          \
            {ZELK_FOR_EACH(ZELK_ENUM_ENTRY, Type, __VA_ARGS__)},                                            \
            [](const void* p) { return static_cast<int>(*static_cast<const Type*>(p)); },                   \
            [](void* p, int v) { *static_cast<Type*>(p) = static_cast<Type>(v); }};                         \
        return info;                                                                                        \
    }
