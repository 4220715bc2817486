/*
 * Converts between JSON and C++ values, driven by type descriptions, so that a new record needs no
 * code here. read_fields matches a JSON object's members to a record's fields and hands each to
 * read_value, which calls back into read_fields for nested records and into itself for list
 * elements; write_fields and write_value recurse the same way. Reading reports a misfit to the
 * context under its field's label and carries on with the rest. Scene references are only queued
 * while reading, and their targets have to be set afterwards by whoever owns the queue.
 */
#include "engine/content/ValueCodec.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "engine/assets/Assets.h"
#include "engine/core/SceneObject.h"

namespace engine::content {

namespace {

// Supplies the "found" half of error messages. Signed and unsigned integers are separate JSON
// types but get the same words.
std::string shape_of(const json& v) {
    switch (v.type()) {
        case json::value_t::null: return "null";
        case json::value_t::boolean: return "a bool";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned: return "an integer";
        case json::value_t::number_float: return "a number";
        case json::value_t::string: return "a text";
        case json::value_t::array: return "a list of " + std::to_string(v.size());
        case json::value_t::object: return "an object";
        default: return "something else";
    }
}

// Returns void so that read_value, also void, can report and leave in one return statement. A
// three-element array given for a bool reads "expected true or false, found a list of 3".
void wrong(const ReadContext& ctx, const std::string& field, const std::string& wanted, const json& v) {
    ctx.error(field, "expected " + wanted + ", found " + shape_of(v));
}

// A double beyond the float range has no float value (the conversion is undefined).
std::optional<float> as_float(const json& v) {
    if (!v.is_number()) return std::nullopt;
    const double d = v.get<double>();
    // Written as a negated <= so that NaN, for which every comparison is false, is refused as
    // well. 1e39 is refused too, as the largest float is about 3.4e38.
    if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max()))) return std::nullopt;
    return static_cast<float>(d);
}

// A wrong length is refused before anything is stored, which lets callers try one length after
// another on the same buffer. A bad element is noticed only after the ones before it were stored.
bool floats(const json& v, size_t n, float* out) {
    if (!v.is_array() || v.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        const std::optional<float> f = as_float(v[i]);
        if (!f) return false;
        out[i] = *f;
    }
    return true;
}

// Spelling and case must match exactly. A value that is no string and an unknown name both give
// nullopt; the caller words the error.
std::optional<WrapMode> wrap_mode(const json& v) {
    if (!v.is_string()) return std::nullopt;
    const std::string& s = v.get_ref<const std::string&>();
    if (s == "clamp") return WrapMode::Clamp;
    if (s == "loop") return WrapMode::Loop;
    if (s == "pingPong") return WrapMode::PingPong;
    return std::nullopt;
}

const char* wrap_name(WrapMode m) {
    switch (m) {
        case WrapMode::Loop: return "loop";
        case WrapMode::PingPong: return "pingPong";
        default: return "clamp";
    }
}

