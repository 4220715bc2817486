// The platform tests' start: the engine's types, then every test.
#include <gtest/gtest.h>

#include "engine/EngineTypes.h"

int main(int argc, char** argv) {
    engine::register_engine_types();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
