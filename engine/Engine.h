#pragma once
// The composition root: one world, the stored preferences and the settings a run starts with.
// Executables and tests make one; game code reaches it through Engine::current().
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "engine/core/World.h"

namespace engine {

class Prefs;

struct EngineSettings {
    std::optional<std::filesystem::path> data_directory;  // default: App::data_directory()
    std::optional<uint64_t> seed;                         // default: from the clock
    std::optional<double> fixed_frame_time;               // headless runs use one
};

class Engine {
public:
    explicit Engine(const EngineSettings& settings = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& current();
    static bool exists();

    World& world() { return world_; }
    Prefs& prefs() { return *prefs_; }
    uint64_t seed() const { return seed_; }

    void run_frames(int count);

private:
    std::unique_ptr<Prefs> prefs_;
    World world_;
    uint64_t seed_ = 0;
    Engine* previous_ = nullptr;
};

// The stored preferences of the current engine.
Prefs& prefs();

}  // namespace engine