// Keys written as [time, value] get tangents that follow their neighbours.
bool read_curve(const json& v, Curve& out, std::string& why) {
    // The named curves all run over 0 to 1 or are constant. The returns use the comma operator to
    // assign the curve and report success together.
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        if (s == "linear") return out = Curve::linear(0, 0, 1, 1), true;
        if (s == "easeInOut") return out = Curve::ease_in_out(0, 0, 1, 1), true;
        if (s == "one") return out = Curve::constant(1), true;
        if (s == "zero") return out = Curve::constant(0), true;
        why = "unknown curve \"" + s + "\" (linear, easeInOut, one, zero, or keys)";
        return false;
    }
    const json* keys = &v;
    // Holds only the wrap modes until the keys are read; a bare list of keys leaves them at
    // Curve's defaults.
    Curve curve;
    if (v.is_object()) {
        // Unknown members are refused first, so a misspelt "post" is an error and not a silently
        // ignored setting.
        for (auto it = v.begin(); it != v.end(); ++it)
            if (it.key() != "keys" && it.key() != "pre" && it.key() != "post") {
                why = "unknown curve member \"" + it.key() + "\" (keys, pre, post)";
                return false;
            }
        auto k = v.find("keys");
        if (k == v.end()) return why = "a curve object needs \"keys\"", false;
        keys = &*k;
        // The second letter tells the two apart below: r in "pre", o in "post". A side that is
        // absent keeps its default.
        for (const char* side : {"pre", "post"}) {
            auto m = v.find(side);
            if (m == v.end()) continue;
            auto mode = wrap_mode(*m);
            if (!mode) return why = std::string(side) + " must be clamp, loop or pingPong", false;
            (side[1] == 'r' ? curve.pre_wrap : curve.post_wrap) = *mode;
        }
    }
    // Covers both forms: a value that is neither name, object nor list, and a "keys" member that
    // is no list.
    if (!keys->is_array()) return why = "expected a curve: a name, a list of keys or {\"keys\": ...}", false;
    std::vector<Keyframe> list;
    std::vector<bool> auto_tangent;
    for (size_t i = 0; i < keys->size(); ++i) {
        const json& k = (*keys)[i];
        float f[4] = {0, 0, 0, 0};
        // The short form leaves both tangents at 0 for now and marks the key for the second pass;
        // the four-number form keeps the tangents as written.
        bool two = floats(k, 2, f);
        if (!two && !floats(k, 4, f)) {
            why = "key " + std::to_string(i) + ": expected [time, value] or [time, value, in, out]";
            return false;
        }
        list.push_back({f[0], f[1], f[2], f[3]});
        auto_tangent.push_back(two);
    }
    // A second pass, because a key's slope needs the key after it as well as the one before.
    for (size_t i = 0; i < list.size(); ++i) {
        if (!auto_tangent[i]) continue;
        // End keys use themselves in place of the missing neighbour. For keys [0,0], [1,2], [3,3]
        // the slopes are 2/1 = 2 at the first, 3/3 = 1 in the middle and 1/2 = 0.5 at the last.
        size_t a = i > 0 ? i - 1 : i, b = i + 1 < list.size() ? i + 1 : i;
        float dt = list[b].time - list[a].time;
        // A lone key is its own neighbour on both sides, so dt is 0; it gets a flat tangent
        // instead of a division by zero. Neighbours whose times are equal or run backwards do too.
        float slope = dt > 0 ? (list[b].value - list[a].value) / dt : 0;
        list[i].in_tangent = list[i].out_tangent = slope;
    }
    Curve built(std::move(list));
    built.pre_wrap = curve.pre_wrap;
    built.post_wrap = curve.post_wrap;
    // The caller's curve is replaced only here, so any error above leaves it as it was.
    out = std::move(built);
    return true;
}

}  // namespace

