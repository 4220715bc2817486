// The shipped bodies as animated: a zapped person ends on the ground, and an alien's shoulders sit
// inside its torso so raised arms stay joined to it.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <string_view>

#include "characters/Character.h"
#include "engine/animation/Animator.h"
#include "engine/content/Template.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/BodyRenderer.h"
#include "tests/app/ShippedLevel.h"

namespace zelk {
namespace {

// An empty scene on the shipped content with one copy of a body template in it.
struct Body {
    // The scene is loaded in the initializer list, before the template is asked for. A template
    // that cannot be loaded leaves root and body null, and one without a CharacterBody leaves body
    // null, so tests assert body and its anim before calling play.
    explicit Body(const std::string& name) : level("scenes/splash.json") {
        const engine::AssetRef<engine::Template> t = engine::Assets::load<engine::Template>(name);
        if (t) root = engine::instantiate(*t);
        if (root) body = root->get_component_in_children<CharacterBody>(true);
    }
    engine::SceneObject* bone(const char* name) const { return root ? find(*root, name) : nullptr; }
    // Depth-first search that starts with the object itself and returns the first match, so a name
    // used twice resolves to the earlier one in child order. Null means no object in the subtree
    // has that name.
    static engine::SceneObject* find(engine::SceneObject& o, std::string_view name) {
        if (o.name() == name) return &o;
        for (engine::SceneObject* c : o.children())
            if (engine::SceneObject* f = find(*c, name)) return f;
        return nullptr;
    }
    // Needs a non-null body with an animator. Time is counted at 60 frames a second, so 3 seconds
    // runs 180 frames. The integer stays set afterwards, and the next call goes on from the pose
    // reached.
    void play(Character::Anim a, float seconds) {
        body->anim->set_integer(Character::kAnimInt, static_cast<int>(a));
        level.frames(static_cast<int>(seconds * 60));
    }

    test::ShippedLevel level;
    engine::SceneObject* root = nullptr;
    CharacterBody* body = nullptr;
};

struct DeathCase {
    const char* body;
    Character::Anim death;
};
// GoogleTest finds this by argument lookup and uses it to show the parameter; without it a failing
// case would be printed as raw bytes.
void PrintTo(const DeathCase& c, std::ostream* os) { *os << c.body << " " << static_cast<int>(c.death); }

class Deaths : public ::testing::TestWithParam<DeathCase> {};

TEST_P(Deaths, EndLyingOnTheGround) {
    Body b(GetParam().body);
    ASSERT_TRUE(b.body && b.body->anim) << GetParam().body;
    engine::SceneObject* hips = b.bone("Hips");
    engine::SceneObject* head = b.bone("Head");
    ASSERT_TRUE(hips && head);
    // Must be read before the death plays, because it is the reference for how far the head drops.
    // A head that starts at 1.7 has to end below 0.68.
    const float standing = head->transform().position().y;
    b.play(GetParam().death, 3);
    const engine::Vec3 spine = head->transform().position() - hips->transform().position();
    EXPECT_LT(head->transform().position().y, standing * 0.4f) << "the head stays up";
    // The height difference between hips and head must be under half their distance, which means
    // the line between them tilts less than 30 degrees from the ground. The absolute value accepts
    // a head slightly lower than the hips.
    EXPECT_LT(std::fabs(spine.y), 0.5f * engine::length(spine)) << "the body is not lying down";
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, Deaths,
    ::testing::Values(DeathCase{"characters/person", Character::Anim::Electric_Death},
                      DeathCase{"characters/person", Character::Anim::Die_Knees},
                      DeathCase{"skins/skeleton", Character::Anim::Electric_Death},
                      DeathCase{"skins/infected-skeleton", Character::Anim::Electric_Death},
                      DeathCase{"skins/alien-green", Character::Anim::Electric_Death},
                      DeathCase{"skins/alien-orange", Character::Anim::Electric_Death},
                      DeathCase{"skins/alien-purple", Character::Anim::Die_Knees}));

class AlienShoulders : public ::testing::TestWithParam<const char*> {};

// A point inside one of the round parts that a torso bone carries.
bool inside_torso(const engine::BodyRenderer& r, engine::Vec3 p) {
    // The inverse part pose takes the point into the sphere's own space, where the surface lies at
    // 0.5 from the centre. A stretched or rotated part therefore needs no extra maths. Other
    // meshes are skipped because that distance test only fits a sphere.
    for (size_t i = 0; i < r.part_count(); ++i) {
        const engine::MeshPart& part = r.mesh->parts[i];
        if (part.bone != "Chest" && part.bone != "Spine") continue;
        if (part.mesh.name() != "sphere") continue;
        if (engine::length(r.part_pose(i).inverse().transform_point(p)) <= 0.5f) return true;
    }
    return false;
}

TEST_P(AlienShoulders, SitInsideTheTorsoHangingAndRaised) {
    Body b(GetParam());
    ASSERT_TRUE(b.body && b.body->anim);
    const engine::BodyRenderer* r = b.root->get_component_in_children<engine::BodyRenderer>();
    ASSERT_TRUE(r && r->mesh);
    // The poses follow one another on the same body, each with 60 frames to settle before the
    // shoulders are measured.
    for (const Character::Anim pose : {Character::Anim::Idle, Character::Anim::T_Pose, Character::Anim::DrawGun}) {
        b.play(pose, 1);
        for (const char* arm : {"Arm.L", "Arm.R"}) {
            engine::SceneObject* shoulder = b.bone(arm);
            ASSERT_NE(shoulder, nullptr);
            EXPECT_TRUE(inside_torso(*r, shoulder->transform().position()))
                << arm << " outside the torso in pose " << static_cast<int>(pose);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Skins, AlienShoulders,
                         ::testing::Values("skins/alien-green", "skins/alien-orange", "skins/alien-purple"));

}  // namespace
}  // namespace zelk
