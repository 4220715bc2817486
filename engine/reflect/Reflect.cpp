/*
 * Runtime side of reflection: looks up fields, actions and enumerators by name, parses action
 * arguments, describes the built-in value types and keeps the table of registered records. Records
 * form a chain through their base pointer, and the lookups walk it from the derived type upwards.
 * The registry holds only pointers to records, which the reflection macros keep as function-local
 * statics, so a record's address also serves as its identity.
 */
#include "engine/reflect/Reflect.h"

#include <charconv>
#include <cmath>

#include <algorithm>
#include <cstdio>
#include <map>

#include "engine/core/SceneObject.h"
#include "engine/services/NumberText.h"

namespace engine {

std::string_view to_string(Kind kind) {
    switch (kind) {
        case Kind::Bool: return "bool";
        case Kind::Int: return "int";
        case Kind::Float: return "float";
        case Kind::Text: return "text";
        case Kind::Enum: return "enumeration";
        case Kind::Vec2: return "two floats";
        case Kind::Vec3: return "three floats";
        case Kind::Vec4: return "four floats";
        case Kind::Color: return "colour";
        case Kind::Rotation: return "rotation";
        case Kind::Curve: return "curve";
        case Kind::ObjectRef: return "object reference";
        case Kind::ComponentRef: return "component reference";
        case Kind::Asset: return "asset";
        case Kind::List: return "list";
        case Kind::Record: return "record";
    }
    return "?";
}

// The first match wins, so when two enumerators share a value the one listed earlier gives the
// name.
const std::string* EnumInfo::name_of(int value) const {
    for (auto& [n, v] : values)
        if (v == value) return &n;
    return nullptr;
}

// Returns a pointer because 0 is an ordinary enumerator value; null alone means the name is
// unknown.
const int* EnumInfo::value_of(std::string_view n) const {
    for (auto& [name_, v] : values)
        if (name_ == n) return &v;
    return nullptr;
}

// Own fields are searched before the base's, so a derived field hides an inherited one of the same
// name. The owner matters because a field's access casts the object pointer to the declaring type:
// for an inherited field the caller must first convert the pointer with to_base. The owner is left
// untouched when nothing is found.
const FieldInfo* RecordInfo::find(std::string_view field_name, const RecordInfo** owner) const {
    for (const FieldInfo& f : fields)
        if (f.name == field_name) {
            if (owner) *owner = this;
            return &f;
        }
    return base ? base->find(field_name, owner) : nullptr;
}

const ActionInfo* RecordInfo::find_action(std::string_view action) const {
    for (const RecordInfo* r = this; r; r = r->base)
        for (const ActionInfo& a : r->actions)
            if (a.name == action) return &a;
    return nullptr;
}

std::string_view to_string(ActionArg arg) {
    switch (arg) {
        case ActionArg::None: return "no argument";
        case ActionArg::Int: return "int";
        case ActionArg::Float: return "float";
        case ActionArg::Bool: return "bool";
        case ActionArg::Text: return "text";
    }
    return "?";
}

// Only the output that matches the kind is written, and it is meaningful only when the result is
// true: "12x" as an Int stores 12 and still returns false. Text needs no output, since the caller
// passes the original text on.
bool parse_action_argument(ActionArg kind, std::string_view text, int* i, float* f, bool* b) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    switch (kind) {
        case ActionArg::None: return text.empty();
        case ActionArg::Text: return true;
        case ActionArg::Bool:
            if (text == "true") return *b = true, true;
            if (text == "false") return *b = false, true;
            return false;
        case ActionArg::Int: {
            auto [end, ec] = std::from_chars(first, last, *i);
            // Requiring end == last rejects trailing characters, and a number too large for int
            // fails through ec.
            return ec == std::errc() && end == last && !text.empty();
        }
        case ActionArg::Float: {
            // Infinity and NaN are refused even if they parse, so an action receives only finite
            // floats.
            auto [end, ec] = parse_number(first, last, *f);
            return ec == std::errc() && end == last && !text.empty() && std::isfinite(*f);
        }
    }
    return false;
}

