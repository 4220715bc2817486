// A material file, materials/<name>.json:
//   {"shader": "standard",
//    "properties": {"_Color": [1, 0, 0, 1], "_Glossiness": 0.2, "_Mode": 2, "_MainTex": "brick"}}
// A property's kind follows from its value: a whole number is an int, any other number a float,
// four numbers a vector, "#RRGGBB" or "#RRGGBBAA" a colour, any other text the picture a texture
// shows. The long form names the kind, and is the only way to give a texture's scale and offset:
//   {"float": 1}  {"int": 2}  {"vector": [0, 1, 0, 0]}  {"color": [1, 0.5, 0, 1]}
//   {"texture": "brick", "scale": [2, 2], "offset": [0, 0.5]}
// "shader" defaults to "standard". A broken property is reported and left out.
#include "engine/render/Material.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <map>

#include "engine/assets/AssetJson.h"
#include "engine/assets/Assets.h"
#include "engine/reflect/Registration.h"

namespace engine {

namespace {

// Built on the first call, so code running during static initialisation finds it ready. A std::map
// never moves its nodes and entries here are only added, so views of the stored names stay valid.
std::map<int, std::string>& known_names() {
    static std::map<int, std::string> names;
    return names;
}

}  // namespace

std::string_view to_string(PropertyKind kind) {
    switch (kind) {
        case PropertyKind::Float: return "float";
        case PropertyKind::Int: return "int";
        case PropertyKind::Vector: return "vector";
        case PropertyKind::Color: return "colour";
        case PropertyKind::Texture: return "texture";
    }
    // Reached only by a value that is none of the enumerators.
    return "?";
}

// The id is the hash of the name; the map only remembers which name it came from. The first name
// seen for an id keeps the entry. Lookups by name, such as has_property("_Color"), come through
// here too, so they also record the name.
int Material::property_id(std::string_view name) {
    const int id = name_hash(name);
    auto& names = known_names();
    if (auto it = names.find(id); it == names.end()) names.emplace(id, std::string(name));
    return id;
}

// Gives an empty view for an id that property_id has not handed out.
std::string_view Material::property_name(int id) {
    auto& names = known_names();
    auto it = names.find(id);
    return it == names.end() ? std::string_view() : std::string_view(it->second);
}

// The copy has its own property list, so setters called on it leave this material alone.
std::shared_ptr<Material> Material::instantiate() const {
    auto copy = std::make_shared<Material>(*this);
    copy->set_name(name(), " (instance)");
    return copy;
}

Material* Material::edit_shared(const AssetRef<Material>& shared) {
    // Every loaded material is made non-const (make_shared<Material>), so this is sound.
    return const_cast<Material*>(shared.get());
}

// A linear search; ids are unique because slot() adds one only after finding none. The pointer
// lasts until a property is added, which may move the whole list.
const MaterialProperty* Material::find(int id) const {
    for (const MaterialProperty& p : properties_)
        if (p.id == id) return &p;
    return nullptr;
}

MaterialProperty& Material::slot(int id, PropertyKind kind) {
    for (MaterialProperty& p : properties_)
        if (p.id == id) {
            // A change of kind starts from defaults, so nothing of the old kind lingers: a texture
            // with scale (2, 2) turned into a float and back has scale (1, 1) and no picture.
            if (p.kind != kind) {
                MaterialProperty fresh;
                fresh.name = p.name;
                fresh.id = id;
                fresh.kind = kind;
                p = std::move(fresh);
            }
            return p;
        }
    // Adding at the end keeps the earlier indexes unchanged, which the hints of the other slot()
    // rely on. The returned reference holds only until the next addition.
    MaterialProperty& p = properties_.emplace_back();
    p.name = property_name(id);
    p.id = id;
    p.kind = kind;
    return p;
}

void Material::set_float(int id, float v) { slot(id, PropertyKind::Float).value = {v, 0, 0, 0}; }
void Material::set_int(int id, int v) { slot(id, PropertyKind::Int).integer = v; }
void Material::set_vector(int id, Vec4 v) { slot(id, PropertyKind::Vector).value = v; }
void Material::set_color(int id, Color c) { slot(id, PropertyKind::Color).value = {c.r, c.g, c.b, c.a}; }
void Material::set_texture(int id, AssetRef<Picture> picture) { slot(id, PropertyKind::Texture).texture = std::move(picture); }
// Works in either order with set_texture, since both ask for the Texture kind; on its own it adds
// a texture property with no picture.
void Material::set_texture_scale(int id, Vec2 scale) { slot(id, PropertyKind::Texture).texture_scale = scale; }
void Material::set_texture_offset(int id, Vec2 offset) { slot(id, PropertyKind::Texture).texture_offset = offset; }

float Material::get_float(int id) const {
    const MaterialProperty* p = find(id);
    if (!p) return 0;
    if (p->kind == PropertyKind::Float) return p->value.x;
    if (p->kind == PropertyKind::Int) return static_cast<float>(p->integer);
    return 0;
}

int Material::get_int(int id) const {
    const MaterialProperty* p = find(id);
    if (!p) return 0;
    if (p->kind == PropertyKind::Int) return p->integer;
    // Converting a float outside int's range is undefined, so NaN, infinities and magnitudes from
    // 2147483520 up read as 0. In range, 2.9 gives 2 and -2.9 gives -2.
    if (p->kind == PropertyKind::Float && std::isfinite(p->value.x) && std::fabs(p->value.x) < 2147483520.0f)
        return static_cast<int>(p->value.x);
    return 0;
}

Vec4 Material::get_vector(int id) const {
    const MaterialProperty* p = find(id);
    if (p && (p->kind == PropertyKind::Vector || p->kind == PropertyKind::Color)) return p->value;
    return {};
}

Color Material::get_color(int id) const {
    // A missing colour therefore reads as zero in every channel, alpha included.
    const Vec4 v = get_vector(id);
    return {v.x, v.y, v.z, v.w};
}

AssetRef<Picture> Material::get_texture(int id) const {
    const MaterialProperty* p = find(id);
    return p && p->kind == PropertyKind::Texture ? p->texture : AssetRef<Picture>();
}

Vec2 Material::get_texture_scale(int id) const {
    const MaterialProperty* p = find(id);
    return p && p->kind == PropertyKind::Texture ? p->texture_scale : Vec2{1, 1};
}

Vec2 Material::get_texture_offset(int id) const {
    const MaterialProperty* p = find(id);
    return p && p->kind == PropertyKind::Texture ? p->texture_offset : Vec2{};
}

const std::shared_ptr<Material>& MaterialInstance::get(const AssetRef<Material>& shared, long holders) {
    // While the slot keeps the same shared material the copy is left as it is, so values written
    // to it survive, and later edits to the shared one do not reach it.
    if (source_ != shared.shared() || (!instance_ && shared)) {
        // Holding the source keeps it alive, so a new material cannot turn up at the same address
        // and pass for the old one.
        source_ = shared.shared();
        // `holders` counts the expected owners, this slot included: with the default 1, a second
        // owner forces a new copy, because overwriting in place would change the material under
        // that owner.
        if (shared && instance_ && instance_.use_count() <= holders) {
            *instance_ = *shared;  // keeps the capacity of the old copy's lists and name
            instance_->set_name(shared->name(), " (instance)");
        } else {
            instance_ = shared ? shared->instantiate() : nullptr;
        }
    }
    return instance_;
}

// Never makes a copy. After the slot's material changes and before get() is called again, the old
// copy no longer matches source_, so the shared material is drawn.
const Material* MaterialInstance::drawn(const AssetRef<Material>& shared) const {
    if (instance_ && source_ == shared.shared()) return instance_.get();
    return shared.get();
}

namespace {

using asset_json::Json;

void read_texture(asset_json::Reader& reader, Material& m, int id, const std::string& picture, const std::string& field) {
    std::string why;
    AssetRef<Picture> texture = Assets::load<Picture>(picture, &why);
    if (!texture) reader.problem(field, "texture \"" + picture + "\": " + why);
    m.set_texture(id, std::move(texture));  // kept empty, so the property still exists
}

void read_property(asset_json::Reader& reader, Material& m, const std::string& name, const Json& v,
                   const std::string& field) {
    const int id = Material::property_id(name);
    // Must come before is_number(), which is true for integers as well: 2 becomes an int, 2.0 a
    // float.
    if (v.is_number_integer()) {
        if (auto i = reader.integer(v, field)) m.set_int(id, *i);
    } else if (v.is_number()) {
        if (auto f = reader.number(v, field)) m.set_float(id, *f);
    } else if (v.is_array()) {
        if (auto vec = reader.vec4(v, field)) m.set_vector(id, *vec);
    } else if (v.is_string()) {
        const std::string text = v.get<std::string>();
        // A picture whose name starts with # can only be given in the long form.
        if (text.starts_with('#')) {
            if (auto c = reader.color(v, field)) m.set_color(id, *c);
        } else {
            read_texture(reader, m, id, text, field);
        }
    } else if (v.is_object()) {
        static constexpr std::string_view kinds[] = {"float", "int", "vector", "color", "texture"};
        // Points at the key inside `v`, so it is valid as long as `v` is.
        const std::string* kind = nullptr;
        for (auto it = v.begin(); it != v.end(); ++it)
            for (std::string_view k : kinds)
                if (it.key() == k) {
                    // {"float": 1, "int": 2} is refused whole rather than letting one kind win.
                    if (kind) {
                        reader.problem(field, "names two kinds, \"" + *kind + "\" and \"" + it.key() + "\"");
                        return;
                    }
                    kind = &it.key();
                }
        if (!kind) {
            // An empty object has no first key to quote, hence the separate wording.
            std::string first = v.empty() ? std::string("nothing") : "\"" + v.begin().key() + "\"";
            reader.problem(field, "unknown property kind " + first +
                                      " (expected float, int, vector, color or texture)");
            return;
        }
        const Json& value = v.at(*kind);
        const std::string at = asset_json::member(field, *kind);
        if (*kind == "texture") {
            reader.check_keys(v, field, {"texture", "scale", "offset"});
            // Without a picture name, scale and offset are skipped too, as setting either would
            // create the property.
            if (auto picture = reader.text(value, at)) read_texture(reader, m, id, *picture, at);
            else return;
            if (auto it = v.find("scale"); it != v.end())
                if (auto s = reader.vec2(*it, asset_json::member(field, "scale"))) m.set_texture_scale(id, *s);
            if (auto it = v.find("offset"); it != v.end())
                if (auto o = reader.vec2(*it, asset_json::member(field, "offset"))) m.set_texture_offset(id, *o);
            return;
        }
        // Other keys do not stop the value from being read.
        reader.check_keys(v, field, {*kind});
        if (*kind == "float") {
            if (auto f = reader.number(value, at)) m.set_float(id, *f);
        } else if (*kind == "int") {
            if (auto i = reader.integer(value, at)) m.set_int(id, *i);
        } else if (*kind == "vector") {
            if (auto vec = reader.vec4(value, at)) m.set_vector(id, *vec);
        } else if (auto c = reader.color(value, at)) {
            m.set_color(id, *c);
        }
    } else {
        // true, false and null end up here.
        reader.problem(field, "expected a number, 4 numbers, a colour, a picture name or {\"kind\": value}, found " +
                                  asset_json::describe(v));
    }
}

// Only a failed parse gives null; problems with single fields go to the reader and the material is
// still returned.
std::shared_ptr<Asset> load_material(const AssetFile& file, std::string& error) {
    asset_json::Reader reader(file);
    Json json;
    if (!reader.parse(json, error)) return nullptr;
    reader.check_keys(json, "", {"shader", "properties"});
    auto material = std::make_shared<Material>();
    // A shader that is not text leaves the default in place.
    if (auto it = json.find("shader"); it != json.end())
        if (auto shader = reader.text(*it, "shader")) material->shader = *shader;
    if (auto it = json.find("properties"); it != json.end()) {
        if (!it->is_object()) {
            reader.problem("properties", "expected an object of named properties, found " + asset_json::describe(*it));
        } else {
            for (auto p = it->begin(); p != it->end(); ++p)
                read_property(reader, *material, p.key(), p.value(), asset_json::member("properties", p.key()));
        }
    }
    return material;
}

}  // namespace

ZELK_REGISTRATION(MaterialFiles) { Assets::register_type({std::string(Material::asset_type), "materials", {".json"}, &load_material}); }

}  // namespace engine
