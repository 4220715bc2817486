#pragma once
// A material: a shader name and named properties the shader reads. Materials in materials/ are
// shared assets; each renderer draws with its own instances (copies made on first use), so game
// code writes per-renderer values without touching the shared asset or any other renderer.
//
// Properties are found by name or by id (property_id(name), the same on every run). Setting a
// property the material lacks adds it: game code writes its contract properties into every
// instance. Float and int properties read each other (a shader keeps both as floats), as do
// vectors and colours; a read of a missing property, or of another kind, gives zero.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/math/Color.h"
#include "engine/math/Vec.h"
#include "engine/render/NameHash.h"
#include "engine/render/Picture.h"

namespace engine {

enum class PropertyKind { Float, Int, Vector, Color, Texture };
std::string_view to_string(PropertyKind kind);  // "float", "int", "vector", "colour", "texture"

struct MaterialProperty {
    std::string_view name;  // interned by property_id: copying a property allocates nothing
    int id = 0;
    PropertyKind kind = PropertyKind::Float;
    Vec4 value;       // Float: x; Vector: xyzw; Color: rgba
    int integer = 0;  // Int
    AssetRef<Picture> texture;
    Vec2 texture_scale{1, 1};
    Vec2 texture_offset{0, 0};

    Color color() const { return {value.x, value.y, value.z, value.w}; }
};

class Material : public Asset {
public:
    static constexpr std::string_view asset_type = "Material";

    static int property_id(std::string_view name);
    // The name an id was made from, once property_id (or a loaded material) has seen it; the view
    // stays valid for the whole run.
    static std::string_view property_name(int id);

    std::string shader = "standard";

    // A copy owned by the caller: a renderer's instance.
    std::shared_ptr<Material> instantiate() const;
    // The one way to change a shared asset: everything drawing it without an instance sees the
    // change (colour themes do this). Null for an empty reference.
    static Material* edit_shared(const AssetRef<Material>& shared);

    bool has_property(std::string_view name) const { return find(property_id(name)) != nullptr; }
    bool has_property(int id) const { return find(id) != nullptr; }
    const MaterialProperty* find(int id) const;
    const MaterialProperty* find(std::string_view name) const { return find(property_id(name)); }
    const std::vector<MaterialProperty>& properties() const { return properties_; }

    void set_float(int id, float v);
    void set_int(int id, int v);
    void set_vector(int id, Vec4 v);
    void set_color(int id, Color c);
    void set_texture(int id, AssetRef<Picture> picture);
    void set_texture_scale(int id, Vec2 scale);
    void set_texture_offset(int id, Vec2 offset);
    // The same for writes repeated every frame: `hint` keeps where the property sits, which holds
    // because properties are only ever added (one that moved or changed kind is looked up again).
    void set_int(int id, int v, size_t& hint) { slot(id, PropertyKind::Int, hint).integer = v; }
    void set_vector(int id, Vec4 v, size_t& hint) { slot(id, PropertyKind::Vector, hint).value = v; }
    float get_float(int id) const;
    int get_int(int id) const;  // a float property is truncated towards zero
    Vec4 get_vector(int id) const;
    Color get_color(int id) const;
    AssetRef<Picture> get_texture(int id) const;
    Vec2 get_texture_scale(int id) const;  // (1, 1) unless set
    Vec2 get_texture_offset(int id) const;

    void set_float(std::string_view name, float v) { set_float(property_id(name), v); }
    void set_int(std::string_view name, int v) { set_int(property_id(name), v); }
    void set_vector(std::string_view name, Vec4 v) { set_vector(property_id(name), v); }
    void set_color(std::string_view name, Color c) { set_color(property_id(name), c); }
    void set_texture(std::string_view name, AssetRef<Picture> p) { set_texture(property_id(name), std::move(p)); }
    void set_texture_scale(std::string_view name, Vec2 s) { set_texture_scale(property_id(name), s); }
    void set_texture_offset(std::string_view name, Vec2 o) { set_texture_offset(property_id(name), o); }
    float get_float(std::string_view name) const { return get_float(property_id(name)); }
    int get_int(std::string_view name) const { return get_int(property_id(name)); }
    Vec4 get_vector(std::string_view name) const { return get_vector(property_id(name)); }
    Color get_color(std::string_view name) const { return get_color(property_id(name)); }
    AssetRef<Picture> get_texture(std::string_view name) const { return get_texture(property_id(name)); }
    Vec2 get_texture_scale(std::string_view name) const { return get_texture_scale(property_id(name)); }
    Vec2 get_texture_offset(std::string_view name) const { return get_texture_offset(property_id(name)); }

private:
    // Finds or adds the property, which then takes `kind`.
    MaterialProperty& slot(int id, PropertyKind kind);
    MaterialProperty& slot(int id, PropertyKind kind, size_t& hint) {
        if (hint < properties_.size() && properties_[hint].id == id && properties_[hint].kind == kind)
            return properties_[hint];
        MaterialProperty& p = slot(id, kind);
        hint = static_cast<size_t>(&p - properties_.data());
        return p;
    }
    std::vector<MaterialProperty> properties_;
};

// A renderer's material slot: the shared material it was given and, once asked for, its own copy.
// The copy is made afresh when the shared material in the slot changes.
class MaterialInstance {
public:
    // Null when the slot has no shared material. A copy no one but its `holders` keeps is made
    // afresh in place, so a slot switching between materials (a blinking face) allocates nothing.
    const std::shared_ptr<Material>& get(const AssetRef<Material>& shared, long holders = 1);
    // What to draw with: the copy once made (from this shared material), else the shared one.
    const Material* drawn(const AssetRef<Material>& shared) const;
    bool made() const { return instance_ != nullptr; }
    const Material* instance() const { return instance_.get(); }

private:
    std::shared_ptr<Material> instance_;
    std::shared_ptr<const Material> source_;
};

}  // namespace engine
