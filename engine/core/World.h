#pragma once
// The world: every scene object, the frame loop, time, deferred destruction and routines.
//
// One frame (step):
//   1. input hooks, physics hooks   2. start()        3. update()
//   4. routines resume        5. tween hooks          6. late_update()
//   7. pending destructions, then scene hooks (loads and unloads advance)
//   8. draw hooks, then end-of-frame routines, then end-of-frame hooks (preferences are flushed)
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

namespace engine {

class Behaviour;
class Component;
struct RoutineScheduler;

enum class FramePhase { Input, Physics, Tweens, Scenes, Draw, EndOfFrame };

class World {
public:
    // A world made with make_current false (a store of template prototypes) leaves current() alone.
    explicit World(bool make_current = true);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world frames and routines currently run in: the most recently constructed live one.
    static World* current();

    // Created active, under `parent` (keeping local values) or as a new root.
    SceneObject& create(std::string name, SceneObject* parent = nullptr);
    // Deferred to the end of the frame, or after `delay_seconds` of scaled time.
    void destroy(SceneObject& object, float delay_seconds = 0);
    void destroy(Component& component, float delay_seconds = 0);
    // At once, hooks included: for stores of prototypes, tools and the scene step. While a frame
    // runs behaviours, routines or other hooks, freeing an object would pull it from under the
    // loop, so there it logs an error and is carried out with the frame's pending destructions.
    void destroy_immediately(SceneObject& object);

    // Objects created and components added while a batch is open get their awake()/on_enable()
    // together, in hierarchy order, when the outermost batch closes: loaders build whole trees first.
    class Batch {
    public:
        explicit Batch(World& w) : world_(&w) { ++w.batch_depth_; }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        ~Batch() { world_->end_batch(); }

    private:
        World* world_;
    };
    Batch batch() { return Batch(*this); }

    // A dormant world never wakes its objects: it holds prototypes that are only copied.
    void set_dormant(bool dormant) { dormant_ = dormant; }
    bool dormant() const { return dormant_; }

    // Staged objects are built ahead of time (an asynchronous scene load): they are not found,
    // not woken and not updated until activate_staged() links their roots in, in the given order.
    SceneObject& create_staged(std::string name, SceneObject* parent, int scene);
    void activate_staged(const std::vector<SceneObject*>& roots);

    // Root objects belong to a scene (an id the scene manager hands out; 0 when there is none).
    // New roots join the active one.
    int active_scene_id() const { return active_scene_; }
    void set_active_scene_id(int scene) { active_scene_ = scene; }

    // -- Frames and time -----------------------------------------------------------------------
    // Runs one frame of `real_seconds` (capped at max_frame_time for the game's clock).
    void step(double real_seconds);
    // Runs one frame with the fixed frame time when set, else with the measured real time.
    void step();
    void set_fixed_frame_time(std::optional<double> seconds) { fixed_frame_time_ = seconds; }
    std::optional<double> fixed_frame_time() const { return fixed_frame_time_; }

    float delta_time() const { return delta_; }
    float unscaled_delta_time() const { return unscaled_delta_; }
    double time() const { return time_; }
    double unscaled_time() const { return unscaled_time_; }
    double real_time() const { return real_time_; }
    // Measured wall-clock seconds since the world was made, whatever frame times were passed: what
    // a slow run's frame rate is read from. Never the same twice, so never for game logic.
    double wall_clock_seconds() const;
    double time_since_level_load() const { return time_ - level_load_time_; }
    void mark_level_loaded() { level_load_time_ = time_; }
    float time_scale() const { return time_scale_; }
    void set_time_scale(float scale) { time_scale_ = scale < 0 ? 0 : scale; }
    // Number of the frame being run (1 for the first); 0 before any.
    uint64_t frame_count() const { return frame_count_; }
    static constexpr double max_frame_time = 0.1;

    using HookId = uint32_t;
    HookId add_hook(FramePhase phase, std::function<void()> hook);
    void remove_hook(HookId id);

