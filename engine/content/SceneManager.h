#pragma once
// Scenes by build index: asynchronous single and additive loads with progress and held-back
// activation, unloads, the active scene. One per world (world.extension<SceneManager>()).
//
// A load started in frame N reads and builds the scene during N's scene step (progress 0.9), where
// it waits while activation is held back; it activates in a later frame's scene step at the
// earliest: the scene's objects then get awake()/on_enable(), and start() the frame after.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/content/Problems.h"

namespace engine {

class SceneObject;
class World;
class SceneManager;

struct Scene {
    int id = 0;
    SceneManager* manager = nullptr;

    bool valid() const;
    bool is_loaded() const;
    std::string name() const;
    int build_index() const;  // -1 when not from the build list
    std::filesystem::path file() const;
    friend bool operator==(const Scene& a, const Scene& b) { return a.id == b.id && a.manager == b.manager; }
};

enum class LoadMode { Single, Additive };

class SceneLoad {
public:
    float progress() const { return progress_; }
    bool is_done() const { return done_; }
    bool failed() const { return failed_; }
    bool allow_scene_activation() const { return allow_activation_; }
    void set_allow_scene_activation(bool allow) { allow_activation_ = allow; }
    Scene scene() const { return scene_; }
    const ContentProblems& problems() const { return problems_; }

private:
    friend class SceneManager;
    enum class Step { Build, Activate, Unload, Done };
    Step step_ = Step::Build;
    LoadMode mode_ = LoadMode::Single;
    std::filesystem::path file_;
    int build_index_ = -1;
    uint64_t started_frame_ = 0;
    float progress_ = 0;
    bool done_ = false, failed_ = false, allow_activation_ = true;
    Scene scene_;
    std::vector<SceneObject*> staged_;
    ContentProblems problems_;
};

class SceneManager {
public:
    explicit SceneManager(World& world);
    ~SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    // The build list: <content>/build.json, {"scenes": ["scenes/splash.json", "scenes/main.json", ...]}.
    bool load_build_list(ContentProblems* problems = nullptr);
    void set_build_list(std::vector<std::string> files);
    const std::vector<std::string>& build_list() const { return build_list_; }
    int build_count() const { return static_cast<int>(build_list_.size()); }

    std::shared_ptr<SceneLoad> load_async(int build_index, LoadMode mode = LoadMode::Single);
    std::shared_ptr<SceneLoad> load_file_async(const std::filesystem::path& file, LoadMode mode = LoadMode::Single);
    // Loads and activates at once (tools and tests; never during a frame's update).
    Scene load(int build_index, LoadMode mode = LoadMode::Single, ContentProblems* problems = nullptr);
    Scene load_file(const std::filesystem::path& file, LoadMode mode = LoadMode::Single,
                    ContentProblems* problems = nullptr);
    std::shared_ptr<SceneLoad> unload_async(Scene scene);

    Scene active_scene() const;
    bool set_active_scene(Scene scene);
    int scene_count() const { return static_cast<int>(loaded_.size()); }
    Scene scene_at(int index) const;
    Scene scene_by_name(std::string_view name) const;
    Scene scene_by_build_index(int build_index) const;
    std::vector<SceneObject*> root_objects(Scene scene) const;

    // Scene facts, by id (Scene's members ask these).
    const std::string* name_of(int id) const;
    const std::filesystem::path* file_of(int id) const;
    int build_index_of(int id) const;
    bool loaded(int id) const;

    // Advances every pending load and unload one step (the frame's scene step calls it).
    void step();

private:
    struct Info {
        int id;
        std::string name;
        int build_index;
        std::filesystem::path file;
    };
    std::shared_ptr<SceneLoad> start(const std::filesystem::path& file, int build_index, LoadMode mode);
    void build(SceneLoad& op);
    void activate(SceneLoad& op);
    void unload_now(int id);
    Info* info(int id);
    const Info* info(int id) const;

    World* world_;
    // The file of a build index, inside the content folder; nullopt (logged) otherwise.
    std::optional<std::filesystem::path> build_file(int build_index) const;

    std::vector<std::string> build_list_;
    std::vector<Info> loaded_;  // in load order
    int active_ = 0;
    int next_id_ = 1;
    std::vector<std::shared_ptr<SceneLoad>> pending_;
    uint32_t hook_ = 0;
};

// The current world's scene manager.
SceneManager& scenes();

}  // namespace engine
