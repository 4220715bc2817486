#pragma once
// A headless main scene and level built in code: the game controller, the interface controller with
// the panels a test asks for, and a level runtime. Small enough to read next to each test.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/external/EventLog.h"
#include "engine/external/Services.h"
#include "engine/input/Input.h"
#include "engine/math/Curve.h"
#include "engine/services/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIRect.h"
#include "game/GameControl.h"
#include "game/LevelControl.h"
#include "game/UIControl.h"
#include "presentation/UITransition.h"
#include "tests/support/TempDir.h"

namespace zelk::test {

class GameFixture : public ::testing::Test {
protected:
    GameFixture() {
        engine::Services::reset();
        engine::EngineSettings settings;
        settings.data_directory = dir.path();
        settings.fixed_frame_time = 1.0 / 60;
        settings.seed = 7;
        engine_ = std::make_unique<engine::Engine>(settings);
        engine::Services::attach(world());
        input = &engine::TestInputSource::install(world());
    }
    ~GameFixture() override {
        engine_.reset();
        engine::Services::reset();
    }

    engine::World& world() { return engine_->world(); }
    void frames(int n = 1) { engine_->run_frames(n); }
    void seconds(float s) { frames(static_cast<int>(s * 60 + 0.5f)); }

    GameControl& make_game() {
        engine::SceneObject& main = world().create("Main");
        return main.add_component<GameControl>();
    }
    UIControl& make_ui() {
        engine::SceneObject& canvas = world().create("UI");
        canvas.add_component<engine::Canvas>();
        canvas.add_component<engine::UIRect>();
        return canvas.add_component<UIControl>();
    }
    // An inactive panel under the interface with a short linear scale transition.
    UITransition& panel(const std::string& name, float time = 0.2f) {
        engine::SceneObject* parent = UIControl::inst ? &UIControl::inst->object() : nullptr;
        engine::SceneObject& o = world().create(name, parent);
        o.set_active(false);  // before the transition is added, so its first show animates
        o.add_component<engine::UIRect>();
        UITransition& t = o.add_component<UITransition>();
        t.transitionTime = time;
        t.transitionCurve = engine::Curve::linear(0, 0, 1, 1);
        return t;
    }
    LevelControl& make_level(bool action = false) {
        engine::SceneObject& o = world().create("Level");
        LevelControl& level = o.add_component<LevelControl>();
        level.isActionLevel = action;
        return level;
    }
    // Presses and releases the pointer in one frame.
    void tap(float x = 500, float y = 900) {
        input->press(x, y);
        input->release();
        frames(1);
    }
    // Analytics error events sent so far, their texts.
    std::vector<std::string> error_events() const {
        std::vector<std::string> out;
        for (const auto& e : engine::Services::events().of("analytics"))
            if (e.call == "error_event") out.push_back(e.args);
        return out;
    }

    engine::test::TempDir dir;
    engine::LogCapture log;
    std::unique_ptr<engine::Engine> engine_;
    engine::TestInputSource* input = nullptr;
};

}  // namespace zelk::test
