/*
 * Loads template files into a separate dormant world and copies the trees found there into live
 * worlds. A load parses the file, builds the tree, resolves its references and records the root as
 * a handle; instantiating looks that handle up and clones the tree. The prototypes therefore have
 * to outlive the copying, and the Template's destructor is what removes its tree.
 */
#include "engine/content/Template.h"

#include <exception>
#include <set>
#include <string>

#include "engine/assets/Assets.h"
#include "engine/content/Builder.h"
#include "engine/core/World.h"
#include "engine/reflect/Registration.h"
#include "engine/services/SafeFile.h"

namespace engine {

// Lives to the end of the process, so cached templates can always drop their trees.
World& prototype_world() {
    static World* world = [] {
        auto* w = new World(false);
        w->set_dormant(true);
        return w;
    }();
    return *world;
}

// The handle is looked up again instead of keeping a pointer, so a tree that is already gone gives
// null and is not destroyed twice.
Template::~Template() {
    if (auto* r = static_cast<SceneObject*>(detail::lookup_handle(root_index_, root_generation_)))
        prototype_world().destroy_immediately(*r);
}

const SceneObject* Template::root() const {
    return static_cast<const SceneObject*>(detail::lookup_handle(root_index_, root_generation_));
}

// A template file is one object entry, the root of the template's tree.
std::shared_ptr<Asset> load_template(const AssetFile& file, std::string& error) {
    static std::set<std::string> loading;  // a template that contains itself would never end
    // Tested before the insert: with 32 names in the set, a further nested file is refused and
    // leaves nothing to remove.
    if (loading.size() >= Template::kMaxNesting) {  // each level is a load on the stack
        error = "templates placed inside templates nest deeper than " + std::to_string(Template::kMaxNesting) + " files";
        return nullptr;
    }
    // This must return before the guard below exists, otherwise the guard would erase the name
    // that the outer load of the same file still needs.
    if (!loading.insert(file.name).second) {
        error = "template \"" + file.name + "\" contains itself";
        return nullptr;
    }
    // Removes the name on every way out, exceptions included, so a failed load can be tried again.
    struct Done {
        std::string name;
        ~Done() { loading.erase(name); }
    } done{file.name};

    std::string read_error;
    auto text = read_file(file.path, &read_error);
    if (!text) return error = read_error, nullptr;
    content::json doc;
    try {
        if (!content::parse_json(*text, doc, error)) return nullptr;
    } catch (const std::exception& e) {  // the JSON library's other errors, e.g. a number too large
        error = std::string("not valid JSON: ") + e.what();
        return nullptr;
    }
    if (!doc.is_object()) return error = "a template file holds one object entry", nullptr;

    auto t = std::make_shared<Template>();
    // Problems with the entry's contents are collected in the template and do not fail the load,
    // so even a template without a root is returned.
    content::Builder builder(prototype_world(), file.path.string(), t->problems_, content::Builder::Mode::Live, 0);
    SceneObject* root = builder.build(doc, nullptr, "");
    builder.resolve();
    if (root) {
        t->root_index_ = root->handle_index();
        t->root_generation_ = root->handle_generation();
        t->object_count_ = builder.objects_made();
        t->depth_ = builder.deepest();
    }
    t->problems_.log();
    return t;
}

ZELK_REGISTRATION(TemplateFiles) { Assets::register_type({"Template", "templates", {".json"}, &load_template}); }

SceneObject* instantiate(World& world, const SceneObject& original, SceneObject* parent) {
    content::CloneMap map;
    SceneObject* root;
    {
        // The batch ends with this block, after the references are remapped and before the caller
        // gets the root.
        auto batch = world.batch();
        root = content::clone_tree(
            original, parent, [&world](const std::string& n, SceneObject* p) -> SceneObject& { return world.create(n, p); },
            map);
        // Needs the finished map: a reference may point to an object that was cloned later than
        // the one holding it.
        content::remap_references(map);
    }
    return root;
}

SceneObject* instantiate(const SceneObject& original, SceneObject* parent) {
    // With a null parent there must be a current world, as it is dereferenced unchecked.
    World& world = parent ? parent->world() : *World::current();
    return instantiate(world, original, parent);
}

SceneObject* instantiate(const Template& original, SceneObject* parent) {
    const SceneObject* root = original.root();
    if (!root) return nullptr;
    return instantiate(parent ? parent->world() : *World::current(), *root, parent);
}

}  // namespace engine
