#pragma once
// Offline services writing their event log into a folder of their own, in a world of their own.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/external/EventLog.h"
#include "engine/external/Services.h"
#include "engine/services/App.h"
#include "engine/services/Log.h"
#include "tests/support/TempDir.h"

namespace engine::test {

class ServicesTest : public ::testing::Test {
protected:
    ServicesTest() {
        App::set_data_directory(dir.path());
        Services::reset();
    }
    ~ServicesTest() override {
        Services::reset();
        App::reset_for_tests();
    }

    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) world.step(0.1);
    }
    EventLog& events() { return Services::events(); }
    // Every event of a service, as parsed from its line.
    std::vector<nlohmann::json> logged(const std::string& service) {
        std::vector<nlohmann::json> out;
        for (const auto& e : events().of(service)) out.push_back(nlohmann::json::parse(e.line));
        return out;
    }
    std::vector<std::string> file_lines() const {
        std::ifstream in(dir / "events.jsonl");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    TempDir dir;
    LogCapture log;
    World world;
};

}  // namespace engine::test