// dst must point to storage of exactly the type that the description names, since each case casts
// it unchecked.
void read_value(const TypeDesc& type, void* dst, const json& v, const ReadContext& ctx, const std::string& field) {
    switch (type.kind) {
        case Kind::Bool:
            if (!v.is_boolean()) return wrong(ctx, field, "true or false", v);
            *static_cast<bool*>(dst) = v.get<bool>();
            return;
        case Kind::Int: {
            // Going through double lets 3.0 pass as 3 while 2.5 is refused.
            double d = v.is_number() ? v.get<double>() : 0.5;
            if (!v.is_number() || d != std::floor(d)) return wrong(ctx, field, "a whole number", v);
            // The range is tested on the double, because converting one outside int's range is
            // undefined. 2147483648 is the first whole number refused at the upper end.
            if (d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
                return ctx.error(field, "number out of range");
            *static_cast<int*>(dst) = static_cast<int>(d);
            return;
        }
        case Kind::Float: {
            // Tested apart from as_float so that a value of the wrong type and a number too large
            // get different messages.
            if (!v.is_number()) return wrong(ctx, field, "a number", v);
            const std::optional<float> f = as_float(v);
            if (!f) return ctx.error(field, "number out of range");
            *static_cast<float*>(dst) = *f;
            return;
        }
        case Kind::Text:
            if (!v.is_string()) return wrong(ctx, field, "a text", v);
            *static_cast<std::string*>(dst) = v.get<std::string>();
            return;
        case Kind::Enum: {
            const EnumInfo& e = *type.enumeration;
            if (v.is_string()) {
                const int* value = e.value_of(v.get_ref<const std::string&>());
                if (!value) {
                    // The message lists every accepted name, so that the author of the file can
                    // correct it without looking at the code.
                    std::string names;
                    for (auto& [n, _] : e.values) names += (names.empty() ? "" : ", ") + n;
                    return ctx.error(field, "\"" + v.get<std::string>() + "\" is not a " + e.name + " (" + names + ")");
                }
                e.set(dst, *value);
            } else if (v.is_number_integer()) {
                // Wider than an int, it would wrap onto some value that happens to be valid.
                const bool fits = v.is_number_unsigned() ? v.get<uint64_t>() <= std::numeric_limits<int>::max()
                                                         : v.get<int64_t>() >= std::numeric_limits<int>::min() &&
                                                               v.get<int64_t>() <= std::numeric_limits<int>::max();
                if (!fits) return ctx.error(field, v.dump() + " is not a " + e.name);
                int n = v.get<int>();
                // Fitting an int is not enough: a number has to match a value the enum has a name
                // for.
                if (!e.name_of(n)) return ctx.error(field, std::to_string(n) + " is not a " + e.name);
                e.set(dst, n);
            } else {
                wrong(ctx, field, "a name of " + e.name, v);
            }
            return;
        }
        case Kind::Vec2:
            // The address of x is used as the start of a float array, so the vector types must
            // keep their components adjacent and in this order.
            if (!floats(v, 2, &static_cast<Vec2*>(dst)->x)) wrong(ctx, field, "two numbers [x, y]", v);
            return;
        case Kind::Vec3:
            if (!floats(v, 3, &static_cast<Vec3*>(dst)->x)) wrong(ctx, field, "three numbers [x, y, z]", v);
            return;
        case Kind::Vec4:
            if (!floats(v, 4, &static_cast<Vec4*>(dst)->x)) wrong(ctx, field, "four numbers [x, y, z, w]", v);
            return;
        case Kind::Color: {
            auto* c = static_cast<Color*>(dst);
            if (v.is_string()) {
                auto parsed = Color::from_hex(v.get_ref<const std::string&>());
                if (!parsed) return ctx.error(field, "\"" + v.get<std::string>() + "\" is not a colour (#RRGGBB or #RRGGBBAA)");
                *c = *parsed;
                return;
            }
            // Alpha starts at 1 and the three-number form never touches it: [1, 0, 0] becomes
            // opaque red. With four numbers the first call fails on length alone and the second
            // fills all of f.
            float f[4] = {0, 0, 0, 1};
            if (floats(v, 3, f) || floats(v, 4, f)) {
                *c = Color{f[0], f[1], f[2], f[3]};
                return;
            }
            return wrong(ctx, field, "a colour [r, g, b], [r, g, b, a] or \"#RRGGBB\"", v);
        }
        case Kind::Rotation: {
            // Read into a temporary, so the stored rotation changes only once all three angles are
            // good.
            Vec3 e;
            if (!floats(v, 3, &e.x)) return wrong(ctx, field, "Euler degrees [x, y, z]", v);
            *static_cast<Quat*>(dst) = Quat::euler(e);
            return;
        }
        case Kind::Curve: {
            std::string why;
            if (!read_curve(v, *static_cast<Curve*>(dst), why)) ctx.error(field, why);
            return;
        }
        case Kind::ObjectRef:
        case Kind::ComponentRef:
            // Null clears the reference at once and needs no queue, so it is accepted in data
            // assets too.
            if (v.is_null()) {
                type.set_ref(dst, nullptr);
                return;
            }
            if (!v.is_string()) return wrong(ctx, field, "a reference (\"#id\", \"#id/child\" or \"@path\") or null", v);
            if (!ctx.refs) return ctx.error(field, "a data asset cannot refer to scene objects");
            // The target may not have been built yet, so the text is queued together with the
            // place to store the result. dst is kept as a raw address: the object holding it must
            // not move or be destroyed before the queue is worked off.
            ctx.refs->push_back({dst, &type, v.get<std::string>(), ctx.object, field});
            return;
        case Kind::Asset: {
            if (v.is_null()) return type.asset->set(dst, nullptr);
            if (!v.is_string()) return wrong(ctx, field, "the name of a " + type.name, v);
            std::string why;
            auto asset = Assets::load(type.asset->type, v.get_ref<const std::string&>(), &why);
            // A failed load keeps the asset that was set before.
            if (!asset) return ctx.error(field, why);
            type.asset->set(dst, std::move(asset));
            return;
        }
        case Kind::List: {
            if (!v.is_array()) return wrong(ctx, field, "a list", v);
            // The list gets its full length before any element is read, so that filling later
            // elements does not move the addresses queued for references in earlier ones. An empty
            // array empties the list.
            type.list->resize(dst, v.size());
            for (size_t i = 0; i < v.size(); ++i)
                read_value(*type.element, type.list->at(dst, i), v[i], ctx, field + "[" + std::to_string(i) + "]");
            return;
        }
        case Kind::Record:
            if (!v.is_object()) return wrong(ctx, field, "an object of " + type.name + " fields", v);
            read_fields(*type.record(), dst, v, ctx, field);
            return;
    }
}

// Walks the members in the file, not the fields of the record, so a field the file does not
// mention keeps its present value. Names in skip are passed over without an error; they are for
// members that the caller handles itself.
void read_fields(const RecordInfo& info, void* object, const json& fields, const ReadContext& ctx,
                 const std::string& prefix, std::initializer_list<std::string_view> skip) {
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        const std::string& name = it.key();
        if (std::find(skip.begin(), skip.end(), name) != skip.end()) continue;
        // find sets this to the record in the base chain that declares the field, which can differ
        // from info.
        const RecordInfo* owner = nullptr;
        const FieldInfo* f = info.find(name, &owner);
        std::string label = field_label(prefix, name);
        if (!f) {
            ctx.error(label, "unknown field of " + info.name);
            continue;
        }
        if (!f->authored) {
            ctx.error(label, "is runtime state of " + info.name + ", not set in files");
            continue;
        }
        // Inherited fields live in the base's part of the object.
        void* target = object;
        // One pointer conversion for each level: none when info itself declares the field, two
        // when its base's base does. Without them, get would apply the field to the wrong part of
        // the object.
        for (const RecordInfo* r = &info; r != owner; r = r->base) target = r->to_base(target);
        read_value(*f->type, f->get(target), it.value(), ctx, label);
    }
}