    // -- Finding ------------------------------------------------------------------------------
    const std::vector<SceneObject*>& roots() const { return roots_; }
    size_t object_count() const { return objects_.size(); }
    // "root/child/grandchild"; the first match at each step.
    SceneObject* find(std::string_view path) const;
    template <class T>
    T* find_first(bool include_inactive = false) const {
        for (SceneObject* r : roots_)
            if (T* t = r->get_component_in_children<T>(include_inactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> find_all(bool include_inactive = false) const {
        std::vector<T*> out;
        for (SceneObject* r : roots_) {
            auto part = r->get_components_in_children<T>(include_inactive);
            out.insert(out.end(), part.begin(), part.end());
        }
        return out;
    }

    RoutineScheduler& routines() { return *routines_; }

    // Per-world state of an engine module (physics, interface, audio...), made on first use and
    // destroyed after the world's objects. T needs a constructor taking World&.
    template <class T>
    T& extension() {
        const size_t id = static_cast<size_t>(extension_id<T>());
        if (id < extensions_.size() && extensions_[id]) return static_cast<Holder<T>&>(*extensions_[id]).value;
        // Made before it is stored: its constructor may make other extensions, growing the list.
        auto made = std::make_unique<Holder<T>>(*this);
        if (id >= extensions_.size()) extensions_.resize(id + 1);
        extensions_[id] = std::move(made);
        return static_cast<Holder<T>&>(*extensions_[id]).value;
    }
    template <class T>
    T* find_extension() const {
        const int id = extension_id<T>();
        if (static_cast<size_t>(id) >= extensions_.size() || !extensions_[static_cast<size_t>(id)]) return nullptr;
        return &static_cast<Holder<T>&>(*extensions_[static_cast<size_t>(id)]).value;
    }

private:
    friend class SceneObject;
    friend class Behaviour;
    friend class Transform;

    struct HolderBase {
        virtual ~HolderBase() = default;
    };
    template <class T>
    struct Holder : HolderBase {
        explicit Holder(World& w) : value(w) {}
        T value;
    };
    static int next_extension_id();
    template <class T>
    static int extension_id() {
        static const int id = next_extension_id();
        return id;
    }

    struct PendingDestroy {
        uint32_t index, generation;
        double due;
        bool component;
    };
    struct Hook {
        HookId id;
        FramePhase phase;
        std::function<void()> fn;
    };

    void end_batch();
    void attach_component(SceneObject& o, Component& c);
    void refresh_active(SceneObject& o);
    void activate(SceneObject& o);
    void deactivate(SceneObject& o);
    void wake(Component& c);
    void enable(Behaviour& b);
    void disable(Behaviour& b);
    void run_hooks(FramePhase phase);
    void run_starts();
    const std::vector<Behaviour*>& behaviour_order();
    void process_destructions();
    void destroy_now(SceneObject& o);
    void destroy_now(Component& c);
    void free_object(SceneObject& o);
    void link(SceneObject& o, SceneObject* parent, size_t index_hint);
    void unlink(SceneObject& o);

    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::vector<SceneObject*> roots_;
    std::vector<Behaviour*> order_;
    std::vector<Behaviour*> update_order_;       // order_ without those found to have no update()
    std::vector<Behaviour*> late_update_order_;  // likewise for late_update()
    bool order_dirty_ = true;
    std::vector<Ref<Behaviour>> start_queue_;
    std::vector<PendingDestroy> pending_destroy_;
    int batch_depth_ = 0;
    std::vector<Ref<SceneObject>> batch_objects_;
    std::vector<Ref<Component>> batch_components_;
    std::vector<Hook> hooks_;
    HookId next_hook_ = 1;
    std::unique_ptr<RoutineScheduler> routines_;
    std::vector<std::unique_ptr<HolderBase>> extensions_;
    World* previous_current_ = nullptr;
    bool dormant_ = false;
    bool is_current_ = false;
    bool in_frame_loop_ = false;  // a phase of step() that holds objects is running
    int active_scene_ = 0;

    std::optional<double> fixed_frame_time_;
    std::optional<int64_t> last_clock_ns_;
    int64_t created_ns_ = 0;
    float delta_ = 0, unscaled_delta_ = 0, time_scale_ = 1;
    double time_ = 0, unscaled_time_ = 0, real_time_ = 0, level_load_time_ = 0;
    uint64_t frame_count_ = 0;
};

// Shorthands for game code: the current world.
void destroy(SceneObject& object, float delay_seconds = 0);
void destroy(Component& component, float delay_seconds = 0);

}  // namespace engine
