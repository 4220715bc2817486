/*
 * Keeps one process-wide set of services, built with offline implementations on first use, and
 * ties them to the frames of the world in use. Asking for haptics, analytics or the bridge first
 * gives the current world, if there is one, a clock whose hook runs the analytics and bridge work
 * in its input phase. Installing a service destroys the one it replaces, so a reference obtained
 * earlier must not be kept across install() or reset().
 */
#include "engine/external/Services.h"

#include "engine/core/World.h"
#include "engine/external/EventLog.h"
#include "engine/external/OfflineAnalytics.h"
#include "engine/external/PublisherSimulator.h"
#include "engine/external/OfflineHaptics.h"

namespace engine {

namespace {

// The log is declared first because members are built in order and destroyed in reverse: the
// services receive it while being built, and it outlives them.
struct Registry {
    EventLog events;
    std::unique_ptr<Haptics> haptics = std::make_unique<OfflineHaptics>(events);
    std::unique_ptr<Analytics> analytics = std::make_unique<OfflineAnalytics>(events);
    std::unique_ptr<PublisherBridge> bridge = std::make_unique<PublisherSimulator>(events);
};

Registry& registry() {
    static Registry r;
    return r;
}

// Per world: runs the services' frame work at the start of each of its frames.
class ServiceClock {
public:
    explicit ServiceClock(World& world) : world_(&world) {
        // Looks the services up again each frame, so one installed later is driven by worlds
        // already attached.
        hook_ = world.add_hook(FramePhase::Input, [this] {
            const uint64_t frame = world_->frame_count();
            registry().analytics->on_frame(frame);
            registry().bridge->deliver_messages(frame);
        });
    }
    // The hook captures this, so it is removed before the clock goes away.
    ~ServiceClock() {
        world_->remove_hook(hook_);
        const uint64_t last = world_->frame_count();
        registry().analytics->on_frames_restarted(last);
        registry().bridge->on_frames_restarted(last);
    }
    ServiceClock(const ServiceClock&) = delete;
    ServiceClock& operator=(const ServiceClock&) = delete;

private:
    World* world_;
    World::HookId hook_ = 0;
};

void follow_current_world() {
    if (World* w = World::current()) w->extension<ServiceClock>();
}

}  // namespace

namespace Services {

Haptics& haptics() {
    follow_current_world();
    return *registry().haptics;
}

Analytics& analytics() {
    follow_current_world();
    return *registry().analytics;
}

PublisherBridge& bridge() {
    follow_current_world();
    return *registry().bridge;
}

EventLog& events() { return registry().events; }

void install(std::unique_ptr<Haptics> haptics) {
    registry().haptics = haptics ? std::move(haptics) : std::make_unique<OfflineHaptics>(registry().events);
}

void install(std::unique_ptr<Analytics> analytics) {
    registry().analytics = analytics ? std::move(analytics) : std::make_unique<OfflineAnalytics>(registry().events);
}

void install(std::unique_ptr<PublisherBridge> bridge) {
    registry().bridge = bridge ? std::move(bridge) : std::make_unique<PublisherSimulator>(registry().events);
}

void attach(World& world) { world.extension<ServiceClock>(); }

void reset() {
    Registry& r = registry();
    r.events.clear();
    r.events.set_file({});
    r.events.set_writing(true);
    r.events.set_memory_limit(EventLog::memory_limit);
    // The typed empty pointers choose the overload; a bare nullptr would match all three.
    install(std::unique_ptr<Haptics>());
    install(std::unique_ptr<Analytics>());
    install(std::unique_ptr<PublisherBridge>());
}

}  // namespace Services

}  // namespace engine
