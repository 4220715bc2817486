// The engine tests' start: the engine's types and the tests' own, then every test.
#include <gtest/gtest.h>

#include "engine/EngineTypes.h"
#include "tests/engine/content/Probes.h"

int main(int argc, char** argv) {
    engine::register_engine_types();
    engine::test::register_probes();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