// -- Writing ----------------------------------------------------------------------------------

namespace {
// The kind decides the cast, so target must really be what the type describes. A component is its
// object's path, a colon and its type name.
std::string ref_text(const TypeDesc& type, const Object* target) {
    if (type.kind == Kind::ObjectRef) return static_cast<const SceneObject*>(target)->path();
    auto* c = static_cast<const Component*>(target);
    return c->object().path() + ":" + c->type_name();
}
}  // namespace

// Uses one form where read_value takes several: colours always have four numbers and curves are
// always objects. References come out as bare paths, without the # or @ that the reader's message
// asks for.
void write_value(JsonWriter& w, const TypeDesc& type, const void* src) {
    switch (type.kind) {
        case Kind::Bool: w.value(*static_cast<const bool*>(src)); return;
        case Kind::Int: w.value(*static_cast<const int*>(src)); return;
        case Kind::Float: w.value(*static_cast<const float*>(src)); return;
        case Kind::Text: w.value(*static_cast<const std::string*>(src)); return;
        case Kind::Enum: {
            // A value without a name is written as its number, so it stays visible in the output.
            int n = type.enumeration->get(src);
            if (const std::string* name = type.enumeration->name_of(n))
                w.value(*name);
            else
                w.value(n);
            return;
        }
        case Kind::Vec2: {
            auto* v = static_cast<const Vec2*>(src);
            w.begin_inline_array().value(v->x).value(v->y).end_array();
            return;
        }
        case Kind::Vec3: {
            auto* v = static_cast<const Vec3*>(src);
            w.begin_inline_array().value(v->x).value(v->y).value(v->z).end_array();
            return;
        }
        case Kind::Vec4: {
            auto* v = static_cast<const Vec4*>(src);
            w.begin_inline_array().value(v->x).value(v->y).value(v->z).value(v->w).end_array();
            return;
        }
        case Kind::Color: {
            auto* c = static_cast<const Color*>(src);
            w.begin_inline_array().value(c->r).value(c->g).value(c->b).value(c->a).end_array();
            return;
        }
        case Kind::Rotation: {
            // Many angle triples describe the same rotation, so the numbers may differ from those
            // once read from a file.
            Vec3 e = static_cast<const Quat*>(src)->to_euler();
            w.begin_inline_array().value(e.x).value(e.y).value(e.z).end_array();
            return;
        }
        case Kind::Curve: {
            auto* c = static_cast<const Curve*>(src);
            // Tangents are written out with each key, so slopes that were derived from neighbours
            // are read back as plain numbers and not derived again.
            w.begin_object().key("keys").begin_array();
            for (const Keyframe& k : c->keys())
                w.begin_inline_array().value(k.time).value(k.value).value(k.in_tangent).value(k.out_tangent).end_array();
            w.end_array().key("pre").value(wrap_name(c->pre_wrap)).key("post").value(wrap_name(c->post_wrap)).end_object();
            return;
        }
        case Kind::ObjectRef:
        case Kind::ComponentRef: {
            const Object* target = type.get_ref(src);
            if (target)
                w.value(ref_text(type, target));
            else
                w.null();
            return;
        }
        case Kind::Asset: {
            const Asset* a = type.asset->get(src);
            if (a)
                w.value(a->name());
            else
                w.null();
            return;
        }
        case Kind::List: {
            w.begin_array();
            // The list accessor takes a mutable pointer; the elements are only read through it.
            void* list = const_cast<void*>(src);
            size_t n = type.list->size(src);
            for (size_t i = 0; i < n; ++i) write_value(w, *type.element, type.list->at(list, i));
            w.end_array();
            return;
        }
        case Kind::Record:
            w.begin_object();
            write_fields(w, *type.record(), src);
            w.end_object();
            return;
    }
}

// Writes members only, so the caller opens and closes the surrounding object. Unlike read_fields
// it does not test authored, so runtime state that visit hands over is written as well.
void write_fields(JsonWriter& w, const RecordInfo& info, const void* object) {
    info.visit(object, [&](const FieldInfo& f, const void* p) {
        w.key(f.name);
        write_value(w, *f.type, p);
    });
}

}  // namespace engine::content