// Compares addresses, not names, and a record counts as deriving from itself.
bool RecordInfo::derives_from(const RecordInfo& other) const {
    for (const RecordInfo* r = this; r; r = r->base)
        if (r == &other) return true;
    return false;
}

namespace detail {
// The table is indexed by the Kind value, so its rows must follow the enum's order. It ends at
// ObjectRef; later kinds depend on a C++ type and get their descriptor in make_type. The Enum row
// holds slot 4 so that Vec2 stays at 5.
const TypeDesc& builtin(Kind kind) {
    static const TypeDesc table[] = {
        {Kind::Bool, "bool", nullptr, nullptr, nullptr, nullptr, nullptr, &assign_value<bool>},
        {Kind::Int, "int", nullptr, nullptr, nullptr, nullptr, nullptr, &assign_value<int>},
        {Kind::Float, "float", nullptr, nullptr, nullptr, nullptr, nullptr, &assign_value<float>},
        {Kind::Text, "text", nullptr, nullptr, nullptr, nullptr, nullptr, &assign_value<std::string>},
        {Kind::Enum, "enumeration", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
        {Kind::Vec2, "two floats", nullptr, nullptr, nullptr, nullptr, nullptr, &assign_value<Vec2>},
        {Kind::Vec3, "three floats", nullptr, nullptr, nullptr, nullptr, nullptr, &assign_value<Vec3>},
        {Kind::Vec4, "four floats", nullptr, nullptr, nullptr, nullptr, nullptr, &assign_value<Vec4>},
        {Kind::Color, "colour", nullptr, nullptr, nullptr, nullptr, nullptr, &assign_value<Color>},
        {Kind::Rotation, "rotation", nullptr, nullptr, nullptr, nullptr, nullptr, &assign_value<Quat>},
        {Kind::Curve, "curve", nullptr, nullptr, nullptr, nullptr, nullptr, &assign_value<Curve>},
        {Kind::ObjectRef, "object reference", nullptr, nullptr, nullptr, nullptr, nullptr,
         &assign_value<Ref<SceneObject>>, &get_ref<SceneObject>, &set_ref<SceneObject>},
    };
    return table[static_cast<int>(kind)];
}
}  // namespace detail

namespace registry {
namespace {
// A function-local static is built on first use, so registration works whatever the order of
// static initialisation. std::less<> lets a string_view be looked up without making a std::string.
std::map<std::string, const RecordInfo*, std::less<>>& table() {
    static std::map<std::string, const RecordInfo*, std::less<>> t;
    return t;
}
}  // namespace

// A reserved field name is only reported; the record is still registered.
bool add(const RecordInfo& info) {
    // Files write a component as {"type": ..., "enabled": ..., fields...}.
    for (const FieldInfo& f : info.fields)
        if (info.is_component && (f.name == "type" || f.name == "enabled"))
            std::fprintf(stderr, "engine: %s.%s: a component field cannot be named \"%s\"\n", info.name.c_str(),
                         f.name.c_str(), f.name.c_str());
    // emplace keeps the first entry: adding the same record again succeeds, while a different
    // record under a taken name returns false.
    auto [it, inserted] = table().emplace(info.name, &info);
    return inserted || it->second == &info;
}

const RecordInfo* find(std::string_view name) {
    auto it = table().find(name);
    return it == table().end() ? nullptr : it->second;
}

const RecordInfo* of(const Component& component) { return component.reflected(); }

// The map is ordered by key, so the records come out sorted by name, not in registration order.
std::vector<const RecordInfo*> all() {
    std::vector<const RecordInfo*> out;
    for (auto& [name, info] : table()) out.push_back(info);
    return out;
}
}  // namespace registry

}  // namespace engine
