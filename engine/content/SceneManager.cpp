/*
 * Loads, activates and unloads scenes, and answers queries about those loaded. Asynchronous calls
 * queue a SceneLoad in pending_, and the hook in the Scenes phase advances each one: build creates
 * staged objects, and activate later records the scene in loaded_ and brings them to life.
 * load_file runs both stages at once, outside the queue. Scene is only a handle of id and manager,
 * so its getters look up loaded_ each time. Changes to active_ are passed on to the world, which
 * keeps its own copy of the id.
 */
#include "engine/content/SceneManager.h"

#include <algorithm>

#include "engine/assets/Assets.h"
#include "engine/content/Builder.h"
#include "engine/content/ContentPath.h"
#include "engine/content/Json.h"
#include "engine/core/World.h"
#include "engine/services/Log.h"
#include "engine/services/SafeFile.h"

namespace engine {

namespace fs = std::filesystem;

// Tests the handle alone; after an unload it can still be valid while is_loaded is false.
bool Scene::valid() const { return manager && id != 0; }
bool Scene::is_loaded() const { return manager && manager->loaded(id); }
std::string Scene::name() const {
    const std::string* n = manager ? manager->name_of(id) : nullptr;
    return n ? *n : std::string();
}
// -1 means either that the scene is not loaded or that the build list does not name it.
int Scene::build_index() const { return manager ? manager->build_index_of(id) : -1; }
std::filesystem::path Scene::file() const {
    const std::filesystem::path* f = manager ? manager->file_of(id) : nullptr;
    return f ? *f : std::filesystem::path();
}

// Needs a current world, since the pointer is dereferenced unchecked.
SceneManager& scenes() { return World::current()->extension<SceneManager>(); }

SceneManager::SceneManager(World& world) : world_(&world) {
    hook_ = world.add_hook(FramePhase::Scenes, [this] { step(); });
}

SceneManager::~SceneManager() = default;  // the world (and its hooks) goes with it

// -- Build list -----------------------------------------------------------------------------------

bool SceneManager::load_build_list(ContentProblems* problems) {
    ContentProblems local;
    ContentProblems& out = problems ? *problems : local;
    fs::path file = Assets::root() / "build.json";
    std::string error;
    auto text = read_file(file, &error);
    content::json doc;
    bool ok = text && content::parse_json(*text, doc, error);
    // is_object is tested first, so the lookups by key run only on an object.
    if (ok && (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array())) {
        ok = false;
        error = "expected {\"scenes\": [\"scenes/splash.json\", ...]}";
    }
    if (!ok) {
        out.add({file.string(), "", "", error});
        if (!problems) local.log();
        return false;
    }
    std::vector<std::string> list;
    const auto& entries = doc["scenes"];
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto& e = entries[i];
        std::string field = "scenes[" + std::to_string(i) + "]";
        if (!e.is_string()) {
            out.add({file.string(), "", field, "expected a scene file name"});
            continue;
        }
        // Kept even when refused, so the indices after it stay those of the file.
        list.push_back(e.get<std::string>());
        std::string refused;
        const std::optional<fs::path> path = resolve_content_path(Assets::root(), list.back(), &refused);
        if (!path)
            out.add({file.string(), "", field, refused});
        else if (!fs::is_regular_file(*path))
            out.add({file.string(), "", field, "no scene file " + path->string()});
    }
    // Replaced only once the file has parsed, so an unreadable build.json leaves the previous list
    // in place. Bad entries do not prevent the replacement.
    build_list_ = std::move(list);
    if (!problems) local.log();
    return out.empty();
}

void SceneManager::set_build_list(std::vector<std::string> files) { build_list_ = std::move(files); }

std::optional<fs::path> SceneManager::build_file(int build_index) const {
    if (build_index < 0 || build_index >= build_count()) {
        Log::error("no scene with build index ", build_index, " (the build list has ", build_count(), ")");
        return std::nullopt;
    }
    std::string refused;
    // Resolved again at each load, because set_build_list accepts names without checking them.
    std::optional<fs::path> path =
        resolve_content_path(Assets::root(), build_list_[static_cast<size_t>(build_index)], &refused);
    if (!path) Log::error("build list scene ", build_index, " is not loaded: ", refused);
    return path;
}

// -- Loading --------------------------------------------------------------------------------------

std::shared_ptr<SceneLoad> SceneManager::start(const fs::path& file, int build_index, LoadMode mode) {
    // Only queues the request. Reading and building the file happen later, in one go inside
    // step().
    auto op = std::make_shared<SceneLoad>();
    op->file_ = file;
    op->build_index_ = build_index;
    op->mode_ = mode;
    op->started_frame_ = world_->frame_count();
    pending_.push_back(op);
    return op;
}

