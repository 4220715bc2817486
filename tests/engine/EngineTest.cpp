/*
 * Runs whole engines to check when preferences reach the disk and that equal seeds give equal
 * random numbers. The engines of one test share the fixture's temporary directory, so a second one
 * reads what the first wrote. Inner scopes end each engine before the next is built.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/math/Random.h"
#include "engine/services/App.h"
#include "engine/services/Prefs.h"
#include "engine/services/SafeFile.h"
#include "tests/support/TempDir.h"

namespace engine::test {
namespace {

// Writes a preference during one chosen frame; the default of -1 matches none.
class Saver : public Behaviour {
public:
    int save_on_frame = -1;

protected:
    void update() override {
        if (static_cast<int>(world().frame_count()) == save_on_frame) prefs().set_int("Money", 40);
    }
};

class EngineRoot : public ::testing::Test {
protected:
    // Resets App's shared state between tests. The members go after this body, so the directory
    // still exists while it runs.
    ~EngineRoot() override { App::reset_for_tests(); }
    EngineSettings settings() const {
        EngineSettings s;
        s.data_directory = dir.path();
        s.fixed_frame_time = 1.0 / 60;
        s.seed = 7;
        return s;
    }
    TempDir dir;
};

TEST_F(EngineRoot, PrefsChangedInAFrameAreOnDiskByItsEnd) {
    Engine engine(settings());
    auto& saver = engine.world().create("saver").add_component<Saver>();
    // Frame 2 leaves frame 1 as the check that nothing is written without a change.
    saver.save_on_frame = 2;
    engine.run_frames(1);
    EXPECT_FALSE(read_file(dir / "prefs.json").has_value());
    engine.run_frames(1);
    auto text = read_file(dir / "prefs.json");
    ASSERT_TRUE(text.has_value());
    EXPECT_NE(text->find("Money"), std::string::npos);
}

TEST_F(EngineRoot, PrefsSurviveARestart) {
    {
        Engine engine(settings());
        prefs().set_string("name", "zhang");  // between frames: written when the engine shuts down
    }
    Engine again(settings());
    EXPECT_EQ(prefs().get_string("name"), "zhang");
}

TEST_F(EngineRoot, SameSeedSameNumbers) {
    float first, second;
    {
        Engine engine(settings());
        first = Random::value();
    }
    {
        Engine engine(settings());
        second = Random::value();
    }
    EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace engine::test
