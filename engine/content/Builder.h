#pragma once
// Internal to engine/content: builds objects from scene and template entries, and copies trees.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/content/Json.h"
#include "engine/content/Problems.h"
#include "engine/content/ValueCodec.h"

namespace engine {
class SceneObject;
class World;
}

namespace engine::content {

using MakeObject = std::function<SceneObject&(const std::string& name, SceneObject* parent)>;

// Source → copy of every object and component of a copied tree, sorted by source.
struct CloneMap {
    std::vector<std::pair<const Object*, Object*>> pairs;
    std::vector<Component*> components;  // the copies, for remapping
    Object* find(const Object* original) const;
};
SceneObject* clone_tree(const SceneObject& original, SceneObject* parent, const MakeObject& make, CloneMap& map);
// Points references that name an original at its copy.
void remap_references(const CloneMap& map);

class Builder {
public:
    // Caps on what one scene or template file builds, templates it places included: deeper
    // nesting would overflow the stack of every walk over the tree, and a few templates nesting
    // each other tenfold would make millions of objects.
    static constexpr int kMaxDepth = 256;
    static constexpr size_t kMaxObjects = 20000;

    enum class Mode { Live, Staged };
    Builder(World& world, std::string file, ContentProblems& problems, Mode mode, int scene);

    // One object entry (and its subtree) under parent.
    SceneObject* build(const json& entry, SceneObject* parent, const std::string& parent_path);
    // Resolves the references read so far; call once every object exists.
    void resolve();
    const std::vector<SceneObject*>& roots() const { return roots_; }
    // Objects made so far, and the depth of the deepest (1 for a root).
    size_t objects_made() const { return made_; }
    int deepest() const { return deepest_; }

private:
    SceneObject& make(const std::string& name, SceneObject* parent);
    void apply(const json& entry, SceneObject& o, const std::string& path, bool instance);
    void component(const json& entry, SceneObject& o, const std::string& path, bool match,
                   std::vector<const Component*>& matched);
    ReadContext context(const std::string& path);
    Object* resolve_one(const PendingRef& ref, std::string& why);

    World* world_;
    std::string file_;
    ContentProblems* problems_;
    Mode mode_;
    int scene_;
    std::map<std::string, SceneObject*, std::less<>> ids_;
    std::vector<PendingRef> refs_;
    struct Built {
        Component* component;
        std::string path;
    };
    std::vector<Built> built_;  // components read from this file, for the types' own checks
    std::vector<SceneObject*> roots_;
    size_t made_ = 0;
    int depth_ = 0, deepest_ = 0;  // of the entry being built
    bool told_depth_ = false, told_objects_ = false;
};

}  // namespace engine::content
