// A character on its own: set-up of both bodies, the animation interface, the zap of a citizen or
// alien and its death pose, the infected cure, the king's hit points, talking and the script runner.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <vector>

#include "campaign/SkinManager.h"
#include "characters/AlienKing.h"
#include "characters/ScriptedAction.h"
#include "engine/assets/Assets.h"
#include "engine/content/Template.h"
#include "engine/core/Time.h"
#include "tests/characters/CrowdFixture.h"
#include "tests/support/TempDir.h"

namespace zelk::test {
namespace {

using namespace engine;

void expect_near(Vec3 actual, Vec3 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-3f) << what;
}
void expect_near(Quat actual, Quat expected, const char* what) {
    EXPECT_GT(std::abs(dot(actual, expected)), 1 - 1e-5f) << what;
}

class CharacterTest : public Crowd {};

// ---- Set-up ----

struct SetUpCase {
    // One kind of character, with the flags to set before set-up and the number of aliens the
    // level should count for it.
    const char* name;
    bool alien, infected, exposed;
    Character::Anim startAnim;
    int aliens;  // counted by the level
};

class CharacterSetUp : public Crowd, public ::testing::WithParamInterface<SetUpCase> {};

// Only one of the two bodies may take hits: the outside normally, the inside for an exposed alien.
// The level's entry for the character must point at that same body's collider object, or shots
// would be matched to the wrong one.
TEST_P(CharacterSetUp, ArmsTheBodyThatTakesTheHitsAndCountsAliens) {
    const SetUpCase& k = GetParam();
    Character& c = make_character("Someone", {}, 0, k.alien);
    c.isInfected = k.infected;
    c.isExposedAlien = k.exposed;
    c.startAnim = k.startAnim;
    c.animOffset = 0.25f;
    c.forceRunAnimation = true;
    Rigidbody& held = world().create("Cup", &c.object()).add_component<Rigidbody>();
    c.heldObjectRB = &held;
    // Every field above has to be in place by now, because set-up reads them here.
    settle();

    EXPECT_EQ(level->aliensLeft, k.aliens);
    EXPECT_EQ(c.isEnemy, k.aliens == 1) << "infected characters count as aliens";
    CharacterBody& in = *c.inside();
    CharacterBody& out = *c.myOutside;
    EXPECT_EQ(in.character(), &c);
    EXPECT_EQ(out.character(), &c);
    EXPECT_EQ(hit_volume(in).enabled(), k.exposed);
    EXPECT_EQ(hit_volume(out).enabled(), !k.exposed);
    CharacterBody& hit = k.exposed ? in : out;
    EXPECT_EQ(hit.zappables[0]->object().layer(), Zappable::kZappableLayer);
    ASSERT_EQ(level->characters().size(), 1u);
    EXPECT_EQ(level->characters()[0].collider.get(), &hit.zappables[0]->object());
    EXPECT_EQ(level->characters()[0].character.get(), &c);
    EXPECT_EQ(in.scanMaterials[0]->showOnScan, !k.exposed) << "an exposed alien's inside shows in plain view";

    // Starting in the DrawGun pose shows the gun on both bodies from the beginning. An alien that
    // draws later, in an attack, shows it on the inside body only.
    const bool drawn = k.startAnim == Character::Anim::DrawGun;
    EXPECT_EQ(gun(in).active_self(), drawn);
    EXPECT_EQ(gun(out).active_self(), drawn);
    for (CharacterBody* b : {&in, &out}) {
        EXPECT_EQ(anim_int(*b), static_cast<int>(k.startAnim));
        EXPECT_FLOAT_EQ(b->anim->get_float(Character::kOffset), 0.25f);
        EXPECT_TRUE(b->anim->get_bool(Character::kForceRun));
    }
    // While held, the object is kinematic and without gravity, so physics does not pull it out of
    // the hand.
    EXPECT_TRUE(held.isKinematic);
    EXPECT_FALSE(held.useGravity);
}

INSTANTIATE_TEST_SUITE_P(Kinds, CharacterSetUp,
                         ::testing::Values(SetUpCase{"Citizen", false, false, false, Character::Anim::Sit_Nod, 0},
                                           SetUpCase{"Alien", true, false, false, Character::Anim::DanceClap, 1},
                                           SetUpCase{"ExposedAlienWithGunDrawn", true, false, true,
                                                     Character::Anim::DrawGun, 1},
                                           SetUpCase{"Infected", false, true, false, Character::Anim::Idle, 1}),
                         [](const ::testing::TestParamInfo<SetUpCase>& p) { return std::string(p.param.name); });

// Its surfaces stop following the scanner: inside the frame it looks as it does outside.
TEST_F(CharacterTest, AnExposedAlienStaysInSightInsideTheScannerFrame) {
    Character& c = make_character("Bold", {}, 0, true);
    c.isExposedAlien = true;
    settle();
    engine::Renderer* skin = c.inside()->scanMaterials[0]->driven_renderer();
    ASSERT_NE(skin, nullptr);
    // The frame covers the middle of the view, so an ordinary inside body there would follow the
    // scanner. Both shader switches must stay at 0 for this one.
    GameControl::SetScannerBounds({0.2f, 0.2f, 0.8f, 0.8f});
    frames(1);
    ASSERT_GT(skin->material_count(), 0u);
    EXPECT_EQ(skin->material(0)->get_int(ScanMaterial::kScannerOn), 0);
    EXPECT_EQ(skin->material(0)->get_int(ScanMaterial::kShowInSquare), 0);
}

TEST_F(CharacterTest, WaitsForALevelBeforeSettingUp) {
    world().destroy(level->object());
    frames(1);
    ASSERT_EQ(GameControl::CurrentLevel(), nullptr);
    Character& c = make_character("Early", {}, 0, true);
    // Set-up is put off, not given up: with no level, five frames pass without an inside body, and
    // it is made once a level turns up.
    frames(5);
    EXPECT_EQ(c.inside(), nullptr);
    LevelControl& later = make_level();
    later.levelPlayer = player;
    frames(3);
    ASSERT_EQ(GameControl::CurrentLevel(), &later);
    EXPECT_NE(c.inside(), nullptr);
    EXPECT_EQ(later.aliensLeft, 1);
}

// Inside bodies come from the skin manager's templates by kind.
class InsideBodies : public Crowd {
protected:
    // Writes three small templates into a temporary folder, each with nothing but a CharacterBody,
    // and makes that folder the asset root. A spawned body can then be told by its name alone.
    InsideBodies() {
        std::filesystem::create_directories(content / "templates");
        for (const char* name : {"Skeleton", "Infected Skeleton", "Green Alien"})
            std::ofstream(content / "templates" / (std::string(name) + ".json"))
                << R"({"name": ")" << name << R"(", "components": [{"type": "CharacterBody"}]})";
        Assets::set_root(content.path());
    }
    // The asset root is shared by all tests, so it goes back to the usual folder before the
    // temporary one is deleted.
    ~InsideBodies() override { Assets::set_root("content"); }

