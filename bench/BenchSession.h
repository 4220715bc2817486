#pragma once
// A headless game on the shipped content for the benchmarks, with a data folder of its own that is
// removed afterwards, and the way the game starts a level: inside the main scene, start pressed,
// until the play mode.
#include <filesystem>
#include <system_error>

#include "engine/Engine.h"
#include "engine/assets/Assets.h"
#include "engine/content/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/external/Services.h"
#include "engine/input/Input.h"
#include "engine/services/Log.h"
#include "game/GameControl.h"
#include "game/LevelManager.h"
#include "game/UIControl.h"

namespace zelk::bench {

inline const std::filesystem::path kContent = std::filesystem::path(ZELK_SOURCE_DIR) / "content";

struct Session {
    Session(const char* name, int width, int height)
        : data(std::filesystem::temp_directory_path() / name), engine(settings_for(data)) {
        engine::Services::attach(engine.world());
        engine::Screen::set_size(width, height);
        input = &engine::TestInputSource::install(engine.world());
    }
    ~Session() {
        engine::Assets::set_root("content");
        std::error_code ec;
        std::filesystem::remove_all(data, ec);
    }
    static engine::EngineSettings settings_for(const std::filesystem::path& data) {
        engine::Log::set_console_enabled(false);
        std::filesystem::create_directories(data);
        engine::Assets::set_root(kContent);
        engine::EngineSettings settings;
        settings.data_directory = data;
        settings.fixed_frame_time = 1.0 / 60;
        settings.seed = 1;
        return settings;
    }
    // Plays `level` inside the main scene, presses start and waits for the play mode; false when it
    // never comes.
    bool play(const std::filesystem::path& level) {
        engine::World& world = engine.world();
        world.extension<engine::SceneManager>().load_build_list();
        if (!play_level_alone(world, level)) return false;
        for (int i = 0; i < 600 && !(UIControl::inst && LevelManager::SceneLoaded()); ++i) world.step();
        engine.run_frames(90);
        if (!UIControl::inst) return false;
        UIControl::inst->StartLevel();
        for (int i = 0; i < 600 && GameControl::currentMode() != GameControl::GameMode::Scanning; ++i) world.step();
        return GameControl::currentMode() == GameControl::GameMode::Scanning;
    }

    std::filesystem::path data;
    engine::Engine engine;
    engine::TestInputSource* input = nullptr;
};

}  // namespace zelk::bench
