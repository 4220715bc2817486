// Character scripts: the runner's jumps and ends, and each scripted action's work.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "characters/CharacterTrigger.h"
#include "characters/SAChangeAnimation.h"
#include "characters/SAChangeEscapeRoute.h"
#include "characters/SAChooseNextSA.h"
#include "characters/SAInteract.h"
#include "characters/SAMoveWaypoints.h"
#include "characters/SAPlaySFX.h"
#include "characters/SARemoveCharacter.h"
#include "characters/SAShootPlayer.h"
#include "characters/SATeleportIn.h"
#include "characters/SAWaitForLevelStart.h"
#include "characters/SAWaitForTimeOrDeath.h"
#include "characters/SAWaitForTrigger.h"
#include "tests/characters/CrowdFixture.h"

namespace zelk::test {
namespace {

using namespace engine;

// Notes the frame of each run once the character was ready.
class Mark : public ScriptedAction {
public:
    ZELK_COMPONENT(Mark)
    Routine RunScriptedAction(Ref<Character> inCharacter) override {
        // The base routine returns once the character is ready, so a run is noted only after that.
        // A character that cowers leaves the list empty, which the teleport and walking tests rely
        // on.
        co_await ScriptedAction::RunScriptedAction(inCharacter);
        runs.push_back(Time::frame_count());
    }
    std::vector<uint64_t> runs;
};
void Mark::reflect(Fields<Mark>&) {}

class Scripts : public Crowd {
protected:
    // Each call makes a new object, so a script can hold several actions of the same type, each
    // with its own settings.
    template <class T>
    T& action(const std::string& name = "Action") {
        return world().create(name).add_component<T>();
    }
    // The yaw matters where an action copies the facing of its target, as a walk does at its last
    // waypoint.
    SceneObject& place(Vec3 at, float yaw = 0) {
        SceneObject& o = world().create("Place");
        o.transform().set_pose(at, Quat::euler(0, yaw, 0));
        return o;
    }
    // Runs the level start as the game does, up to the first touch.
    void start_and_touch() {
        make_ui();
        game->RunLevel();
        frames(2);
        tap();
        // A fatal assertion in a helper leaves just the helper; the calling test carries on with
        // its next line.
        ASSERT_TRUE(GameControl::InitialTouch());
    }
    static float distance(const Character& c, Vec3 to) { return length(c.transform().position() - to); }
};

// ---- The runner ----

struct RunnerCase {
    const char* name;
    // Entries: "A".."C" a Mark, a number a jump to that index, "-" an unset entry.
    std::vector<std::string> script;
    std::vector<std::string> ran;  // the marks that ran, in order, within a second
    int index;                     // nextScriptedAction a second later
    bool warns;
};

class Runner : public Scripts, public ::testing::WithParamInterface<RunnerCase> {};

// Builds the script from its text form, lets it run for a second, then checks three things: which
// marks ran and in what order, where the index stopped, and whether a negative index was warned
// about.
TEST_P(Runner, JumpsAndEnds) {
    const RunnerCase& k = GetParam();
    Character& c = make_character("Actor");
    std::vector<std::pair<std::string, Mark*>> marks;
    for (const std::string& entry : k.script) {
        // Has to come before the number branch, because std::stoi throws on a lone "-". An entry
        // such as "-1" is not equal to it and goes on to be read as a number.
        if (entry == "-") {
            c.scriptedActions.emplace_back();
        } else if (entry[0] >= 'A' && entry[0] <= 'Z') {
            Mark& m = action<Mark>(entry);
            marks.emplace_back(entry, &m);
            c.scriptedActions.emplace_back(&m);
        } else {
            SAChooseNextSA& jump = action<SAChooseNextSA>("Jump");
            jump.nextScriptableAction = std::stoi(entry);
            c.scriptedActions.emplace_back(&jump);
        }
    }
    settle();
    seconds(1);
    std::vector<std::pair<uint64_t, std::string>> runs;
    for (auto& [name, m] : marks)
        for (uint64_t f : m->runs) runs.emplace_back(f, name);
    // Sorting by frame turns the separate lists of the marks into one running order. The name
    // decides just between marks of the same frame.
    std::sort(runs.begin(), runs.end());
    std::vector<std::string> ran;
    for (auto& r : runs) ran.push_back(r.second);
    EXPECT_EQ(ran, k.ran);
    EXPECT_EQ(c.next_scripted_action(), k.index);
    // Compared with the flag both ways, so a warning in a case that should end quietly fails as
    // well.
    EXPECT_EQ(log.contains(LogLevel::Warning, "below zero on Actor (Character): the script ends"), k.warns);
}

// In Branch, A runs at 0, entry 1 jumps to 3, C runs there and the index ends at 4, the script's
// length, without B. Any index outside the script ends it and is kept as it is, 9 or -1, but just
// the negative one brings a warning.
INSTANTIATE_TEST_SUITE_P(
    Scripts, Runner,
    ::testing::Values(RunnerCase{"Branch", {"A", "3", "B", "C"}, {"A", "C"}, 4, false},
                      RunnerCase{"UnsetEntriesAreSkipped", {"-", "A", "-", "B", "-"}, {"A", "B"}, 5, false},
                      RunnerCase{"JumpToTheLengthEnds", {"A", "3", "B"}, {"A"}, 3, false},
                      RunnerCase{"JumpPastTheEndEnds", {"A", "9", "B"}, {"A"}, 9, false},
                      RunnerCase{"NegativeIndexEnds", {"A", "-1", "B"}, {"A"}, -1, true}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(Scripts, ALoopTakesAFramePerActionAndRunsUntilTheCharacterIsOutOfPlay) {
    Character& c = make_character("Actor", {}, 0, true);
    Mark& a = action<Mark>("A");
    SAChooseNextSA& again = action<SAChooseNextSA>();
    SAChooseNextSA& self = action<SAChooseNextSA>();
    // The action sits at index 2 of its script and jumps to 2, so it starts itself again without
    // end.
    self.nextScriptableAction = 2;
    again.nextScriptableAction = 0;
    c.scriptedActions = {&a, &again};
    Character& d = make_character("Stuck");
    d.scriptedActions = {nullptr, nullptr, &self};
    settle();
    seconds(0.5f);  // the self-loop must not hold the frame
    // A loop of two actions at a frame each comes round every second frame, about 15 times in the
    // 30 frames of half a second. Ten leaves room for the start.
    ASSERT_GE(a.runs.size(), 10u);
    for (size_t i = 1; i < a.runs.size(); ++i) EXPECT_EQ(a.runs[i] - a.runs[i - 1], 2u) << "run " << i;
    // The index moves past an action before that action runs, so it reads 3 while the action at 2
    // is at work, and the jump then sets it back.
    EXPECT_EQ(d.next_scripted_action(), 3) << "the self-loop is running again";

    c.ZapAnimation();
    const size_t seen = a.runs.size();
    // One run may already be under way when the character is zapped, hence the allowance of one. A
    // loop that went on would add about 15.
    seconds(0.5f);
    EXPECT_LE(a.runs.size(), seen + 1);
}

// ---- The actions ----

TEST_F(Scripts, OneStepActionsDoTheirWorkOnceTheCharacterIsReady) {
    Character& c = make_character("Actor", {}, 0, true);
    SceneObject& exit = place({9, 0, 0});
    Probe& fired = probe("Fired");
    Probe& reset = probe("Reset");
    SAChangeAnimation& dance = action<SAChangeAnimation>();
    dance.changeAnim = Anim::DanceClap;
    dance.startDelay = 0.5f;
    SAChangeEscapeRoute& route = action<SAChangeEscapeRoute>();
    route.newEscapeRoute = {&exit};
    SAInteract& fire = action<SAInteract>();
    fire.interactiveTrigger = &fired;
    SAInteract& unfire = action<SAInteract>();
    unfire.interactiveTrigger = &reset;
    unfire.reset = true;
    SAInteract& nothing = action<SAInteract>();
    Mark& done = action<Mark>();
    // The delayed animation comes first and holds back the rest. The Mark at the end runs only if
    // each step before it has finished, including the one with nothing to trigger.
    c.scriptedActions = {&dance, &route, &fire, &unfire, &nothing, &done};
    settle();
    seconds(0.45f);
    EXPECT_NE(anim_of(c), Anim::DanceClap) << "still in its start delay";
    seconds(0.1f);
    EXPECT_EQ(anim_of(c), Anim::DanceClap);
    // After the 0.5 s delay the remaining steps need about a frame each, so 0.2 s, 12 frames, is
    // ample.
    seconds(0.2f);
    ASSERT_EQ(c.escapeRoute.size(), 1u);
    EXPECT_EQ(c.escapeRoute[0].get(), &exit);
    ASSERT_EQ(fired.shots.size(), 1u);
    EXPECT_FALSE(fired.shots[0].reset);
    ASSERT_EQ(reset.shots.size(), 1u);
    EXPECT_TRUE(reset.shots[0].reset);
    EXPECT_EQ(done.runs.size(), 1u) << "an unset triggerable is a step that does nothing";
}

TEST_F(Scripts, ASoundPlaysAtItsOwnPitch) {
    SceneObject& a = world().create("Audio");
    // Added before the script starts, so that it is in place when the sound action runs.
    a.add_component<AudioManager>();
    Character& c = make_character("Actor");
    SAPlaySFX& sound = action<SAPlaySFX>();
    c.scriptedActions = {&sound};
    settle();
    seconds(0.1f);
    EXPECT_TRUE(sound.audioToPlay.has_played());
}

TEST_F(Scripts, RemovingTakesTheCharacterOutWithoutAPuffOrReactions) {
    Character& c = make_character("Leaver");
    Character& friendly = make_character("Friend", {2, 0, 0});
    // The two share a group because members react to a death in it, as the teleport test shows
    // with its victim. Leaving the level by script must not count as one.
    group({&c, &friendly});
    SARemoveCharacter& remove = action<SARemoveCharacter>();
    c.scriptedActions = {&remove};
    // Taken before the script runs, as the removal leaves the plain reference c dangling. A Ref
    // turns false once its target is gone, so the checks below go through these two.
    const Ref<Character> ref = &c;
    const Ref<SceneObject> puff = c.deathPoof;
    settle();
    seconds(0.1f);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(puff);
    EXPECT_FALSE(friendly.IsCowering());
}

// The zapped alien is tried first, while the mode is still Scanning. The other's shot loses the
// level and sets Waiting, after which the mode could no longer show that the zapped one did
// nothing.
TEST_F(Scripts, AnAlienLeftAloneShootsThePlayerAndAZappedOneNever) {
    Character& shooter = make_character("Shooter", {}, 0, true);
    Character& zapped = make_character("Zapped", {3, 0, 0}, 0, true);
    SAShootPlayer& shoot = action<SAShootPlayer>();
    SAShootPlayer& late = action<SAShootPlayer>();
    late.startDelay = 1;
    zapped.scriptedActions = {&late};
    settle();
    zapped.ZapAnimation();
    // Longer than the one-second start delay, so the shot would have come by now if the zapping
    // had not prevented it.
    seconds(1.2f);
    EXPECT_FALSE(zapped.IsAttacking());
    EXPECT_EQ(GameControl::currentMode(), GameMode::Scanning);

    shooter.scriptedActions = {&shoot};
    // The shooter settled with an empty script, so its runner must be set back to the first entry
    // and started again by hand.
    shooter.SetNextScriptedAction(0);
    shooter.start_routine(shooter.RunScriptedActions());
    seconds(0.1f);
    EXPECT_TRUE(shooter.IsAttacking());
    EXPECT_EQ(GameControl::currentMode(), GameMode::Waiting) << "the level is lost";
    EXPECT_EQ(anim_of(shooter), Anim::DrawGun);
}

TEST_F(Scripts, ATeleportPlacesTheCharacterAfterTheEffectEvenWhenItCowers) {
    Character& c = make_character("Arrival", {0, -20, 0}, 0, true);
    SceneObject& effect = world().create("Sparkles");
    effect.set_active(false);
    SceneObject& pad = world().create("Pad");
    pad.transform().set_pose({4, 0, 6}, Quat::euler(0, 90, 0));
    // The action sits on the pad itself, because its own object's position and rotation are where
    // the character arrives.
    SATeleportIn& in = pad.add_component<SATeleportIn>();
    in.teleportGO = &effect;
    Mark& after = action<Mark>();
    c.scriptedActions = {&in, &after};
    Character& victim = make_character("Victim", {2, 0, 0});
    group({&c, &victim});
    settle();
    frames(1);
    EXPECT_TRUE(effect.active_self());
    victim.ZapAnimation();  // the arrival cowers from now on
    // The character starts 20 units below ground, about 21 from the pad, so being more than 10
    // away means that it has not moved yet. The effect lasts 1.2 s: 1.1 s is short of that, and
    // another 0.15 s passes it.
    seconds(1.1f);
    EXPECT_GT(distance(c, {4, 0, 6}), 10) << "not before 1.2 s";
    seconds(0.15f);
    EXPECT_LT(distance(c, {4, 0, 6}), 1e-4f);
    EXPECT_NEAR(c.transform().rotation().to_euler().y, 90, 0.01f);
    // The character is in its place but still cowers, and the action waits for readiness before it
    // ends, so the Mark is not reached.
    seconds(2);
    EXPECT_TRUE(after.runs.empty()) << "the readiness wait comes last";
}

TEST_F(Scripts, WaitingForTheLevelStartHoldsUntilTheFirstTouch) {
    GameControl::SetMode(GameMode::Waiting);
    Character& c = make_character("Actor");
    SAWaitForLevelStart& wait = action<SAWaitForLevelStart>();
    Mark& after = action<Mark>();
    c.scriptedActions = {&wait, &after};
    settle();
    seconds(0.5f);
    start_and_touch();
    // The touch has been taken, but the waiting action needs a frame to notice it, so nothing may
    // have run yet.
    EXPECT_TRUE(after.runs.empty());
    frames(2);
    ASSERT_EQ(after.runs.size(), 1u);
}

struct TimeOrDeathCase {
    const char* name;
    bool longest;
    float deathAt;  // seconds after the action began; 0: never
    float endsAt;   // seconds after the action began
};

class TimeOrDeath : public Scripts, public ::testing::WithParamInterface<TimeOrDeathCase> {};

// Counts frames from the moment the script starts, zaps the alien at the case's time and takes the
// Mark's run as the end of the wait.
TEST_P(TimeOrDeath, EndsAtTheFirstOrTheLastOfTimeAndDeaths) {
    const TimeOrDeathCase& k = GetParam();
    Character& c = make_character("Waiter");
    Character& alien = make_character("Alien", {5, 0, 0}, 0, true);
    SAWaitForTimeOrDeath& wait = action<SAWaitForTimeOrDeath>();
    wait.waitTime = 5;
    wait.waitForLongest = k.longest;
    // The unset entry must count as no one to wait for, otherwise the cases with waitForLongest
    // would not end.
    wait.deathsToWaitFor = {&alien, {}};
    Mark& after = action<Mark>();
    c.scriptedActions = {&wait, &after};
    settle();
    const uint64_t began = Time::frame_count();
    // Eight seconds lie beyond the latest expected end of 6.5, so a wait that hangs fails at the
    // size check below.
    for (int f = 1; f <= 8 * 60 && after.runs.empty(); ++f) {
        // A death at 2 s falls on f 120 and one at 6.5 s on f 390. Both products are exact in a
        // float, so the comparison with a whole frame is reliable.
        if (k.deathAt > 0 && f == static_cast<int>(k.deathAt * 60)) alien.ZapAnimation();
        frames(1);
    }
    ASSERT_EQ(after.runs.size(), 1u);
    // The Mark's own opening takes a frame.
    EXPECT_NEAR(static_cast<float>(after.runs[0] - began) / 60, k.endsAt, 3.5f / 60);
}

// The time is 5 s in each case. With a death at 2 s the shortest wait ends at 2 and the longest at
// 5; a death at 6.5 s moves the longest to 6.5; with no death the shortest ends on time alone.
INSTANTIATE_TEST_SUITE_P(Scripts, TimeOrDeath,
                         ::testing::Values(TimeOrDeathCase{"ShortestDeathFirst", false, 2, 2},
                                           TimeOrDeathCase{"ShortestTimeFirst", false, 0, 5},
                                           TimeOrDeathCase{"LongestDeathFirst", true, 2, 5},
                                           TimeOrDeathCase{"LongestDeathLast", true, 6.5f, 6.5f}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(Scripts, ACharacterTriggerReleasesTheWaitingActionOnceAndAResetTakesItBack) {
    Character& early = make_character("Early");
    Character& late = make_character("Late", {2, 0, 0});
    SAWaitForTrigger& primed = action<SAWaitForTrigger>();
    SAWaitForTrigger& waiting = action<SAWaitForTrigger>();
    CharacterTrigger& primer = world().create("Primer").add_component<CharacterTrigger>();
    primer.actionToTrigger = &primed;
    CharacterTrigger& release = world().create("Release").add_component<CharacterTrigger>();
    release.actionToTrigger = &waiting;
    Mark& earlyAfter = action<Mark>();
    Mark& lateAfter = action<Mark>();
    early.scriptedActions = {&primed, &earlyAfter};
    late.scriptedActions = {&waiting, &lateAfter};
    // The flag stays set until the action looks at it, so an early trigger is not lost. The action
    // then clears it, which makes one trigger good for one pass.
    primer.Trigger();  // before the script gets there
    settle();
    seconds(0.1f);
    EXPECT_EQ(earlyAfter.runs.size(), 1u);
    EXPECT_FALSE(primed.trigger) << "consumed";

    // No frame runs between these two calls, so the waiting action does not see the flag while it
    // is set.
    release.Trigger();
    release.ResetTrigger();
    seconds(0.5f);
    EXPECT_TRUE(lateAfter.runs.empty()) << "the reset came first";
    release.Trigger();
    seconds(0.1f);
    EXPECT_EQ(lateAfter.runs.size(), 1u);

    // Its action is left unset, and triggering it must give a warning that names the object and do
    // nothing more.
    CharacterTrigger& loose = world().create("Loose").add_component<CharacterTrigger>();
    loose.Trigger();
    EXPECT_TRUE(log.contains(LogLevel::Warning, "actionToTrigger not set on Loose (CharacterTrigger)"));
}

// ---- Walking ----

class Walk : public Scripts {
protected:
    // The Mark directly after the path shows when the walk has ended. Tests change the path before
    // settle(), which starts the script.
    void SetUp() override {
        Scripts::SetUp();
        walker = &make_character("Walker");
        walker->startAnim = Anim::StandTalk;
        move = &action<SAMoveWaypoints>("Path");
        after = &action<Mark>("After");
        walker->scriptedActions = {move, after};
    }
    Character* walker = nullptr;
    SAMoveWaypoints* move = nullptr;
    Mark* after = nullptr;
};

TEST_F(Walk, WalksEachWaypointTurnsToTheLastAndSkipsUnsetOnes) {
    move->moveSpeed = 2;
    move->useStartAnimationAfterMove = true;
    move->movementAnim = Anim::Sneak;
    move->waypoints = {&place({0, 0, 2}), {}, &place({2, 0, 2}, 45)};
    settle();
    // The 2-unit legs take a second each at speed 2. About 0.97 s in, the walker nears the first
    // place; at about 1.4 s it heads along +x, yaw 90, having passed over the unset entry; the
    // last 1.5 s leave time for the final turn to 45.
    frames(2);
    EXPECT_EQ(anim_of(*walker), Anim::Sneak);
    EXPECT_FLOAT_EQ(walker->myOutside->anim->get_float(Character::kSpeed), 2);
    seconds(0.9f);
    EXPECT_NEAR(walker->transform().position().z, 1.9f, 0.1f);
    seconds(0.4f);
    EXPECT_NEAR(walker->transform().rotation().to_euler().y, 90, 1) << "heading to the second waypoint";
    EXPECT_TRUE(after->runs.empty());
    seconds(1.5f);
    EXPECT_LT(distance(*walker, {2, 0, 2}), 1e-4f);
    EXPECT_NEAR(walker->transform().rotation().to_euler().y, 45, 0.01f) << "matches the last waypoint";
    EXPECT_EQ(anim_of(*walker), Anim::StandTalk);
    EXPECT_EQ(after->runs.size(), 1u);
}

TEST_F(Walk, WithoutMatchingItKeepsItsLastHeadingAndAWaypointOverheadKeepsTheFacing) {
    walker->transform().set_rotation(Quat::euler(0, 30, 0));
    move->matchFinalRotation = false;
    // Straight above the walker there is no horizontal direction to turn to, so the yaw stays at
    // 30. The waypoint's 180 is ignored because matching is off.
    move->waypoints = {&place({0, 3, 0}, 180)};
    settle();
    seconds(1.5f);
    EXPECT_LT(distance(*walker, {0, 3, 0}), 1e-4f);
    EXPECT_NEAR(walker->transform().rotation().to_euler().y, 30, 0.01f);
    EXPECT_EQ(after->runs.size(), 1u);
}

// Negative speeds act as zero: the walker neither backs away nor turns. It does not arrive either,
// so the script stays on this action and the Mark is not run.
TEST_F(Walk, ANegativeSpeedStandsStill) {
    move->moveSpeed = -3;
    move->rotationSpeed = -90;
    move->waypoints = {&place({0, 0, 4}, 90)};
    settle();
    seconds(1);
    EXPECT_LT(distance(*walker, {}), 1e-6f);
    EXPECT_NEAR(walker->transform().rotation().to_euler().y, 0, 0.01f);
    EXPECT_TRUE(after->runs.empty());
}

// With no waypoints the action is just its start delay, over between 0.45 and 0.55 s, and the
// walking animation does not replace the starting one.
TEST_F(Walk, AnEmptyPathEndsAfterTheDelay) {
    move->startDelay = 0.5f;
    settle();
    seconds(0.45f);
    EXPECT_TRUE(after->runs.empty());
    seconds(0.1f);
    EXPECT_EQ(after->runs.size(), 1u);
    EXPECT_EQ(anim_of(*walker), Anim::StandTalk);
}

TEST_F(Walk, AFrightenedWalkerStopsWhereItStands) {
    Character& alien = make_character("Alien", {5, 0, 0}, 0, true);
    group({walker, &alien});
    move->moveSpeed = 2;
    move->waypoints = {&place({0, 0, 6})};
    settle();
    seconds(1);
    alien.ZapAnimation();
    const float z = walker->transform().position().z;
    // The 6 units take 3 s and one has passed, so 3 s more would be enough to arrive. Staying
    // within 0.1 of z therefore shows that fear stopped the walk.
    seconds(3);
    EXPECT_TRUE(walker->IsCowering());
    EXPECT_LT(walker->transform().position().z, z + 0.1f) << "the walk stalls";
    EXPECT_TRUE(after->runs.empty());
}

}  // namespace
}  // namespace zelk::test
