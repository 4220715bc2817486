#pragma once
// A headless engine at 60 frames a second, a captured log and an analytics service that keeps the
// error events it is sent, for the interface presentation components.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/external/Analytics.h"
#include "engine/external/Services.h"
#include "engine/services/App.h"
#include "engine/services/Log.h"
#include "tests/support/TempDir.h"

namespace zelk::test {

class ErrorRecordingAnalytics final : public engine::Analytics {
public:
    struct Error {
        engine::ErrorSeverity severity;
        std::string text;
    };
    std::vector<Error>* errors;
    explicit ErrorRecordingAnalytics(std::vector<Error>& sink) : errors(&sink) {}

    void set_keys(std::string, std::string) override {}
    void initialize() override {}
    bool remote_configs_ready() const override { return true; }

protected:
    void send_progression(engine::ProgressionStatus, std::string_view, std::string_view, std::string_view,
                          std::optional<int>) override {}
    void send_design(std::string_view, std::optional<double>) override {}
    void send_error(engine::ErrorSeverity severity, std::string_view text) override {
        errors->push_back({severity, std::string(text)});
    }
    std::optional<std::string> find_remote_config(std::string_view) override { return std::nullopt; }
};

class PresentationTest : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60;

    PresentationTest() : engine_(settings(dir_)) {
        engine::Services::install(std::make_unique<ErrorRecordingAnalytics>(errors));
    }
    ~PresentationTest() override {
        engine::Services::install(std::unique_ptr<engine::Analytics>{});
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
        for (const auto& e : errors)
            if (e.severity == engine::ErrorSeverity::Error && e.text.find(text) != std::string::npos) return true;
        return false;
    }

    engine::LogCapture log;
    std::vector<ErrorRecordingAnalytics::Error> errors;

private:
    static engine::EngineSettings settings(const engine::test::TempDir& dir) {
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
