/*
 * Turns JSON object entries into scene objects, either made new or cloned from a template. build()
 * makes or clones one object, apply() writes the entry's keys to it and calls build() for the
 * children, and component() changes or adds one component. References are only gathered while
 * reading, since they may name objects further on in the file; resolve() therefore has to run
 * after the last build(), sets them, and then runs the components' checks. A cloned tree needs
 * remap_references() to turn its inner links to the copies. Problems go into one list and building
 * carries on.
 */
#include "engine/content/Builder.h"

#include <algorithm>

#include "engine/assets/Assets.h"
#include "engine/content/Template.h"
#include "engine/core/World.h"
#include "engine/services/Log.h"

namespace engine::content {

// -- Copying trees --------------------------------------------------------------------------------

Object* CloneMap::find(const Object* original) const {
    // Binary search, so it works only once clone_tree() has sorted the pairs. Null means the
    // object was not part of the copied tree.
    auto it = std::lower_bound(pairs.begin(), pairs.end(), original,
                               [](const auto& pair, const Object* o) { return pair.first < o; });
    return it != pairs.end() && it->first == original ? it->second : nullptr;
}

namespace {

// Both pointers must be to records of the type that info describes. Inherited fields are copied
// first, by way of the base; the const_cast only suits the parameter of to_base(), and the source
// is read, not written.
void copy_fields(const RecordInfo& info, void* dst, const void* src) {
    if (info.base) copy_fields(*info.base, info.to_base(dst), info.to_base(const_cast<void*>(src)));
    for (const FieldInfo& f : info.fields) f.type->assign(f.get(dst), f.get(src));
}

bool has_refs(const TypeDesc& t);
bool record_has_refs(const RecordInfo& info) {
    if (info.holds_references >= 0) return info.holds_references;
    info.holds_references = 0;  // breaks cycles through records that contain themselves
    bool any = info.base && record_has_refs(*info.base);
    for (const FieldInfo& f : info.fields) any = any || has_refs(*f.type);
    info.holds_references = any;
    return any;
}
bool has_refs(const TypeDesc& t) {
    switch (t.kind) {
        case Kind::ObjectRef:
        case Kind::ComponentRef: return true;
        case Kind::List: return has_refs(*t.element);
        case Kind::Record: return record_has_refs(*t.record());
        default: return false;
    }
}

void remap_value(const TypeDesc& t, void* p, const CloneMap& map) {
    switch (t.kind) {
        case Kind::ObjectRef:
        case Kind::ComponentRef:
            // A target outside the copied tree is not in the map, and the reference stays as it
            // is. So a lamp's link to a switch inside the tree moves to the switch's copy, while a
            // link to an object elsewhere still names that same object.
            if (Object* to = map.find(t.get_ref(p))) t.set_ref(p, to);
            return;
        case Kind::List:
            if (!has_refs(*t.element)) return;
            for (size_t i = 0, n = t.list->size(p); i < n; ++i) remap_value(*t.element, t.list->at(p, i), map);
            return;
        case Kind::Record: {
            const RecordInfo& r = *t.record();
            if (!record_has_refs(r)) return;
            r.visit(p, [&](const FieldInfo& f, void* fp) { remap_value(*f.type, fp, map); });
            return;
        }
        default: return;
    }
}

void clone_into(const SceneObject& src, SceneObject& dst, const MakeObject& make, CloneMap& map) {
    // The object and, further down, its components are paired separately, because a reference can
    // be to either.
    map.pairs.emplace_back(&src, &dst);
    dst.set_layer(src.layer());
    dst.set_active(src.active_self());
    const Transform& st = src.transform();
    dst.transform().set_local_pose(st.local_position(), st.local_rotation());
    dst.transform().set_local_scale(st.local_scale());
    for (auto& c : src.components()) {
        const RecordInfo* info = registry::of(*c);
        if (!info || !info->create) {
            Log::error("cannot copy ", c->to_string(), ": its type is not registered");
            continue;
        }
        std::unique_ptr<Component> copy = info->create();
        // Fields and the enabled flag are set before add_component() takes the copy, so the object
        // never holds one with default values.
        copy_fields(*info, info->from_component(copy.get()), info->from_component(c.get()));
        if (c->is_behaviour())
            static_cast<Behaviour&>(*copy).set_enabled(static_cast<const Behaviour&>(*c).enabled());
        Component& added = dst.add_component(std::move(copy));
        map.pairs.emplace_back(c.get(), &added);
        map.components.push_back(&added);
    }
    for (const SceneObject* child : src.children()) clone_into(*child, make(child->name(), &dst), make, map);
}

}  // namespace

// Until remap_references() has been called with the same map, references in the copy still point
// into the original tree.
SceneObject* clone_tree(const SceneObject& original, SceneObject* parent, const MakeObject& make, CloneMap& map) {
    SceneObject& root = make(original.name(), parent);
    clone_into(original, root, make, map);
    std::sort(map.pairs.begin(), map.pairs.end());  // find() searches by original
    return &root;
}

void remap_references(const CloneMap& map) {
    for (Component* c : map.components) {
        const RecordInfo* info = registry::of(*c);
        if (!info || !record_has_refs(*info)) continue;
        info->visit(info->from_component(c), [&](const FieldInfo& f, void* p) { remap_value(*f.type, p, map); });
    }
}

// -- Building from entries ------------------------------------------------------------------------

Builder::Builder(World& world, std::string file, ContentProblems& problems, Mode mode, int scene)
    : world_(&world), file_(std::move(file)), problems_(&problems), mode_(mode), scene_(scene) {}

SceneObject& Builder::make(const std::string& name, SceneObject* parent) {
    ++made_;
    if (mode_ == Mode::Staged) return world_->create_staged(name, parent, scene_);
    return world_->create(name, parent);
}

ReadContext Builder::context(const std::string& path) {
    ReadContext ctx;
    ctx.file = file_;
    ctx.object = path;
    ctx.problems = problems_;
    // The references of the whole file collect in refs_ with the address of the field to set, so
    // the objects and fields must stay where they are until resolve().
    ctx.refs = &refs_;
    return ctx;
}

SceneObject* Builder::build(const json& entry, SceneObject* parent, const std::string& parent_path) {
    if (!entry.is_object()) {
        problems_->add({file_, parent_path, "", "an object entry must be a JSON object"});
        return nullptr;
    }
    std::string name = "object";
    if (auto n = entry.find("name"); n != entry.end() && n->is_string()) name = n->get<std::string>();
    const std::string entry_path = parent_path.empty() ? name : parent_path + "/" + name;
    // depth_ counts the levels open around this entry and is raised only after the check: with a
    // cap of 3, an entry on the fourth level finds 3 and is refused. The message is given once per
    // builder, however many entries are too deep.
    if (depth_ >= kMaxDepth) {
        if (!told_depth_)
            problems_->add({file_, parent_path, "children",
                            "objects nest deeper than " + std::to_string(kMaxDepth) + " levels; the deeper ones are left out"});
        told_depth_ = true;
        return nullptr;
    }
    if (made_ >= kMaxObjects) {
        if (!told_objects_)
            problems_->add({file_, entry_path, "",
                            "the file makes more than " + std::to_string(kMaxObjects) + " objects; the rest are left out"});
        told_objects_ = true;
        return nullptr;
    }
    // Lowers depth_ again however build() is left, an exception included. It stands after the
    // checks above, so refused entries do not count.
    struct Deeper {
        int& depth;
        explicit Deeper(int& d) : depth(++d) {}
        ~Deeper() { --depth; }
        Deeper(const Deeper&) = delete;
        Deeper& operator=(const Deeper&) = delete;
    } deeper(depth_);
    deepest_ = std::max(deepest_, depth_);
    SceneObject* o = nullptr;
    bool instance = false;
    if (auto t = entry.find("template"); t != entry.end()) {
        const std::string& path = entry_path;
        if (!t->is_string()) {
            problems_->add({file_, path, "template", "expected the name of a template"});
        } else {
            std::string why;
            AssetRef<Template> tmpl = Assets::load<Template>(t->get<std::string>(), &why);
            if (!tmpl || !tmpl->root()) {
                problems_->add({file_, path, "template", why.empty() ? "template is empty" : why});
            } else if (depth_ - 1 + tmpl->depth() > kMaxDepth) {
                // The template's root takes the level already counted for this entry, hence the
                // minus 1: at depth 3, a template of 2 levels reaches level 4.
                problems_->add({file_, path, "template",
                                "\"" + t->get<std::string>() + "\" nests " + std::to_string(tmpl->depth()) +
                                    " levels deep, past the cap of " + std::to_string(kMaxDepth) + " levels here"});
            } else if (made_ + tmpl->object_count() > kMaxObjects) {
                // Checked before anything is cloned, so a template is placed whole or not at all.
                // Its objects count one by one, because cloning goes through make().
                problems_->add({file_, path, "template",
                                "\"" + t->get<std::string>() + "\" has " + std::to_string(tmpl->object_count()) +
                                    " objects: the file would make more than " + std::to_string(kMaxObjects)});
            } else {
                CloneMap map;
                o = clone_tree(*tmpl->root(), parent, [this](const std::string& n, SceneObject* p) -> SceneObject& {
                    return make(n, p);
                }, map);
                remap_references(map);
                instance = true;
                deepest_ = std::max(deepest_, depth_ - 1 + tmpl->depth());
            }
        }
        if (o && entry.contains("name")) o->set_name(name);
    }
    // Also reached when the template could not be used: a plain object takes its place, so the
    // entry's components and children are still built and its id still resolves. "set" is then
    // refused, because instance stays false.
    if (!o) o = &make(name, parent);
    if (!parent) roots_.push_back(o);
    // Taken from the object and not from entry_path: an instance without a "name" keeps its
    // template's, so under "Room" a template whose root is "Lamp" gives "Room/Lamp", not
    // "Room/object".
    std::string path = parent_path.empty() ? o->name() : parent_path + "/" + o->name();
    apply(entry, *o, path, instance);
    return o;
}

// Serves both whole entries and the ones inside "set". The simple keys come first, then
// components, children and "set", whatever their order in the file, so "set" can also reach
// children this entry has just added.
void Builder::apply(const json& entry, SceneObject& o, const std::string& path, bool instance) {
    // Has to list each key handled here or in build(); one missing from it is reported as unknown
    // before its branch is reached.
    static const char* const keys[] = {"name", "id", "layer", "active", "position", "rotation", "scale",
                                       "components", "children", "template", "set"};
    ReadContext ctx = context(path);
    for (auto it = entry.begin(); it != entry.end(); ++it) {
        const std::string& k = it.key();
        const json& v = it.value();
        if (std::find(std::begin(keys), std::end(keys), k) == std::end(keys)) {
            ctx.error(k, "unknown key (name, id, layer, active, position, rotation, scale, components, children, "
                         "template, set)");
        } else if (k == "name") {
            if (!v.is_string()) ctx.error(k, "expected a text");
        } else if (k == "id") {
            if (!v.is_string() || v.get_ref<const std::string&>().empty()) {
                ctx.error(k, "expected a text");
            } else if (!ids_.emplace(v.get<std::string>(), &o).second) {
                // emplace() leaves the first holder in place, so references to a repeated id go to
                // the first object that used it.
                ctx.error(k, "id \"" + v.get<std::string>() + "\" is used twice in this file");
            }
        } else if (k == "layer") {
            int layer = 0;
            read_value(type_of<int>(), &layer, v, ctx, k);
            if (layer < 0 || layer > 31)
                ctx.error(k, "layer " + std::to_string(layer) + " is outside 0..31");
            else
                o.set_layer(layer);
        } else if (k == "active") {
            bool active = true;
            read_value(type_of<bool>(), &active, v, ctx, k);
            o.set_active(active);
        } else if (k == "position") {
            // Starts from the present value, which for an instance is the template's, so whatever
            // read_value() leaves unwritten keeps it.
            Vec3 p = o.transform().local_position();
            read_value(type_of<Vec3>(), &p, v, ctx, k);
            o.transform().set_local_position(p);
        } else if (k == "rotation") {
            Quat q = o.transform().local_rotation();
            read_value(type_of<Quat>(), &q, v, ctx, k);
            o.transform().set_local_rotation(q);
        } else if (k == "scale") {
            Vec3 s = o.transform().local_scale();
            read_value(type_of<Vec3>(), &s, v, ctx, k);
            o.transform().set_local_scale(s);
        }
    }
    if (auto c = entry.find("components"); c != entry.end()) {
        if (!c->is_array()) {
            ctx.error("components", "expected a list of components");
        } else {
            // One list for the whole array, so an existing component is taken by one entry at
            // most. On an instance with two Light components, the first and second Light entries
            // change them in turn and a third adds a new one.
            std::vector<const Component*> matched;
            for (const json& ce : *c) component(ce, o, path, instance, matched);
        }
    }
    // Children are added beside those an instance already has; changing one of the template's own
    // goes through "set".
    if (auto c = entry.find("children"); c != entry.end()) {
        if (!c->is_array())
            ctx.error("children", "expected a list of objects");
        else
            for (const json& child : *c) build(child, &o, path);
    }
    if (auto s = entry.find("set"); s != entry.end()) {
        if (!instance) {
            ctx.error("set", "only a template instance can set values inside itself");
        } else if (!s->is_object()) {
            ctx.error("set", "expected {\"child/path\": {...}}");
        } else {
            for (auto it = s->begin(); it != s->end(); ++it) {
                SceneObject* target = o.find_child(it.key());
                if (!target) {
                    ctx.error("set", "\"" + it.key() + "\" is not an object of this instance");
                } else if (!it.value().is_object()) {
                    ctx.error("set", "\"" + it.key() + "\" must be an object entry");
                } else if (depth_ >= kMaxDepth) {  // "set" inside "set" nests as deep as the file does
                    ctx.error("set", "nested deeper than " + std::to_string(kMaxDepth) + " levels");
                    break;
                } else {
                    // apply() does not raise depth_ itself as build() does, so it is done here;
                    // otherwise "set" nested in "set" would not run into the cap.
                    ++depth_;
                    apply(it.value(), *target, path + "/" + it.key(), true);
                    --depth_;
                }
            }
        }
    }
}

void Builder::component(const json& entry, SceneObject& o, const std::string& path, bool match,
                        std::vector<const Component*>& matched) {
    ReadContext ctx = context(path);
    if (!entry.is_object()) return ctx.error("components", "each component must be a JSON object");
    auto t = entry.find("type");
    if (t == entry.end() || !t->is_string()) return ctx.error("components", "a component needs a \"type\"");
    const std::string& type = t->get_ref<const std::string&>();
    const RecordInfo* info = registry::find(type);
    if (!info || !info->is_component) return ctx.error(type, "unknown component type");
    Component* c = nullptr;
    if (match)  // a template instance: change the component it already has
        for (auto& existing : o.components())
            if (registry::of(*existing) == info &&
                std::find(matched.begin(), matched.end(), existing.get()) == matched.end()) {
                c = existing.get();
                break;
            }
    if (!c) {
        if (!info->create) return ctx.error(type, "is abstract and cannot be added");
        c = &o.add_component(info->create());
    }
    // New components are noted too; otherwise a second entry of the same type would change the one
    // just added instead of adding its own.
    matched.push_back(c);
    if (auto e = entry.find("enabled"); e != entry.end()) {
        bool enabled = true;
        read_value(type_of<bool>(), &enabled, *e, ctx, type + ".enabled");
        if (auto* b = dynamic_cast<Behaviour*>(c)) b->set_enabled(enabled);
    }
    read_fields(*info, info->from_component(c), entry, ctx, type, {"type", "enabled"});
    // Noted for the checks in resolve(), which wait until references are set. Components cloned
    // from a template that no entry mentions are not noted, so they are not checked there.
    built_.push_back({c, path});
}

Object* Builder::resolve_one(const PendingRef& ref, std::string& why) {
    const std::string& text = ref.text;
    std::string_view object_part = text, type_part;
    // Splits at the last colon: "#door/handle:Light" gives the object part "#door/handle" and the
    // type part "Light". Both are views into ref.text and live no longer than it does.
    if (auto colon = text.rfind(':'); colon != std::string::npos) {
        object_part = std::string_view(text).substr(0, colon);
        type_part = std::string_view(text).substr(colon + 1);
    }
    SceneObject* target = nullptr;
    if (object_part.starts_with("#")) {
        std::string_view rest = object_part.substr(1);
        // Without a slash, find() gives npos and the id is all of rest. "door/handle" gives the id
        // "door", and skipping id.size() + 1 characters further down leaves "handle".
        std::string_view id = rest.substr(0, rest.find('/'));
        auto it = ids_.find(id);
        if (it == ids_.end()) return why = "no object with id \"" + std::string(id) + "\" in this file", nullptr;
        target = it->second;
        if (id.size() < rest.size()) {
            target = target->find_child(rest.substr(id.size() + 1));
            if (!target) return why = "\"" + std::string(object_part) + "\" names no object", nullptr;
        }
    } else if (object_part.starts_with("@")) {
        std::string_view p = object_part.substr(1);
        // The character after the root's name must be a slash, or "Room2/Lamp" would be looked up
        // in a root called "Room". A matching root that lacks the path does not end the search,
        // since another may have the same name.
        for (SceneObject* r : roots_)  // this file's own roots first (not yet linked when staged)
            if (p == r->name() || (p.starts_with(r->name()) && p.size() > r->name().size() &&
                                   p[r->name().size()] == '/')) {
                target = p == r->name() ? r : r->find_child(p.substr(r->name().size() + 1));
                if (target) break;
            }
        // A template's prototypes live apart; its outside references name the game's loaded scenes.
        World* scenes = world_ == &prototype_world() ? World::current() : world_;
        if (!target && scenes) target = scenes->find(p);
        if (!target) return why = "\"" + std::string(p) + "\" is not in the loaded scenes", nullptr;
    } else {
        return why = "\"" + text + "\" is not a reference (\"#id\", \"#id/child\", \"@path\", with \":Type\" for a component)",
               nullptr;
    }
    if (ref.type->kind == Kind::ObjectRef) {
        if (!type_part.empty()) return why = "an object reference names no component type", nullptr;
        return target;
    }
    const RecordInfo* wanted = ref.type->record();
    const RecordInfo* named = nullptr;
    if (!type_part.empty()) {
        named = registry::find(type_part);
        if (!named) return why = "unknown component type \"" + std::string(type_part) + "\"", nullptr;
        if (wanted && !named->derives_from(*wanted)) return why = std::string(type_part) + " is not a " + wanted->name, nullptr;
    }
    // A type in the text narrows the field's own; with neither, the object's first component is
    // taken. from_component() serves as the test, giving null for a component of another type.
    const RecordInfo* look_for = named ? named : wanted;
    for (auto& c : target->components())
        if (!look_for || look_for->from_component(c.get())) return c.get();
    return why = std::string(object_part) + " has no " + (look_for ? look_for->name : "component"), nullptr;
}

void Builder::resolve() {
    for (const PendingRef& ref : refs_) {
        std::string why;
        Object* target = resolve_one(ref, why);
        if (target)
            ref.type->set_ref(ref.field, target);
        else
            problems_->add({file_, ref.object, ref.field_name, why});
    }
    refs_.clear();
    std::vector<CheckProblem> found;
    // A separate loop after the references, because a check may look at them and needs all that
    // resolved to be set.
    for (const Built& b : built_) {
        const RecordInfo* info = registry::of(*b.component);
        // Runs the check of the component's type and those of its bases, but names the component's
        // own type in the message, as that is the one the file uses.
        for (const RecordInfo* r = info; r; r = r->base) {
            if (!r->check) continue;
            found.clear();
            r->check(r->from_component(b.component), found);
            for (CheckProblem& p : found) problems_->add({file_, b.path, info->name + "." + p.field, std::move(p.what)});
        }
    }
    built_.clear();
}

}  // namespace engine::content
