/*
 * Builds a running level around a player, for tests that derive from it. SetUp makes game and
 * level, hands the level its player, lets two frames pass so that the level becomes the current
 * one, and only then puts its own camera in place and switches to scanning. Helpers place numbered
 * waypoints and turn the player, and a probe logs each trigger and reset with its frame number, so
 * tests can check order as well as count.
 */
#pragma once
// A running level with its player character, and a triggerable that records when and how it fired.
#include <string>
#include <vector>

#include "characters/PlayerCharacter.h"
#include "characters/Triggerable.h"
#include "engine/camera/Camera.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/math/Quat.h"
#include "tests/game/GameFixture.h"

namespace zelk::test {

class Probe : public Triggerable {
public:
    ZELK_COMPONENT(Probe)
    struct Shot {
        uint64_t frame;
        bool reset;
    };
    void Trigger() override { shots.push_back({engine::Time::frame_count(), false}); }
    void ResetTrigger() override { shots.push_back({engine::Time::frame_count(), true}); }
    std::vector<Shot> shots;
};
// No fields are listed for reflection. It is inline because the header is included by several test
// files.
inline void Probe::reflect(engine::Fields<Probe>&) {}

class LevelWithPlayer : public GameFixture {
protected:
    void SetUp() override {
        game = &make_game();
        level = &make_level();
        engine::SceneObject& p = world().create("Player");
        player = &p.add_component<PlayerCharacter>();
        // Set before the first frame, so the level already has its player when it sets itself up.
        level->levelPlayer = player;
        frames(2);
        ASSERT_EQ(GameControl::CurrentLevel(), level);
        engine::SceneObject& cam = world().create("Camera");  // after the level set its cameras
        GameControl::activeCamera = &cam.add_component<engine::Camera>();
        GameControl::SetMode(GameMode::Scanning);  // a running level, so outcomes count
    }
    // The counter gives each node its own name. The yaw is in degrees, and the waypoint refers to
    // the node, which belongs to the world.
    Waypoint stop(engine::Vec3 position, float yaw = 0) {
        engine::SceneObject& node = world().create("Waypoint " + std::to_string(++stops));
        node.transform().set_pose(position, engine::Quat::euler(0, yaw, 0));
        Waypoint w;
        w.node = &node;
        return w;
    }
    Probe& probe(const std::string& name) { return world().create(name).add_component<Probe>(); }
    float yaw() const { return player->transform().rotation().to_euler().y; }
    // Replaces the whole rotation, so any pitch or roll the player had is lost.
    void set_yaw(float y) { player->transform().set_rotation(engine::Quat::euler(0, y, 0)); }
    static float dt() { return 1.0f / 60; }

    GameControl* game = nullptr;
    LevelControl* level = nullptr;
    PlayerCharacter* player = nullptr;
    int stops = 0;
};

}  // namespace zelk::test
