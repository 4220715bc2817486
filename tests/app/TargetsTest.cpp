/*
 * Projects named objects of a small world to screen points with object_screen_point, seen from a
 * main camera left at its default place. Both tests start from the fixture's fresh world with that
 * one camera. The first gives the object a collider and then adds a competing camera; the second
 * goes without colliders and reads the captured log for the failures.
 */
#include <gtest/gtest.h>

#include "app/Targets.h"
#include "engine/camera/Camera.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/services/Log.h"

namespace zelk {
namespace {

using namespace engine;

class Targets : public ::testing::Test {
protected:
    Targets() {
        Camera& cam = world.create("Main Camera").add_component<Camera>();
        cam.isMain = true;
    }
    // Declared before the world, so it is built first and destroyed after it.
    LogCapture log;
    World world;
};

TEST_F(Targets, AimsAtTheCentreOfTheCollidersSeenByTheLastCameraDrawingTheLayer) {
    SceneObject& alien = world.create("Alien");
    alien.transform().set_position({0, 0, 10});
    SceneObject& body = world.create("Body", &alien);
    body.transform().set_local_position({0, 0, 0});
    body.add_component<SphereCollider>().center = {0, 0, 0};
    auto p = object_screen_point(world, "Alien");
    ASSERT_TRUE(p.has_value());
    EXPECT_NEAR(p->x, 540, 0.5);
    EXPECT_NEAR(p->y, 1200, 0.5);

    // A later camera that does not draw the alien's layer does not count.
    Camera& tools = world.create("Tool Camera").add_component<Camera>();
    // Depth 5 ranks this camera after the main one, but mask 1 << 8 draws layer 8 alone. Were it
    // chosen, its place at x = 100 would push the alien well away from 540.
    tools.depth = 5;
    tools.cullingMask = 1 << 8;
    tools.transform().set_position({100, 0, 0});
    p = object_screen_point(world, "Alien");
    ASSERT_TRUE(p.has_value());
    EXPECT_NEAR(p->x, 540, 0.5);
}

TEST_F(Targets, NoCollidersMeansTheObjectsPositionAndMissingOnesAreErrors) {
    world.create("Marker").transform().set_position({0, 0, 5});
    EXPECT_TRUE(object_screen_point(world, "Marker").has_value());
    world.create("Behind").transform().set_position({0, 0, -5});
    EXPECT_FALSE(object_screen_point(world, "Behind").has_value());
    EXPECT_FALSE(object_screen_point(world, "Nobody").has_value());
    EXPECT_TRUE(log.contains(LogLevel::Error, "no object at \"Nobody\""));
    EXPECT_TRUE(log.contains(LogLevel::Error, "behind the camera"));
}

}  // namespace
}  // namespace zelk