    SkinManager& skins() {
        SkinManager& s = game->object().add_component<SkinManager>();
        s.defaultSkeleton = Assets::load<Template>("Skeleton");
        s.defaultInfectedSkeleton = Assets::load<Template>("Infected Skeleton");
        // A single alien skin leaves no choice, so the name of an alien's inside body is certain.
        s.alienSkins.resize(1);
        s.alienSkins[0].skinTemplate = Assets::load<Template>("Green Alien");
        game->skinManager = &s;
        return s;
    }

    engine::test::TempDir content;
};

TEST_F(InsideBodies, AreSpawnedByKindUnlessAuthored) {
    skins();
    Character& citizen = make_character("Citizen");
    Character& alien = make_character("Alien", {}, 0, true);
    Character& infected = make_character("Infected");
    infected.isInfected = true;
    Character& authored = make_character("Authored", {}, 0, true);
    // The fourth character keeps its authored body. It is an alien too, which shows that an
    // authored body wins over the skin list.
    for (Character* c : {&citizen, &alien, &infected}) c->overrideInside.reset();
    settle();
    const std::pair<Character*, const char*> expected[] = {
        {&citizen, "Skeleton"}, {&alien, "Green Alien"}, {&infected, "Infected Skeleton"}, {&authored, "Inside"}};
    for (auto [c, name] : expected) {
        ASSERT_NE(c->inside(), nullptr) << c->object().name();
        EXPECT_EQ(c->inside()->object().name(), name);
        EXPECT_EQ(c->inside()->object().parent(), &c->object());
        EXPECT_EQ(c->inside()->character(), c);
    }
}

TEST_F(InsideBodies, AMissingSkinManagerIsReportedAndTheOutsideStillTakesHits) {
    Character& c = make_character("Citizen");
    // No authored body and no skin manager either, so there is nowhere to get an inside body from.
    c.overrideInside.reset();
    settle();
    EXPECT_EQ(c.inside(), nullptr);
    EXPECT_TRUE(hit_volume(*c.myOutside).enabled());
    const auto errors = error_events();
    EXPECT_TRUE(std::any_of(errors.begin(), errors.end(),
                            [](const std::string& e) { return e.find("Inside body missing") != std::string::npos; }));
    c.SetAnim(Anim::Duck);  // no inside body is no crash
    // The zap has to run its full course on the outside body alone.
    c.ZapAnimation();
    past_flicker();
    EXPECT_EQ(anim_of(c), Anim::Electric_Death);
}

// ---- Animation interface ----

TEST_F(CharacterTest, EveryAnimationNumberGoesToBothBodiesAndOnlyDuckAndGetUpFailFireTriggers) {
    Character& c = make_character("Dancer");
    settle();
    for (int n = 0; n <= static_cast<int>(Anim::Die_Knees); ++n) {
        for (CharacterBody* b : {c.inside(), c.myOutside.get()}) {
            // A trigger stays set until something consumes it or it is reset. Without this, the
            // Duck trigger would still read as set for the numbers after it.
            b->anim->reset_trigger(Character::kDuck);
            b->anim->reset_trigger(Character::kStayDown);
        }
        c.SetAnim(static_cast<Anim>(n));
        for (CharacterBody* b : {c.inside(), c.myOutside.get()}) {
            EXPECT_EQ(anim_int(*b), n);
            EXPECT_EQ(b->anim->get_bool(Character::kDuck), n == static_cast<int>(Anim::Duck)) << n;
            EXPECT_EQ(b->anim->get_bool(Character::kStayDown), n == static_cast<int>(Anim::Get_Up_Fail)) << n;
        }
    }
    // A repeated value fires again.
    for (Anim a : {Anim::Duck, Anim::Get_Up_Fail}) {
        const int trigger = a == Anim::Duck ? Character::kDuck : Character::kStayDown;
        // The animation number does not change on the second call, so only the trigger can tell
        // the animator to start over. It is cleared before each call to prove that the call set it
        // again.
        for (int call = 0; call < 2; ++call) {
            c.myOutside->anim->reset_trigger(trigger);
            c.SetAnim(a);
            EXPECT_TRUE(c.myOutside->anim->get_bool(trigger));
        }
    }
    // The multiplier scales whatever speed is asked for: 6 times 0.5 is 3, on both bodies.
    c.animSpeedMultiplier = 0.5f;
    c.SetAnimSpeed(6);
    EXPECT_FLOAT_EQ(c.inside()->anim->get_float(Character::kSpeed), 3);
    EXPECT_FLOAT_EQ(c.myOutside->anim->get_float(Character::kSpeed), 3);
}

// ---- The zap ----

TEST_F(CharacterTest, AZappedAlienFlickersLiesInItsDeathPoseAndVanishesInAPuff) {
    Character& a = make_character("Alien", {1, 0, 5}, 180, true);
    a.deathLocalPosition = {0, 0, -1};
    a.deathLocalRotation = {-90, 0, 0};
    settle();
    const Ref<Character> alive = &a;
    // Taken while the character is alive, since the puff outlives it and can no longer be reached
    // through it afterwards.
    SceneObject& puff = *a.deathPoof;

    a.ZapAnimation();
    EXPECT_TRUE(a.IsDead());
    EXPECT_FALSE(a.IsZappable());
    EXPECT_EQ(game->LevelMoney, 20);
    EXPECT_FLOAT_EQ(level->shake_duration(), Character::kZapShakeSeconds) << "a zap shakes the view";
    EXPECT_EQ(anim_of(a), Anim::Electrify);
    EXPECT_TRUE(inside_in_plain_view(a)) << "first pulse";
    // 16 frames are about 0.27 s, just into the second pulse, in which the inside body is hidden
    // again.
    frames(16);
    EXPECT_FALSE(inside_in_plain_view(a)) << "second pulse";
    a.ZapAnimation();
    EXPECT_EQ(game->LevelMoney, 20) << "a dead character takes no second zap";

    past_flicker();
    EXPECT_EQ(anim_of(a), Anim::Electric_Death);
    EXPECT_TRUE(inside_in_plain_view(a));
    // Turned by 180 degrees, the local offset of -1 along z points to +z in the world, so it goes
    // from z 5 to z 6.
    expect_near(a.transform().position(), {1, 0, 6}, "the offset is in the character's turned frame");
    expect_near(a.transform().rotation(), Quat::euler(0, 180, 0) * Quat::euler(-90, 0, 0), "death rotation");
    EXPECT_FALSE(puff.active_self());

    // The puff comes within three seconds of the death pose and the character is removed shortly
    // after, so the puff covers its disappearance.
    seconds(3);
    EXPECT_TRUE(puff.active_self());
    EXPECT_EQ(puff.parent(), nullptr) << "the puff stays when the character goes";
    EXPECT_TRUE(alive);
    seconds(0.7f);
    EXPECT_FALSE(alive);
    EXPECT_TRUE(puff.active_self());
}

TEST_F(CharacterTest, QuickDeathPuffsInTheFrameOfTheDeathPose) {
    for (bool quick : {false, true}) {
        Character& c = make_character(quick ? "Quick" : "Slow");
        c.quickDeath = quick;
        settle();
        c.ZapAnimation();
        // Steps by single frames to stop in the very frame the death pose appears. A longer wait
        // could not tell a puff in that frame from one that came a little later.
        int frame = 0;
        while (anim_of(c) != Anim::Electric_Death && frame++ < 100) frames(1);
        ASSERT_EQ(anim_of(c), Anim::Electric_Death);
        EXPECT_EQ(c.deathPoof->active_self(), quick) << (quick ? "quick" : "slow");
    }
}

TEST_F(CharacterTest, ACoweringCharacterDiesFromItsCoweringPose) {
    Character& a1 = make_character("Alien 1", {0, 0, 8}, 0, true);
    // A second living alien keeps the citizen cowering. Without it the citizen would start to flee
    // and could no longer be zapped.
    Character& a2 = make_character("Alien 2", {3, 0, 8}, 0, true);
    Character& c = make_character("Citizen");
    c.cowerLocalPosition = {0, 0, 1};
    c.cowerLocalRotation = {0, 90, 0};
    c.deathLocalPosition = {0, 0, 3};
    c.deathLocalRotation = {0, 90, -90};
    group({&a1, &a2, &c});
    settle();
    a1.ZapAnimation();
    frames(30);
    ASSERT_TRUE(c.IsCowering());
    ASSERT_TRUE(c.IsZappable()) << "another alien lives, so the citizen has not fled";
    const Quat cowering = Quat::euler(0, 90, 0);
    expect_near(c.transform().position(), {0, 0, 1}, "cowering position");
    expect_near(c.transform().rotation(), cowering, "cowering rotation");

    c.ZapAnimation();
    past_flicker();
    // The death offset is meant from the original place, and the cowering has already used up part
    // of it: {0, 0, 3} less {0, 0, 1} leaves {0, 0, 2}. Turned by yaw 90 that points to +x, so the
    // body ends at {2, 0, 1}.
    expect_near(c.transform().position(), Vec3{0, 0, 1} + cowering * Vec3{0, 0, 2}, "death minus cower offset");
    // In the same way, {0, 90, -90} less the {0, 90, 0} already turned leaves only the roll of
    // -90.
    expect_near(c.transform().rotation(), cowering * Quat::euler(0, 0, -90), "death minus cower rotation");
}

// ---- The infected cure ----

class Infected : public Crowd {
protected:
    // Gives the authored inside body a parasite, both as an object and through its scan material.
    // It must be called before settle(), and the ref below follows the parasite made last.
    Character& make_infected(const std::string& name) {
        Character& c = make_character(name);
        c.isInfected = true;
        SceneObject& p = world().create("Parasite", &c.overrideInside->object());
        p.transform().set_local_position({0, 1.85f, 0});
        p.add_component<MeshRenderer>();
        ScanMaterial& scan = p.add_component<ScanMaterial>();
        // Seen only through the scanner to begin with, so a test can notice when the zap brings it
        // into plain view.
        scan.SetShowOnScan(true);
        c.overrideInside->alienParasite = &p;
        c.overrideInside->parasiteScanMaterials = {&scan};
        parasite = &p;
        return c;
    }
    // Turns empty when the parasite is destroyed, which is how the tests learn that it is gone.
    Ref<SceneObject> parasite;
};

TEST_F(Infected, AZapCuresTheCitizenAndTheParasiteGoesInAPuff) {
    Character& sick = make_infected("Sick");
    Character& friend_ = make_character("Friend", {2, 0, 0});
    Character& alien = make_character("Alien", {4, 0, 0}, 0, true);
    group({&sick, &friend_, &alien});
    settle();
    ASSERT_EQ(level->aliensLeft, 2);
    // Both references are taken before the zap, because the cure clears the body's own link to the
    // parasite.
    SceneObject& p = *parasite;
    ScanMaterial& parasiteScan = *sick.inside()->parasiteScanMaterials[0];

    sick.ZapAnimation();
    EXPECT_FALSE(sick.IsDead());
    EXPECT_FALSE(sick.IsZappable()) << "invulnerable for a second";
    EXPECT_EQ(game->LevelMoney, 20);
    // Loose in the world from the first moment, so it no longer moves with the citizen while the
    // cure plays.
    EXPECT_EQ(p.parent(), nullptr);
    EXPECT_FALSE(parasiteScan.showOnScan) << "the parasite shows in plain view";
    EXPECT_FALSE(inside_in_plain_view(sick)) << "the body itself does not flicker";
    EXPECT_TRUE(friend_.IsCowering()) << "the group reacts as to an alien";
    EXPECT_FALSE(friend_.IsEscaping()) << "another alien still lives";
    EXPECT_TRUE(alien.IsCowering());
    EXPECT_FALSE(alien.IsAttacking());

    // Starts at one for the pulse that begins with the zap itself. The loop adds one for each
    // frame in which the rotation has changed, so four pulses show as three changes.
    int jolts = 1;
    Quat last = p.transform().rotation();
    for (int f = 0; f < 70; ++f) {
        frames(1);
        // Once the parasite is destroyed, p refers to nothing, so the loop must end before it is
        // read again.
        if (!parasite) break;
        if (!(p.transform().rotation() == last)) ++jolts;
        last = p.transform().rotation();
        if (sick.isInfected) {
            EXPECT_FALSE(sick.IsZappable()) << "frame " << f << ": the cure is still playing";
            // Tried in each frame of the cure. If one of them got through, the money checked below
            // would be more than 20.
            sick.ZapAnimation();  // ignored
        }
    }
    EXPECT_EQ(jolts, 4);
    EXPECT_EQ(game->LevelMoney, 20);
    EXPECT_FALSE(sick.isEnemy);
    EXPECT_FALSE(sick.isInfected);
    EXPECT_FALSE(sick.inside()->alienParasite);
    // Found by name in the world, since the copy is not reachable through the character.
    SceneObject* puff = world().find("Puff");
    ASSERT_NE(puff, nullptr) << "a copy of the puff at the parasite";
    EXPECT_TRUE(puff->active_self());
    expect_near(puff->transform().position(), p.transform().position(), "puff at the parasite");
    EXPECT_FALSE(sick.deathPoof->active_self()) << "the character keeps its own puff";

    seconds(0.6f);
    EXPECT_FALSE(parasite);
    EXPECT_TRUE(sick.IsZappable()) << "a citizen again, after a second";
    EXPECT_FALSE(sick.IsDead());
}

// At a frame rate where the flicker outlasts the second of invulnerability, a hit in between
// would count the same alien twice.
TEST_F(Infected, ACureInProgressTakesNoSecondHitAndFreesAGroupWithNoOtherAlien) {
    Character& sick = make_infected("Sick");
    Character& friend_ = make_character("Friend", {2, 0, 0});
    group({&sick, &friend_});
    settle();
    // A frame of 1/60 s times 4.5 is 0.075 s, and a pulse has to last whole frames. Four pulses of
    // 0.3 s take 1.2 s, longer than the second of invulnerability.
    Time::set_time_scale(4.5f);  // 0.075 s frames: pulses of 0.3 s
    sick.ZapAnimation();
    EXPECT_TRUE(friend_.IsEscaping()) << "the zapped parasite is the group's only alien";
    EXPECT_TRUE(sick.IsEscaping()) << "the cured citizen flees too";
    int frame = 0;
    for (; sick.isInfected && frame < 40; ++frame) {
        frames(1);
        // Left before the checks below, because from the frame the cure ends the citizen may be
        // hit again.
        if (!sick.isInfected) break;
        EXPECT_FALSE(sick.IsZappable()) << "frame " << frame;
        sick.ZapAnimation();
    }
    // 14 frames of 0.075 s are 1.05 s, so the loop has covered the time between the end of the
    // second and the end of the cure.
    EXPECT_GT(frame, 14) << "the flicker did outlast the second";
    EXPECT_EQ(game->LevelMoney, 20);
    // The time scale is static and not part of this world, so it is put back for whatever runs
    // next.
    Time::set_time_scale(1);
}

TEST_F(Infected, WithoutAParasiteAZapDoesNothing) {
    Character& sick = make_infected("Sick");
    Character& friend_ = make_character("Friend", {2, 0, 0});
    group({&sick, &friend_});
    settle();
    // Gone at once and not at the end of a frame, so the zap on the next line already finds no
    // parasite. The hit is then dropped whole: no pay, no reaction from the group, and the
    // character still counts as an enemy.
    world().destroy_immediately(*parasite);
    sick.ZapAnimation();
    past_flicker();
    EXPECT_TRUE(sick.IsZappable());
    EXPECT_TRUE(sick.isEnemy);
    EXPECT_EQ(game->LevelMoney, 0);
    EXPECT_FALSE(friend_.IsCowering());
}

// ---- The king ----

TEST_F(CharacterTest, TheKingDiesOnlyOnTheHitThatFindsOneHitPointAndEveryHitPays) {
    Character& k = make_character("King", {0, 0, 6}, 180);
    CharacterBody& body = *k.overrideInside;
    // As in the king's own tests, the authored body is released and carries the AlienKing
    // component, and the character reaches it through alienKingScript.
    k.overrideInside.reset();
    AlienKing& king = body.object().add_component<AlienKing>();
    king.hitPoints = 3;
    k.alienKingScript = &king;
    settle();
    EXPECT_EQ(king.myCharacter.get(), &k);
    EXPECT_EQ(level->alienKingScript.get(), &king);
    // He was made without the alien flag; the king's script alone makes him an enemy and counts
    // him in the level.
    EXPECT_TRUE(k.isEnemy);
    EXPECT_EQ(k.inside(), &body);
    EXPECT_EQ(level->aliensLeft, 1);

    for (int hit = 1; hit <= 3; ++hit) {
        // Up to ten seconds for him to get up after the hit before. The first pass through the
        // outer loop needs none of it.
        for (int f = 0; f < 600 && !k.IsZappable(); ++f) frames(1);
        ASSERT_TRUE(k.IsZappable()) << hit;
        k.ZapAnimation();
        EXPECT_EQ(game->LevelMoney, 20 * hit);
        // Whether he dies is settled when the zap begins, from the hit points he has then. They go
        // down only after the flicker, so the third hit finds 1 and kills, and the count reaches 0
        // later.
        EXPECT_EQ(k.IsDead(), hit == 3) << hit;
        EXPECT_TRUE(king.beingZapped);
        EXPECT_FALSE(k.IsZappable());
        EXPECT_FALSE(k.IsReadyForScriptableAction());
        k.ZapAnimation();  // ignored while the hit plays out
        EXPECT_EQ(game->LevelMoney, 20 * hit);
        past_flicker();
        EXPECT_EQ(king.hitPoints, 3 - hit);
    }
    // Long enough for the last hit to play out. Even then the usual puff and removal do not happen
    // to him.
    seconds(5);
    EXPECT_EQ(king.hitPoints, 0);
    EXPECT_FALSE(king.beingZapped);
    EXPECT_FALSE(k.deathPoof->active_self()) << "the king's body stays";
    EXPECT_TRUE(k.IsDead());
}

// ---- Faces ----

TEST_F(CharacterTest, TalkingStopsWithDeathExceptForTheKingsOwnRequests) {
    Character& c = make_character("Talker");
    c.startExpression = Expr::Worried;
    FaceControl* faces[2];
    for (int i = 0; i < 2; ++i) {
        // The inside body is reached through overrideInside here, because inside() is not filled
        // in until the character has set up.
        CharacterBody& b = i == 0 ? *c.myOutside : *c.overrideInside;
        SceneObject& head = world().create("Face", &b.object());
        head.add_component<MeshRenderer>();
        b.face = faces[i] = &head.add_component<FaceControl>();
    }
    settle();
    for (FaceControl* f : faces) EXPECT_EQ(f->current_expression(), Expr::Worried);

    // The call goes to one body but passes through its character, so both mouths move together.
    // Otherwise the scanner would show a still face inside a talking one.
    c.myOutside->StartTalking(1);
    for (FaceControl* f : faces) EXPECT_TRUE(f->is_talking());
    c.myOutside->StartTalking(0);
    for (FaceControl* f : faces) EXPECT_FALSE(f->is_talking());

    c.StartStopTalking(true, false);
    c.ZapAnimation();
    for (FaceControl* f : faces) {
        EXPECT_FALSE(f->is_talking()) << "a zap stops the mouth";
        EXPECT_EQ(f->current_expression(), Expr::Zapped);
    }
    c.StartStopTalking(true, false);
    for (FaceControl* f : faces) EXPECT_FALSE(f->is_talking()) << "the dead do not talk";
    // The second argument marks a request from the king, which is let through after death because
    // he rants after his last hit.
    c.StartStopTalking(true, true);
    for (FaceControl* f : faces) EXPECT_TRUE(f->is_talking()) << "the king's own requests pass";
}

// ---- Bodies ----

TEST_F(CharacterTest, ABodyWithoutAnOwnerArmsNothing) {
    SceneObject& o = world().create("Loose");
    // Has its hit volume and zappable but no Character to belong to, so neither arming nor talking
    // has anything to pass on to. Both calls must simply do nothing.
    CharacterBody& b = make_body(o, "Body", false);
    frames(1);
    b.EnableZappableColliders(true);
    b.StartTalking(1);
    EXPECT_TRUE(level->characters().empty());
    EXPECT_FALSE(b.zappables[0]->coll && b.zappables[0]->coll->enabled());
}

// ---- Scripts ----

class Step : public ScriptedAction {
public:
    ZELK_COMPONENT(Step)
    Routine RunScriptedAction(Ref<Character> inCharacter) override {
        // Taken before waiting on the base action, which holds back until its delay is over and
        // the character is ready. The gap between called and started is that wait.
        called = Time::frame_count();
        co_await ScriptedAction::RunScriptedAction(inCharacter);
        started = Time::frame_count();
        for (int i = 0; i < frames; ++i) co_await NextFrame{};
        ended = Time::frame_count();
    }
    int frames = 3;
    // Zero means the point was never reached.
    uint64_t called = 0, started = 0, ended = 0;
};
void Step::reflect(Fields<Step>&) {}

TEST_F(CharacterTest, TheScriptRunsInOrderSkipsUnsetEntriesAndStallsOnceTheCharacterIsOutOfPlay) {
    Character& c = make_character("Actor");
    Step& a = world().create("A").add_component<Step>();
    Step& b = world().create("B").add_component<Step>();
    // The empty entry in the middle must be stepped over without holding up the one behind it.
    c.scriptedActions = {&a, nullptr, &b};
    Character& d = make_character("Zapped Actor", {3, 0, 0});
    Step& late = world().create("Late").add_component<Step>();
    late.startDelay = 0.5f;
    d.scriptedActions = {&late};
    settle();
    // Zapped before its script can get past the half second of delay, so the character is already
    // out of play when the delay ends.
    d.ZapAnimation();
    seconds(1);
    ASSERT_NE(b.started, 0u);
    EXPECT_GT(a.started, 0u);
    EXPECT_EQ(b.called, a.ended) << "the next action starts in the frame the last one ends";
    // Three entries are done with, the unset one included, so the index stands one past the last.
    EXPECT_EQ(c.next_scripted_action(), 3);
    // The action was entered and is still waiting in the base, which shows that the script stalls
    // there and was not skipped.
    EXPECT_NE(late.called, 0u);
    EXPECT_EQ(late.started, 0u) << "a zapped character never becomes ready";
}

}  // namespace
}  // namespace zelk::test
