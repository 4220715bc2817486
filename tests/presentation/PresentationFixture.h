#pragma once
// A headless engine at 60 frames a second and a captured log, for the interface presentation
// components; error reports are read from the offline analytics service's event log.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/external/EventLog.h"
#include "engine/external/Services.h"
#include "engine/services/App.h"
#include "engine/services/Log.h"
#include "tests/support/TempDir.h"

namespace zelk::test {

class PresentationTest : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60;

    PresentationTest() : engine_(settings(dir_)) {}
    ~PresentationTest() override {
        engine::Services::reset();
        engine::App::reset_for_tests();
    }

    engine::World& world() { return engine_.world(); }
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) world().step();
    }
    // Enough frames for `s` seconds to have passed.
    void seconds(double s) { frames(static_cast<int>(std::ceil(s / kFrame - 1e-6))); }

    // Whether an Error-severity analytics report contains `text`.
    bool reported(const std::string& text) const {
        for (const auto& e : engine::Services::events().of("analytics"))
            if (e.call == "error_event" && e.args.find("\"severity\":\"Error\"") != std::string::npos &&
                e.args.find(text) != std::string::npos)
                return true;
        return false;
    }
    void forget_reports() { engine::Services::events().clear(); }

    engine::LogCapture log;

private:
    static engine::EngineSettings settings(const engine::test::TempDir& dir) {
        engine::Services::reset();
        engine::EngineSettings s;
        s.data_directory = dir.path();
        s.fixed_frame_time = kFrame;
        s.seed = 1;
        return s;
    }
    engine::test::TempDir dir_;
    engine::Engine engine_;
};

}  // namespace zelk::test
