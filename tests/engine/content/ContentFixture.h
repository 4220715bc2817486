#pragma once
// A content folder of its own per test, and helpers to write files into it and read dumps.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>

#include "engine/assets/Assets.h"
#include "engine/content/SceneManager.h"
#include "engine/content/StateDump.h"
#include "engine/core/World.h"
#include "engine/services/Log.h"
#include "tests/support/JsonRead.h"
#include "tests/support/TempDir.h"

namespace engine::test {

class ContentTest : public ::testing::Test {
protected:
    ContentTest() { Assets::set_root(dir.path()); }
    ~ContentTest() override { Assets::set_root("content"); }

    void write(const std::string& relative, const std::string& text) {
        auto path = dir / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    std::string file(const std::string& relative) const { return (dir / relative).string(); }
    SceneManager& manager() { return world.extension<SceneManager>(); }
    nlohmann::json dump() { return nlohmann::json::parse(state_dump(world, nullptr)); }
    // The dumped object at a path within the dump's scenes.
    static const nlohmann::json* find(const nlohmann::json& d, const std::string& path) {
        for (auto& s : member(d, "scenes")) {
            std::vector<const nlohmann::json*> stack;
            for (auto& o : member(s, "objects")) stack.push_back(&o);
            while (!stack.empty()) {
                const nlohmann::json* o = stack.back();
                stack.pop_back();
                if (member(*o, "path") == path) return o;
                for (auto& c : member(*o, "children")) stack.push_back(&c);
            }
        }
        return nullptr;
    }
    // The fields of the nth component of a type, by value: indexing a missing field reads null.
    static nlohmann::json fields(const nlohmann::json& object, const std::string& type, int nth = 0) {
        for (auto& c : member(object, "components"))
            if (member(c, "type") == type && nth-- == 0) return member(c, "fields");
        return nlohmann::json::object();
    }

    TempDir dir;
    LogCapture log;
    World world;
};

}  // namespace engine::test