std::shared_ptr<SceneLoad> SceneManager::load_async(int build_index, LoadMode mode) {
    const std::optional<fs::path> path = build_file(build_index);
    if (!path) {
        auto op = std::make_shared<SceneLoad>();
        // The caller gets a finished, failed operation instead of null, so it can poll the result
        // as usual. It never enters pending_.
        op->done_ = op->failed_ = true;
        op->step_ = SceneLoad::Step::Done;
        return op;
    }
    return start(*path, build_index, mode);
}

std::shared_ptr<SceneLoad> SceneManager::load_file_async(const fs::path& file, LoadMode mode) {
    // A file that the build list names keeps its build index.
    for (size_t i = 0; i < build_list_.size(); ++i) {
        std::error_code ec;
        const std::optional<fs::path> listed = resolve_content_path(Assets::root(), build_list_[i]);
        // With an error code, equivalent returns false for a missing file instead of throwing.
        // Comparing on disk also matches different spellings of the same path.
        if (listed && fs::equivalent(*listed, file, ec))
            return start(file, static_cast<int>(i), mode);
    }
    return start(file, -1, mode);
}

void SceneManager::build(SceneLoad& op) {
    std::string error;
    auto text = read_file(op.file_, &error);
    content::json doc;
    if (!text || !content::parse_json(*text, doc, error) || !doc.is_object()) {
        // An empty error means the text parsed but its top level is not an object.
        op.problems_.add({op.file_.string(), "", "", error.empty() ? "a scene file is {\"objects\": [...]}" : error});
        op.problems_.log();
        // Failing here comes before an id is taken, so op.scene_ is left unset and no objects
        // exist to clean up.
        op.failed_ = op.done_ = true;
        op.step_ = SceneLoad::Step::Done;
        return;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "objects") op.problems_.add({op.file_.string(), "", it.key(), "unknown key (objects)"});
    int id = next_id_++;
    op.scene_ = Scene{id, this};
    content::Builder builder(*world_, op.file_.string(), op.problems_, content::Builder::Mode::Staged, id);
    auto objects = doc.find("objects");
    if (objects != doc.end() && objects->is_array()) {
        // A bad entry adds problems but does not fail the load; the remaining entries are still
        // built.
        for (const auto& entry : *objects) builder.build(entry, nullptr, "");
    } else if (objects != doc.end()) {
        op.problems_.add({op.file_.string(), "", "objects", "expected a list of objects"});
    }
    // Must wait for the whole list, so that an entry can refer to an object that comes later in
    // the file.
    builder.resolve();
    op.staged_ = builder.roots();
    op.problems_.log();
    // Progress rests at 0.9 while the operation waits for permission to activate.
    op.progress_ = 0.9f;
    op.step_ = SceneLoad::Step::Activate;
}

void SceneManager::activate(SceneLoad& op) {
    if (op.mode_ == LoadMode::Single) {
        // The ids are copied first because unload_now erases from loaded_. With scenes 1 and 2
        // loaded and 1 active, loading 3 as Single moves active_ to 2, then to 0, and below to 3.
        std::vector<int> others;
        for (const Info& i : loaded_)
            if (i.id != op.scene_.id) others.push_back(i.id);
        for (int id : others) unload_now(id);
    }
    // Only objects that survived since the build (nothing else may have touched them, but be sure).
    std::vector<SceneObject*> roots;
    for (SceneObject* r : op.staged_)
        if (r && !r->destroy_pending()) roots.push_back(r);
    // Recorded, and made active where needed, before activate_staged, so that the scene can
    // already be looked up during activation. The name is the file stem: "scenes/street.json"
    // gives "street".
    loaded_.push_back({op.scene_.id, op.file_.stem().string(), op.build_index_, op.file_});
    if (op.mode_ == LoadMode::Single || active_ == 0) {
        active_ = op.scene_.id;
        world_->set_active_scene_id(active_);
    }
    world_->mark_level_loaded();
    world_->activate_staged(roots);
    op.staged_.clear();
    op.progress_ = 1;
    op.done_ = true;
    op.step_ = SceneLoad::Step::Done;
}

Scene SceneManager::load(int build_index, LoadMode mode, ContentProblems* problems) {
    const std::optional<fs::path> path = build_file(build_index);
    if (!path) return {};
    // Only the path is passed on; load_file_async finds the build index again by matching it
    // against the list.
    return load_file(*path, mode, problems);
}

Scene SceneManager::load_file(const fs::path& file, LoadMode mode, ContentProblems* problems) {
    auto op = load_file_async(file, mode);
    // Taken off the queue at once, or step() would process it as well. Running the stages directly
    // also skips the frame wait and the allow_activation_ test.
    pending_.erase(std::remove(pending_.begin(), pending_.end(), op), pending_.end());
    build(*op);
    if (!op->failed()) activate(*op);
    if (problems)
        for (auto& p : op->problems().all()) problems->add(p);
    // After a failed build this is the handle that build never filled in.
    return op->scene();
}

