#pragma once
// Object templates: a tree of objects with their components, authored once (templates/*.json) and
// copied into the scene as often as needed. References inside a copy point into the copy;
// references to objects outside the template stay as they were.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/assets/Asset.h"
#include "engine/content/Problems.h"

namespace engine {

class SceneObject;
class World;

class Template : public Asset {
public:
    static constexpr std::string_view asset_type = "Template";
    // Templates placed inside templates inside templates...: files deep.
    static constexpr size_t kMaxNesting = 32;
    ~Template() override;

    // The prototype tree, kept in a dormant world of its own: never woken, never updated.
    const SceneObject* root() const;
    // What was wrong in the file (already logged); the template holds what could be read.
    const ContentProblems& problems() const { return problems_; }
    // The objects one copy makes, and how deep they nest (1: the root alone).
    size_t object_count() const { return object_count_; }
    int depth() const { return depth_; }

private:
    friend std::shared_ptr<Asset> load_template(const struct AssetFile&, std::string&);
    friend class TemplateBuilder;
    uint32_t root_index_ = 0, root_generation_ = 0;
    ContentProblems problems_;
    size_t object_count_ = 0;
    int depth_ = 0;
};

// A copy of the template under `parent` (or as a root of the world's active scene). Its hooks run
// as for any object created during a frame: awake()/on_enable() at once, start() next frame.
SceneObject* instantiate(const Template& original, SceneObject* parent = nullptr);
// The same for any object tree.
SceneObject* instantiate(const SceneObject& original, SceneObject* parent = nullptr);
SceneObject* instantiate(World& world, const SceneObject& original, SceneObject* parent);

// The store all templates' prototypes live in.
World& prototype_world();

}  // namespace engine
