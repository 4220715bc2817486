#pragma once
// A shipped level played in process on the shipped content, headless, with a data folder of its
// own: load it, press start and wait until the first play mode.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/assets/Assets.h"
#include "engine/camera/Camera.h"
#include "engine/content/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/external/Services.h"
#include "engine/input/Input.h"
#include "engine/services/Log.h"
#include "game/GameControl.h"
#include "game/LevelManager.h"
#include "game/UIControl.h"
#include "tests/support/TempDir.h"

namespace zelk::test {

class ShippedLevel {
public:
    static std::filesystem::path content() { return std::filesystem::path(ZELK_SOURCE_DIR) / "content"; }

    // `before_load` runs once the engine exists (to set preferences, say).
    explicit ShippedLevel(const std::string& scene, int width = 1080, int height = 2400,
                          const std::function<void()>& before_load = {}) {
        engine::Services::reset();
        engine::Assets::set_root(content());
        engine::EngineSettings settings;
        settings.data_directory = dir.path();
        settings.fixed_frame_time = 1.0 / 60;
        settings.seed = 1;
        engine_ = std::make_unique<engine::Engine>(settings);
        engine::Services::attach(world());
        engine::Screen::set_size(width, height);
        input = &engine::TestInputSource::install(world());
        if (before_load) before_load();
        // As `zelk --scene` plays a level: with the main scene, whose sequencer loads the level.
        // Any other scene loads on its own, without the build list (the splash loads nothing then).
        engine::SceneManager& scenes = world().extension<engine::SceneManager>();
        if (scene_file_holds_level(content() / scene)) {
            scenes.load_build_list();
            EXPECT_TRUE(play_level_alone(world(), content() / scene));
        } else {
            scenes.load_file(content() / scene);
        }
        frames(95);  // the characters are set up by now
    }
    ~ShippedLevel() {
        engine_.reset();
        LevelManager::standaloneScene.clear();
        engine::Services::reset();
        engine::Assets::set_root("content");
    }

    engine::World& world() { return engine_->world(); }
    void frames(int n) { engine_->run_frames(n); }

    // Presses start and waits for the play mode; false when it never comes.
    bool play() {
        if (!UIControl::inst) return false;
        UIControl::inst->StartLevel();
        for (int i = 0; i < 900 && GameControl::currentMode() == GameMode::Waiting; ++i) frames(1);
        frames(30);
        return GameControl::currentMode() != GameMode::Waiting;
    }

    engine::Camera* camera() { return engine::Camera::main(world()); }

    engine::test::TempDir dir;
    engine::LogCapture log;
    std::unique_ptr<engine::Engine> engine_;
    engine::TestInputSource* input = nullptr;
};

inline const char* const kShippedLevels[] = {"scenes/level-01.json", "scenes/level-02.json", "scenes/level-03.json",
                                             "scenes/level-boss-01.json", "scenes/level-boss-02.json",
                                             "scenes/level-boss-03.json", "scenes/level-jammers-01.json",
                                             "scenes/street-04.json", "scenes/street-05.json",
                                             "scenes/market-01.json", "scenes/market-02.json", "scenes/market-03.json",
                                             "scenes/market-04.json", "scenes/plaza-01.json", "scenes/plaza-02.json",
                                             "scenes/plaza-03.json", "scenes/harbour-01.json", "scenes/harbour-02.json",
                                             "scenes/harbour-03.json", "scenes/harbour-04.json"};

}  // namespace zelk::test
