/*
 * Turns the running world into one JSON text by walking it from the top: loaded scenes, their root
 * objects, each object's components and children, then the preferences. The helpers all append to
 * the one JsonWriter passed down, so the order of calls is the order of the output, and a begin
 * left without its end would break the nesting of what follows. Component fields go through their
 * reflection record and the value codec, while a renderer's material instances are written here by
 * hand.
 */
#include "engine/content/StateDump.h"

#include <variant>

#include "engine/content/JsonWriter.h"
#include "engine/content/SceneManager.h"
#include "engine/content/ValueCodec.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "engine/services/Prefs.h"
#include "engine/services/SafeFile.h"

namespace engine {

namespace {

// Writes only the value, so the caller must have written a key first. The call sites join the two
// with a comma operator, which guarantees that order.
void vec3(JsonWriter& w, Vec3 v) { w.begin_inline_array().value(v.x).value(v.y).value(v.z).end_array(); }

// A renderer's own material instances, slot by slot, with every property: what game code wrote
// into them (the scanner's rectangle, a face's expression) is state worth seeing.
void material_instances(JsonWriter& w, const Renderer& r) {
    // With no instance in any slot the key is left out altogether, not written as an empty array.
    bool any = false;
    for (size_t i = 0; i < r.material_count(); ++i) any = any || r.has_instance(i);
    if (!any) return;
    w.key("materialInstances").begin_array();
    for (size_t i = 0; i < r.material_count(); ++i) {
        const Material* m = r.has_instance(i) ? r.drawn_material(i) : nullptr;
        // The null keeps array positions equal to slot numbers: with three slots and an instance
        // in slot 1 alone, the array is null, object, null.
        if (!m) {
            w.null();
            continue;
        }
        w.begin_object();
        for (const MaterialProperty& p : m->properties()) {
            w.key(p.name);
            switch (p.kind) {
                case PropertyKind::Float: w.value(p.value.x); break;
                case PropertyKind::Int: w.value(p.integer); break;
                case PropertyKind::Vector:
                case PropertyKind::Color:
                    w.begin_inline_array().value(p.value.x).value(p.value.y).value(p.value.z).value(p.value.w).end_array();
                    break;
                case PropertyKind::Texture:
                    if (p.texture)
                        w.value(p.texture->name());
                    else
                        w.null();
                    break;
            }
        }
        w.end_object();
    }
    w.end_array();
}

void object(JsonWriter& w, const SceneObject& o) {
    const Transform& t = o.transform();
    w.begin_object();
    w.key("name").value(o.name());
    w.key("path").value(o.path());
    w.key("active").value(o.active_self());
    w.key("activeInHierarchy").value(o.active_in_hierarchy());
    w.key("layer").value(o.layer());
    w.key("position"), vec3(w, t.position());
    w.key("rotation"), vec3(w, t.euler_angles());
    w.key("scale"), vec3(w, t.local_scale());
    w.key("localPosition"), vec3(w, t.local_position());
    w.key("components").begin_array();
    for (auto& c : o.components()) {
        w.begin_object();
        w.key("type").value(c->type_name());
        auto* b = dynamic_cast<const Behaviour*>(c.get());
        // Only a Behaviour has an enabled flag to ask; other components are reported as true.
        w.key("enabled").value(b ? b->enabled() : true);
        w.key("fields").begin_object();
        // A component type without a record gets an empty fields object. The const_cast is there
        // because from_component takes a mutable pointer; write_fields then reads through a const
        // one.
        if (const RecordInfo* info = registry::of(*c))
            content::write_fields(w, *info, info->from_component(const_cast<Component*>(c.get())));
        w.end_object();
        // Comes after the fields object is closed, so materialInstances becomes a sibling of
        // fields and cannot collide with a field's name.
        if (auto* r = dynamic_cast<const Renderer*>(c.get())) material_instances(w, *r);
        w.end_object();
    }
    w.end_array();
    w.key("children").begin_array();
    for (const SceneObject* child : o.children()) object(w, *child);
    w.end_array();
    w.end_object();
}

void scene(JsonWriter& w, const std::string& name, int build_index, const std::vector<SceneObject*>& roots) {
    w.begin_object();
    w.key("name").value(name);
    w.key("buildIndex").value(build_index);
    w.key("objects").begin_array();
    for (const SceneObject* r : roots) object(w, *r);
    w.end_array();
    w.end_object();
}

}  // namespace

std::string state_dump(World& world, const Prefs* prefs, bool pretty) {
    JsonWriter w(pretty);
    w.begin_object();
    w.key("frame").value(static_cast<uint64_t>(world.frame_count()));
    w.key("time").value(world.time());
    w.key("wallSeconds").value(world.wall_clock_seconds());
    w.key("scenes").begin_array();
    // Objects made outside any scene (by code, before a load) come first, under a scene with no name.
    std::vector<SceneObject*> loose;
    SceneManager* manager = world.find_extension<SceneManager>();
    // A root is loose when the manager does not know its scene id; in a world without a manager
    // that is every root.
    for (SceneObject* r : world.roots())
        if (!manager || !manager->loaded(r->scene())) loose.push_back(r);
    if (!loose.empty()) scene(w, "", -1, loose);
    if (manager)
        for (int i = 0; i < manager->scene_count(); ++i) {
            Scene s = manager->scene_at(i);
            scene(w, s.name(), s.build_index(), manager->root_objects(s));
        }
    w.end_array();
    w.key("prefs").begin_object();
    // Without preferences the key still appears, with an empty object.
    if (prefs)
        prefs->for_each([&](const std::string& key, const Prefs::Value& v) {
            w.key(key);
            std::visit([&](const auto& x) { w.value(x); }, v);
        });
    w.end_object();
    w.end_object();
    return w.take();
}

bool write_state_dump(World& world, const Prefs* prefs, const std::filesystem::path& file, std::string* error) {
    return write_file_atomically(file, state_dump(world, prefs), error);
}

}  // namespace engine