std::shared_ptr<SceneLoad> SceneManager::unload_async(Scene scene) {
    auto op = std::make_shared<SceneLoad>();
    op->scene_ = scene;
    op->step_ = SceneLoad::Step::Unload;
    if (!loaded(scene.id)) {
        Log::warning("unload: scene ", scene.id, " is not loaded");
        op->done_ = op->failed_ = true;
        op->step_ = SceneLoad::Step::Done;
        return op;
    }
    // Objects stay until a later step() reaches the operation. Queuing a scene twice does no harm:
    // the second pass finds nothing left and still completes.
    pending_.push_back(op);
    return op;
}

void SceneManager::unload_now(int id) {
    // Scene steps run after the frame's destructions, a safe point to destroy at once.
    std::vector<SceneObject*> roots;
    // Collected first, so the walk over the world's roots is over before destruction begins.
    for (SceneObject* r : world_->roots())
        if (r->scene() == id) roots.push_back(r);
    for (SceneObject* r : roots) world_->destroy_immediately(*r);
    loaded_.erase(std::remove_if(loaded_.begin(), loaded_.end(), [&](const Info& i) { return i.id == id; }),
                  loaded_.end());
    if (active_ == id) {
        // activate appends to loaded_, so the front is the scene that has been loaded longest. 0
        // means no scene is active.
        active_ = loaded_.empty() ? 0 : loaded_.front().id;
        world_->set_active_scene_id(active_);
    }
}

void SceneManager::step() {
    // The copy keeps the loop valid when pending_ grows, and its shared pointers keep each
    // operation alive. Loads queued meanwhile wait for the next call.
    auto ops = pending_;  // steps may start new loads
    for (auto& op : ops) {
        switch (op->step_) {
            case SceneLoad::Step::Build: build(*op); break;
            case SceneLoad::Step::Activate:
                // Each call advances an operation by one stage. One queued in frame 10 and built
                // in that frame's Scenes phase activates in frame 11 at the earliest. While
                // activation is withheld it stays pending, without holding up the others.
                if (op->allow_activation_ && world_->frame_count() > op->started_frame_) activate(*op);
                break;
            case SceneLoad::Step::Unload:
                unload_now(op->scene_.id);
                op->progress_ = 1;
                op->done_ = true;
                op->step_ = SceneLoad::Step::Done;
                break;
            case SceneLoad::Step::Done: break;
        }
    }
    std::erase_if(pending_, [](auto& op) { return op->is_done(); });
}

// -- Queries --------------------------------------------------------------------------------------

SceneManager::Info* SceneManager::info(int id) {
    for (Info& i : loaded_)
        if (i.id == id) return &i;
    return nullptr;
}
const SceneManager::Info* SceneManager::info(int id) const {
    for (const Info& i : loaded_)
        if (i.id == id) return &i;
    return nullptr;
}

bool SceneManager::loaded(int id) const { return info(id) != nullptr; }
const std::string* SceneManager::name_of(int id) const {
    const Info* i = info(id);
    return i ? &i->name : nullptr;
}
const std::filesystem::path* SceneManager::file_of(int id) const {
    const Info* i = info(id);
    return i ? &i->file : nullptr;
}
int SceneManager::build_index_of(int id) const {
    const Info* i = info(id);
    return i ? i->build_index : -1;
}

// The handle stores a non-const manager, hence the cast here and in the lookups below.
Scene SceneManager::active_scene() const { return active_ ? Scene{active_, const_cast<SceneManager*>(this)} : Scene{}; }

bool SceneManager::set_active_scene(Scene scene) {
    // Ids are unique only within one manager, so a handle from another world could match a wrong
    // scene by number.
    if (scene.manager != this || !loaded(scene.id)) return false;
    active_ = scene.id;
    world_->set_active_scene_id(active_);
    return true;
}

Scene SceneManager::scene_at(int index) const {
    // The index is the position in load order, not the build index, and it shifts down when an
    // earlier scene is unloaded.
    if (index < 0 || index >= scene_count()) return {};
    return Scene{loaded_[static_cast<size_t>(index)].id, const_cast<SceneManager*>(this)};
}

Scene SceneManager::scene_by_name(std::string_view name) const {
    // Files in different folders can share a stem; the one loaded first wins.
    for (const Info& i : loaded_)
        if (i.name == name) return Scene{i.id, const_cast<SceneManager*>(this)};
    return {};
}

Scene SceneManager::scene_by_build_index(int build_index) const {
    // Passing -1 finds the first loaded scene that the build list does not name.
    for (const Info& i : loaded_)
        if (i.build_index == build_index) return Scene{i.id, const_cast<SceneManager*>(this)};
    return {};
}

std::vector<SceneObject*> SceneManager::root_objects(Scene scene) const {
    std::vector<SceneObject*> out;
    for (SceneObject* r : world_->roots())
        if (r->scene() == scene.id) out.push_back(r);
    return out;
}

}  // namespace engine
