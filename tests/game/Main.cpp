// The game tests' start: the engine's types, then the game's, then every test.
#include <gtest/gtest.h>

#include "engine/EngineTypes.h"
#include "game/GameTypes.h"

int main(int argc, char** argv) {
    engine::register_engine_types();
    zelk::register_game_types();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
