// The application tests' start: every type the game registers, then every test.
#include <gtest/gtest.h>

#include "app/AppTypes.h"

int main(int argc, char** argv) {
    zelk::register_types();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
