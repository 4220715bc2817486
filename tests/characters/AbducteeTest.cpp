// Captives in pods and UFO beams: freed, landed, celebrating and counted once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "characters/Abductee.h"
#include "characters/AlienPod.h"
#include "characters/UFOAbductor.h"
#include "engine/assets/Assets.h"
#include "engine/content/ContentCheck.h"
#include "presentation/AudioManager.h"
#include "tests/characters/CrowdFixture.h"
#include "tests/support/TempDir.h"

namespace zelk::test {
namespace {

using namespace engine;

// Adds ready-made captives and pods to the crowd fixture. Tests drive them by triggering and then
// letting game time pass, so the order and length of the waits matter.
class Abductees : public Crowd {
protected:
    void SetUp() override {
        // The base set-up runs first, before this class adds its own object to the world.
        Crowd::SetUp();
        audio = &world().create("Audio").add_component<AudioManager>();
    }
    // Makes a captive that floats between 2 and 2.4 units above its parent until it is freed. The
    // landing position is local to that parent.
    Abductee& captive(SceneObject& parent, Vec3 landAt = {}) {
        SceneObject& o = world().create("Captive", &parent);
        Abductee& a = o.add_component<Abductee>();
        a.body = &make_body(o, "Body", false);
        SceneObject& face = world().create("Face", &a.body->object());
        // One empty material is created on first use and shared by every captive's face, so that
        // the renderer has a material to work with.
        static const AssetRef<Material> plain(std::make_shared<const Material>());
        face.add_component<MeshRenderer>().sharedMaterials = {plain};
        a.body->face = &face.add_component<FaceControl>();
        a.wobbleCurve = Curve::linear(0, 0, 1, 1);
        a.wobble0 = {0, 2, 0};
        a.wobble1 = {0, 2.4f, 0};
        a.landPosition = landAt;
        return a;
    }
    // Plain pointers into objects the world owns, so they are usable only while the pod exists.
    // The captive is null for a pod built without one.
    struct Pod {
        AlienPod* pod;
        Abductee* captive;
        SceneObject* door;
        SceneObject* fluid;
    };
    Pod pod(bool withCaptive = true) {
        SceneObject& o = world().create("Pod");
        AlienPod& p = o.add_component<AlienPod>();
        p.door = &world().create("Door", &o);
        p.fluid = &world().create("Fluid", &o);
        Abductee* a = withCaptive ? &captive(o) : nullptr;  // left for the pod to find
        return {&p, a, p.door.get(), p.fluid.get()};
    }
    AudioManager* audio = nullptr;
};

TEST_F(Abductees, APodFreesDrainsThenOpensItsDoorTheAuthoredWay) {
    // The waits below add up from the trigger: still captive at 0.45 s, free by 0.55 s, fluid
    // about half gone at 0.75 s, drained with the door sound played by 1.05 s, door half open near
    // 1.27 s and fully open by 1.57 s.
    Pod p = pod();
    settle();
    EXPECT_EQ(p.pod->abductee.get(), p.captive) << "found among its children";
    EXPECT_TRUE(log.contains(LogLevel::Info, "Abductee had to be found Pod"));
    EXPECT_EQ(anim_int(*p.captive->body), static_cast<int>(Anim::Floating));
    EXPECT_EQ(p.captive->body->face->current_expression(), Expr::Worried);

    p.pod->Trigger();
    seconds(0.45f);
    EXPECT_FALSE(p.captive->rescued);
    seconds(0.1f);
    EXPECT_TRUE(p.captive->rescued);
    seconds(0.2f);
    EXPECT_NEAR(p.fluid->transform().local_scale().z, 0.5f, 0.1f) << "draining";
    EXPECT_FALSE(audio->alienDoorOpenSFX.has_played());
    seconds(0.3f);
    // Only the z scale drains to 0; the fluid keeps its width in the other two directions.
    EXPECT_EQ(p.fluid->transform().local_scale(), (Vec3{1, 1, 0}));
    EXPECT_TRUE(audio->alienDoorOpenSFX.has_played());
    seconds(0.22f);
    // Half way the door has turned +90° about its own axis, not -90° the short way round.
    EXPECT_LT(angle(p.door->transform().local_rotation(), Quat::euler(90, 0, 90)), 20.0f);
    // The two half-way poses are half a turn apart, so a door turning the wrong way would be near
    // this one instead.
    EXPECT_GT(angle(p.door->transform().local_rotation(), Quat::euler(90, 0, -90)), 160.0f);
    seconds(0.3f);
    EXPECT_LT(angle(p.door->transform().local_rotation(), Quat::euler(90, 0, 180)), 0.01f);
}

TEST_F(Abductees, TheDoorBlendTurnsThroughTheAuthoredAnglesEvenWhenHalfATurnApart) {
    // For poses 180° apart a shortest-path blend has no preferred direction. Blending the angles
    // themselves settles it and gives 45°, 90° and 135° at these three steps.
    for (float t : {0.25f, 0.5f, 0.75f}) {
        const Quat q = AlienPod::DoorRotation({90, 0, 0}, {90, 0, 180}, t);
        EXPECT_LT(angle(q, Quat::euler(90, 0, 180 * t)), 0.01f) << t;
    }
}

TEST_F(Abductees, AFreedCaptiveLandsCelebratesAndIsCountedOnceAQuarterSecondLater) {
    Pod p = pod();
    p.captive->landSpeed = 1;
    settle();
    p.pod->Trigger();
    // Half a second is just enough for the release, so the waits that follow are measured from
    // about the moment of rescue.
    seconds(0.5f);
    ASSERT_TRUE(p.captive->rescued);
    const int before = level->rescueCounter;
    seconds(0.2f);
    EXPECT_EQ(level->rescueCounter, before);
    seconds(0.1f);
    EXPECT_EQ(level->rescueCounter, before + 1) << "counted while still landing";
    EXPECT_FALSE(p.captive->landed);
    // The fall starts at 2 units or more and has lasted about 0.3 s at one unit a second, so the
    // captive is still well above 1.
    EXPECT_GT(p.captive->transform().local_position().y, 1);

    seconds(2.2f);  // 2 to 2.4 units above its spot at one unit a second
    EXPECT_TRUE(p.captive->landed);
    EXPECT_EQ(p.captive->transform().local_position(), Vec3{});
    EXPECT_EQ(anim_int(*p.captive->body), static_cast<int>(Anim::DanceHandsUp));
    EXPECT_EQ(p.captive->body->face->current_expression(), Expr::Grinning);

    p.pod->ResetTrigger();  // a second release replays the pod, not the count
    seconds(2);
    EXPECT_EQ(p.pod->releases, 2);
    EXPECT_EQ(level->rescueCounter, before + 1);
}

TEST_F(Abductees, APodWithoutACaptiveSaysSoAndStillOpens) {
    Pod p = pod(false);
    settle();
    EXPECT_TRUE(log.contains(LogLevel::Warning, "No abductee found Pod"));
    p.pod->Trigger();
    // Covers the whole release, which takes a little under 1.6 s with or without a captive.
    seconds(1.6f);
    EXPECT_EQ(p.fluid->transform().local_scale(), (Vec3{1, 1, 0}));
    EXPECT_LT(angle(p.door->transform().local_rotation(), Quat::euler(90, 0, 180)), 0.01f);
}

TEST_F(Abductees, AWobbleTimeOfZeroHoldsTheCaptiveStill) {
    SceneObject& hold = world().create("Hold");
    Abductee& a = captive(hold);
    a.wobbleTime = 0;
    seconds(0.5f);
    // With no wobble time the captive rests at wobble0, the low end of its swing, and its position
    // stays a usable number.
    EXPECT_EQ(a.transform().local_position(), (Vec3{0, 2, 0}));
}

class UFOs : public Abductees {
protected:
    // The captive hangs under a separate object and not under the UFO, so it is neither carried
    // along by the climb nor destroyed with the craft.
    UFOAbductor& ufo(Vec3 at, Quat tilt = Quat::identity()) {
        SceneObject& o = world().create("UFO");
        o.transform().set_pose(at, tilt);
        UFOAbductor& u = o.add_component<UFOAbductor>();
        u.beam = &world().create("Beam", &o);
        u.abductee = &captive(world().create("Beam spot"));
        return u;
    }
};

TEST_F(UFOs, HoversUntilTriggeredThenClimbsAwayWhileItsBeamShrinks) {
    UFOAbductor& u = ufo({0, 10, 0});
    // Checks every frame of the hover, because a single sample could miss a swing beyond 0.2. The
    // tiny extra allows for float rounding.
    for (int i = 0; i < 60; ++i) {
        frames(1);
        EXPECT_NEAR(u.transform().position().y, 10, 0.2f + 1e-4f);
    }
    u.Trigger();
    u.ResetTrigger();  // before the routine sees it
    seconds(0.5f);
    EXPECT_FALSE(u.abductee->rescued);
    EXPECT_NEAR(u.transform().position().y, 10, 0.2f + 1e-4f);

    u.Trigger();
    seconds(0.1f);
    EXPECT_TRUE(u.abductee->rescued);
    // The beam shrinks by 4 units a second along its scale's diagonal.
    EXPECT_NEAR(u.beam->transform().local_scale().x, 1 - 4 * 0.1f / std::sqrt(3.0f), 0.05f);
    // The beam's diagonal is about 1.73 long, so at 4 units a second it is gone after roughly 0.43
    // s. By now the craft has also left its hover band.
    seconds(0.4f);
    EXPECT_GT(u.transform().position().y, 10.2f);
    seconds(20);
    EXPECT_TRUE(u.escaped);
    EXPECT_GE(u.transform().position().y, UFOAbductor::kEscapeHeight);
    EXPECT_EQ(u.beam->transform().local_scale(), Vec3{});
}

TEST_F(UFOs, ATiltedUFOThatCannotClimbToTheHeightStillLeaves) {
    // The first tilt lays the craft on its side and the second turns it upside down, so in neither
    // case does its own up direction point at the sky.
    const Quat tilts[] = {Quat::euler(0, 0, 90), Quat::euler(180, 0, 0)};
    for (const Quat& tilt : tilts) {
        UFOAbductor& u = ufo({0, 10, 0}, tilt);
        frames(1);
        u.Trigger();
        seconds(20);
        EXPECT_TRUE(u.escaped);
        // Measures the distance travelled in any direction, since height alone would never show
        // that these two have left. One unit of slack is allowed.
        EXPECT_GE(length(u.transform().position() - Vec3{0, 10, 0}), UFOAbductor::kEscapeHeight - 1);
        // Removes the craft and runs a frame, so the next tilt starts without the previous one in
        // the world.
        world().destroy(u.object());
        frames(1);
    }
}

// A pod or UFO missing its moving parts is named with its file and field by the content check.
TEST(RescueContent, MissingPartsAreReportedByFileAndField) {
    engine::test::TempDir dir;
    std::filesystem::create_directories(dir / "scenes");
    // The build file lists the scene, which is how the content check gets to it.
    std::ofstream(dir / "build.json") << R"({"scenes": ["scenes/rescue.json"]})";
    std::ofstream(dir / "scenes/rescue.json")
        << R"({"objects": [{"name": "Pod", "components": [{"type": "AlienPod"}]},
                          {"name": "UFO", "components": [{"type": "UFOAbductor"}]}]})";
    const engine::ContentCheckResult result = engine::check_content(dir.path());
    // Puts the shared asset root back to "content" so that later tests do not look in this
    // temporary folder.
    engine::Assets::set_root("content");
    std::vector<std::string> texts;
    for (const engine::ContentProblem& p : result.problems.all()) texts.push_back(p.text());
    using ::testing::Contains;
    using ::testing::HasSubstr;
    // Each report reads as file, object, component and field, then the complaint. An author can
    // find the gap from that text alone, so its form is part of what is tested.
    EXPECT_THAT(texts, Contains(HasSubstr("scenes/rescue.json: Pod: AlienPod.door: not set")));
    EXPECT_THAT(texts, Contains(HasSubstr("scenes/rescue.json: Pod: AlienPod.fluid: not set")));
    EXPECT_THAT(texts, Contains(HasSubstr("scenes/rescue.json: UFO: UFOAbductor.beam: not set")));
}

}  // namespace
}  // namespace zelk::test
