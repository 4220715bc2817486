#pragma once
// Internal to the engine: the world's lists of waiting routines.
#include <cstdint>
#include <vector>

#include "engine/core/Routine.h"

namespace engine {

class Behaviour;
class World;

struct RoutineScheduler {
    struct Entry {
        uint32_t index, generation;
    };
    explicit RoutineScheduler(World& w) : world(&w) {}
    ~RoutineScheduler();

    RoutineHandle start(Behaviour& owner, Routine::Handle h);
    void run_waits();        // the routine phase
    void run_end_of_frame();
    size_t waiting_count() const { return waiting.size() + end_of_frame.size(); }

    World* world;
    std::vector<Entry> waiting;       // in the order the routines began waiting
    std::vector<Entry> end_of_frame;
};

namespace detail {
void stop_routine(RoutineHandle h);
void stop_routines_of(Behaviour& owner);
}  // namespace detail

}  // namespace engine
