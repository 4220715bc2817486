/*
 * Opens the preferences, seeds the random numbers and steps the world, while a global pointer
 * names the engine that current() returns. Engines nest: each remembers the one before it and puts
 * it back when destroyed, so they must be destroyed in reverse order of creation.
 */
#include "engine/Engine.h"

#include <cassert>
#include <chrono>

#include "engine/math/Random.h"
#include "engine/services/App.h"
#include "engine/services/Log.h"
#include "engine/services/Prefs.h"

namespace engine {

namespace {
Engine* g_engine = nullptr;

std::unique_ptr<Prefs> open_prefs(const EngineSettings& s) {
    if (s.data_directory) App::set_data_directory(*s.data_directory);
    App::ensure_data_directory();
    return std::make_unique<Prefs>(App::data_directory() / "prefs.json");
}
}  // namespace

// prefs_ is declared before world_, so the data directory is settled before the world is built.
Engine::Engine(const EngineSettings& settings) : prefs_(open_prefs(settings)) {
    previous_ = g_engine;
    g_engine = this;
    seed_ = settings.seed ? *settings.seed
                          : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    Random::seed(seed_);
    world_.set_fixed_frame_time(settings.fixed_frame_time);
    // Changes are on disk by the end of the frame that made them.
    world_.add_hook(FramePhase::EndOfFrame, [this] { prefs_->flush(); });
}

Engine::~Engine() {
    prefs_->flush();
    if (g_engine == this) g_engine = previous_;
}

Engine& Engine::current() {
    assert(g_engine && "no engine");
    return *g_engine;
}

bool Engine::exists() { return g_engine != nullptr; }

void Engine::run_frames(int count) {
    // The quit request is checked before each step, so a frame under way is finished first.
    for (int i = 0; i < count && !App::quit_requested(); ++i) world_.step();
}

Prefs& prefs() { return Engine::current().prefs(); }

}  // namespace engine
