// The game controller and the level runtime together: modes, the one outcome of a level, gun hits
// decided a second later, tool swaps, the level timer and the camera shake.
#include <gtest/gtest.h>

#include <limits>

#include "characters/AlienKing.h"
#include "characters/Character.h"
#include "engine/camera/Camera.h"
#include "engine/core/World.h"
#include "engine/external/Haptics.h"
#include "engine/services/Prefs.h"
#include "game/LevelManager.h"
#include "tests/game/GameFixture.h"
#include "tools/ChangeTool.h"

namespace zelk::test {
namespace {

using namespace engine;

class LevelRun : public GameFixture {
protected:
    // An ordinary level run on its own: the level registers on its first frame, the start button
    // is pressed once the start screen is up, and the run reaches its play mode.
    void SetUp() override {
        // The world's objects own these components; the fixture keeps plain pointers to them. The
        // level comes before the changer, which is created as its child.
        game = &make_game();
        ui = &make_ui();
        level = &make_level();
        SceneObject& changer = world().create("Changer", &level->object());
        // Without a tool changer a level that wants to show it logs an error, as the Registration
        // tests expect.
        level->changeTool = &changer.add_component<ChangeTool>();
        frames(2);
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on a
        // registered level.
        ASSERT_EQ(GameControl::CurrentLevel(), level);
    }
    // Two frames take the run from the start button to Scanning, the mode the tests below begin
    // in.
    void start_run() {
        ui->StartLevel();
        frames(2);
    }
    Character& character(const std::string& name, bool alien) {
        SceneObject& o = world().create(name);
        Character& c = o.add_component<Character>();
        c.isEnemy = alien;
        SceneObject& hit = world().create(name + " Hit", &o);
        // A gun hit names the object that was hit, not the character. This registration lets the
        // level find the one from the other.
        level->RegisterCharacter(&hit, &c);
        return c;
    }
    // Works because character() creates the hit object as the first child. Anything a test puts on
    // the character must be a component, or a child added later.
    SceneObject& hit_volume(Character& c) { return *c.object().child(0); }
    size_t pulses() const { return Services::events().of("haptics").size(); }

    GameControl* game = nullptr;
    UIControl* ui = nullptr;
    LevelControl* level = nullptr;
};

TEST_F(LevelRun, ASecondGameControllerRemovesItsOwnObjectAndLeavesTheFirst) {
    start_run();
    // A value to recognise the first controller's state by: it must outlast the arrival and
    // removal of the copy.
    game->LevelMoney = 40;
    SceneObject& copy = world().create("Main Copy");
    copy.add_component<GameControl>();
    frames(1);
    EXPECT_EQ(world().find("Main Copy"), nullptr);
    EXPECT_EQ(GameControl::inst.get(), game);
    EXPECT_EQ(game->LevelMoney, 40);
    EXPECT_EQ(GameControl::currentMode(), GameMode::Scanning);
}

TEST_F(LevelRun, AnOutcomeBeforeTheRunOrAfterAnotherOneChangesNothing) {
    GameControl::SetPlayerMoney(5);
    // An outcome counts only while a level is being played. Here nothing runs yet, so it must
    // neither pay nor start the wait that follows an outcome.
    GameControl::LevelOutcome(true);  // the start screen is up: mode Waiting
    seconds(2);
    EXPECT_EQ(GameControl::PlayerMoney(), 5);

    start_run();
    // Makes sure that the next outcome is accepted, so that the one after it is refused because of
    // the first and not because of the mode.
    ASSERT_EQ(GameControl::currentMode(), GameMode::Scanning);
    game->LevelMoney = 20;
    GameControl::LevelOutcome(false);
    GameControl::LevelOutcome(true);  // say the timer ran out during the failure wait
    seconds(2);
    EXPECT_EQ(GameControl::currentMode(), GameMode::Waiting);
    EXPECT_EQ(GameControl::PlayerMoney(), 5) << "the victory after a failure paid the level's coins";
}

TEST_F(LevelRun, PressingStartTwiceRunsTheLevelOnceAndTheFirstTouchIsRecorded) {
    ui->StartLevel();
    ui->StartLevel();
    frames(3);
    size_t runs = 0;
    // The text is compared whole, and each start of a level logs it once, so a second press that
    // got through would count 2.
    for (const auto& e : log.entries()) runs += e.text == "Start1";
    EXPECT_EQ(runs, 1u);
    EXPECT_EQ(GameControl::inst->LevelMoney, 0);
    // Pressing start does not count as a touch of the level; only the tap that follows does.
    EXPECT_FALSE(GameControl::InitialTouch());
    tap();
    EXPECT_TRUE(GameControl::InitialTouch());
    // A level run on its own sends no progression start (there is no level manager).
    for (const auto& e : Services::events().of("analytics")) EXPECT_NE(e.call, "progression_event");
}

TEST_F(LevelRun, EnteringAPlayModeOtherThanScanningSwitchesTheScannerOff) {
    std::vector<bool> heard;
    auto id = GameControl::OnScannerUpdate.add([&](bool on, Vec4 r) {
        heard.push_back(on);
        if (!on) {
            // Switching off always comes with zero bounds here, so a listener has no old rectangle
            // left to draw.
            EXPECT_EQ(r, (Vec4{}));
        }
    });
    start_run();
    EXPECT_TRUE(heard.empty()) << "entering Scanning broadcasts nothing";
    // Setting bounds broadcasts "on". Each of the two modes entered after it then broadcasts
    // "off", the second although the scanner is off already, so listeners must accept a repeat.
    GameControl::SetScannerBounds({0.1f, 0.2f, 0.3f, 0.4f});
    GameControl::SetMode(GameMode::Swapping);
    GameControl::SetMode(GameMode::Shooting);
    // The listener list is static and outlives this test, while the listener holds a reference to
    // the local vector.
    GameControl::OnScannerUpdate.remove(id);
    EXPECT_EQ(heard, (std::vector<bool>{true, false, false}));
}

TEST_F(LevelRun, ASwapChangesTheModeWhenItEndsUnlessTheLevelEndedMeanwhile) {
    start_run();
    level->start_routine(level->SwapTool());
    // The routine runs up to its first wait at once, so the mode is Swapping before a frame has
    // passed. The mode it ends in depends on the tool it came from: Scanning leads to Shooting and
    // back.
    EXPECT_EQ(GameControl::currentMode(), GameMode::Swapping);
    seconds(0.55f);
    EXPECT_EQ(GameControl::currentMode(), GameMode::Shooting);
    level->start_routine(level->SwapTool());
    seconds(0.55f);
    EXPECT_EQ(GameControl::currentMode(), GameMode::Scanning);
    level->start_routine(level->SwapTool());
    frames(5);
    // Ends the level five frames into the swap. When the swap's wait is over it must see that and
    // leave Waiting alone, or the finished level would be playable again.
    GameControl::LevelOutcome(false);
    seconds(0.55f);
    EXPECT_EQ(GameControl::currentMode(), GameMode::Waiting);
}

TEST_F(LevelRun, TheLastAlienZappedWinsOneSecondAfterTheHit) {
    Character& alien = character("Alien", true);
    frames(1);
    start_run();
    ASSERT_EQ(level->aliensLeft, 1);
    level->start_routine(level->GunHitCR(&hit_volume(alien)));
    // The pulse and the 20 coins come with the hit itself. Only the count of aliens and the
    // outcome wait for the second.
    EXPECT_EQ(pulses(), 1u);
    EXPECT_EQ(game->LevelMoney, 20) << "a zapped alien earns its coins";
    // Frames last 1/60 second: after 59 the hit is still undecided, and two more carry it past the
    // full second whichever way rounding falls.
    frames(59);
    EXPECT_EQ(GameControl::currentMode(), GameMode::Scanning);
    frames(2);
    EXPECT_EQ(level->aliensLeft, 0);
    EXPECT_EQ(GameControl::currentMode(), GameMode::Waiting);
    seconds(2);
    EXPECT_EQ(GameControl::PlayerMoney(), 0) << "the coins wait for the coin panel's button";
    // Pays the level's coins into the player's money, which the victory alone does not do.
    game->LoadNext();
    EXPECT_EQ(GameControl::PlayerMoney(), 20);
}

// Coins at the top of the int range stay there: a sum past it once stored a negative balance.
TEST_F(LevelRun, AWinAtTheMostCoinsKeepsTheMostCoins) {
    Character& alien = character("Alien", true);
    frames(1);
    start_run();
    // Each sum goes past the limit by itself. The alien's 20 coins on max - 10 would pass it by
    // 10, the payout is added to max - 5, and a score of 7 on max - 1 would pass it by 6. Signed
    // overflow is undefined in C++, so the limit has to be checked before adding.
    GameControl::SetPlayerMoney(std::numeric_limits<int>::max() - 5);
    game->LevelMoney = std::numeric_limits<int>::max() - 10;
    level->scoreThisLevel = 7;
    game->totalScore = std::numeric_limits<int>::max() - 1;
    level->start_routine(level->GunHitCR(&hit_volume(alien)));
    EXPECT_EQ(game->LevelMoney, std::numeric_limits<int>::max()) << "the level's own coins saturate too";
    seconds(3);
    game->LoadNext();
    EXPECT_EQ(GameControl::PlayerMoney(), std::numeric_limits<int>::max());
    EXPECT_EQ(game->totalScore, std::numeric_limits<int>::max());
}

TEST_F(LevelRun, AZappedCitizenLosesEvenIfTheLastAlienIsZappedWithinThatSecond) {
    Character& citizen = character("Citizen", false);
    Character& alien = character("Alien", true);
    frames(1);
    start_run();
    game->LevelMoney = 20;
    level->start_routine(level->GunHitCR(&hit_volume(citizen)));
    // The citizen's hit is decided at 1 second and the alien's at 1.5, so the failure comes first
    // and the later victory must be ignored.
    seconds(0.5f);
    level->start_routine(level->GunHitCR(&hit_volume(alien)));
    seconds(3);
    EXPECT_EQ(GameControl::currentMode(), GameMode::Waiting);
    EXPECT_EQ(GameControl::PlayerMoney(), 0) << "the victory replaced the failure";
}

TEST_F(LevelRun, AHitOnTheKingCountsOnlyIfHisHitPointsAreAtMostOneWhenTheHitIsDecided) {
    auto king = [&](const std::string& name) -> AlienKing& {
        Character& c = character(name, true);
        AlienKing& script = c.object().add_component<AlienKing>();
        // This link marks the character as the king for the level. With it a hit is judged by his
        // hit points; both kings begin with 2, too many to fall.
        c.alienKingScript = &script;
        script.hitPoints = 2;
        return script;
    };
    AlienKing& stays = king("King A");
    AlienKing& falls = king("King B");
    frames(1);
    start_run();
    ASSERT_EQ(level->aliensLeft, 2);
    level->start_routine(level->GunHitCR(&hit_volume(*stays.object().get_component<Character>())));
    level->start_routine(level->GunHitCR(&hit_volume(*falls.object().get_component<Character>())));
    seconds(0.5f);
    // Changed halfway through the wait. King B counts as zapped because the points are read when
    // the second is over; read at the hit, both would have stayed and aliensLeft would still be 2.
    falls.hitPoints = 1;  // his own handling took a point meanwhile
    seconds(0.6f);
    EXPECT_EQ(level->aliensLeft, 1);
}

// The character hit is destroyed during the second's wait (a prop it stood on took it along, say).
class GoneAfterTheHit : public LevelRun, public ::testing::WithParamInterface<bool> {};

TEST_P(GoneAfterTheHit, TheHitIsStillDecidedByWhatWasHit) {
    const bool alien = GetParam();
    Character& hit = character("Hit", alien);
    // A citizen alone would leave a level without aliens. The extra one gives the count something
    // to keep: it must still be 1 after the failure.
    if (!alien) character("Other", true);
    frames(1);
    start_run();
    level->start_routine(level->GunHitCR(&hit_volume(hit)));
    // Takes the hit volume along, as its child. The routine must therefore note whether it hit an
    // alien or a citizen before it waits, and not ask the object afterwards.
    world().destroy(hit.object());
    seconds(1.1f);
    EXPECT_EQ(level->aliensLeft, alien ? 0 : 1);
    // Both outcomes end in Waiting, so the mode only shows that the hit was decided. The coins
    // tell which way: 20 for an alien, none for a citizen.
    EXPECT_EQ(GameControl::currentMode(), GameMode::Waiting) << "the hit was dropped";
    EXPECT_EQ(GameControl::inst->LevelMoney, alien ? 20 : 0) << "the wrong outcome";
}

INSTANTIATE_TEST_SUITE_P(Hits, GoneAfterTheHit, ::testing::Bool(),
                         [](const auto& c) { return c.param ? "Alien" : "Citizen"; });

TEST_F(LevelRun, AHitOnWhatCannotBeZappedOrIsNotRegisteredDoesNothing) {
    Character& alien = character("Alien", true);
    frames(1);
    start_run();
    // Marks the character as dead without going through the gun, which is why aliensLeft is still
    // 1 at the end.
    alien.ZapAnimation();  // dead now
    level->start_routine(level->GunHitCR(&hit_volume(alien)));
    SceneObject& stray = world().create("Lamp");
    // Lamp was never registered, so the lookup fails. That is reported both in the log and as an
    // error event carrying the object's name, but there is no pulse.
    level->start_routine(level->GunHitCR(&stray));
    seconds(1.2f);
    EXPECT_EQ(pulses(), 0u);
    EXPECT_EQ(level->aliensLeft, 1);
    EXPECT_TRUE(log.contains(LogLevel::Warning, "Character/Jammer not found on list"));
    ASSERT_FALSE(error_events().empty());
    EXPECT_NE(error_events().back().find("no level manager Character/Jammer not found on list Lamp"), std::string::npos);
}

TEST_F(LevelRun, TheTimerOfALateLevelStartsAtTenPerAlienPlusFifteenAndFailsWhenFoundBelowZero) {
    // Static, so it is put back to 0 below for the tests that follow.
    LevelManager::standaloneLevelNo = 20;
    SceneObject& timer = world().create("Timer", &ui->object());
    GameTimeControl& clock = timer.add_component<GameTimeControl>();
    // Starts hidden, so that finding it active after the start shows that the run switched it on.
    timer.set_active(false);
    ui->gameTimeObj = &timer;
    level->RegisterEnemy();
    level->RegisterEnemy();
    start_run();
    ASSERT_TRUE(timer.active_self());
    // Two registered enemies: 2 x 10 + 15 = 35 seconds.
    EXPECT_FLOAT_EQ(clock.game_time(), 35);
    seconds(1);
    EXPECT_FLOAT_EQ(clock.game_time(), 35) << "the timer counts only after the first touch";
    tap();
    int frames_found_below_zero_while_playing = 0;
    // The limit of 40 seconds leaves room for the 35 on the clock and keeps the loop from running
    // forever if the level never fails.
    for (int i = 0; i < 40 * 60 && GameControl::currentMode() != GameMode::Waiting; ++i) {
        frames(1);
        if (GameControl::currentMode() != GameMode::Waiting && clock.game_time() < 0) ++frames_found_below_zero_while_playing;
    }
    LevelManager::standaloneLevelNo = 0;
    EXPECT_EQ(GameControl::currentMode(), GameMode::Waiting);
    EXPECT_LT(clock.game_time(), 0);
    // The clock drops below zero in one frame and the level fails on finding it so in the next.
    // The one frame between them is part of the expected behaviour.
    EXPECT_EQ(frames_found_below_zero_while_playing, 1);
    EXPECT_FALSE(timer.active_self()) << "the outcome hides the timer";
}

TEST_F(LevelRun, AShakeDuringAShakeLengthensItAndTheCameraComesBackToRest) {
    SceneObject& wrapper = world().create("Wrapper");
    SceneObject& cam = world().create("Camera", &wrapper);
    GameControl::activeCamera = &cam.add_component<Camera>();
    level->CameraShake(1);
    seconds(0.25f);
    level->CameraShake(0.5f);
    EXPECT_FLOAT_EQ(level->shake_duration(), 1.5f);
    // The 15 frames of the quarter second already spent, so the count covers the shake from its
    // beginning.
    int shaking = 15;
    bool moved = false;
    while (level->camera_shaking() && shaking < 600) {
        frames(1);
        ++shaking;
        // A single frame might happen to leave the camera at rest, so any movement during the
        // shake is enough.
        moved = moved || cam.transform().local_position() != Vec3{};
    }
    EXPECT_TRUE(moved);
    // The second shake adds its 0.5 to the first one's 1, giving 1.5 seconds from the start, not
    // from the second call. The limit above allows a tenth of a second for the last step.
    EXPECT_GE(shaking / 60.0f, 1.5f);
    EXPECT_LE(shaking / 60.0f, 1.5f + 0.1f);
    seconds(0.2f);
    EXPECT_EQ(cam.transform().local_position(), (Vec3{}));
}

// Uses the plain fixture without the SetUp of LevelRun, since these tests differ in what exists
// when the level registers.
class Registration : public GameFixture {};

TEST_F(Registration, WithALevelManagerTheLevelWaitsForItsSceneAndAMissingCustomCameraFallsBackToTheDefault) {
    GameControl& game = make_game();
    LevelManager& manager = game.object().add_component<LevelManager>();
    game.levelManager = &manager;
    SceneObject& wrapper = world().create("Default Wrapper");
    SceneObject& cam = world().create("Default Camera", &wrapper);
    game.defaultCamera = &cam.add_component<Camera>();
    game.defaultCameraWrapper = &wrapper;
    // Switched off first, so that finding it active later shows that registration turned it on.
    cam.set_active(false);
    LevelControl& level = make_level();
    // Asks for a camera of its own but is given none, which leads to the fallback.
    level.useCustomLevelCamera = true;
    // More frames than a level without a manager needs to register, so it is sceneLoaded that
    // holds this one back.
    frames(3);
    EXPECT_EQ(GameControl::CurrentLevel(), nullptr) << "registered before its scene was loaded";
    manager.sceneLoaded = true;
    frames(2);
    EXPECT_EQ(GameControl::CurrentLevel(), &level);
    EXPECT_EQ(GameControl::activeCamera.get(), game.defaultCamera.get());
    EXPECT_EQ(GameControl::activeCameraWrapper.get(), &wrapper);
    EXPECT_TRUE(cam.active_self());
    GameControl::SubmitErrorToGA(ErrorSeverity::Warning, "Oops", "Here");
    // With a manager the report begins with the level; without one it begins with "no level
    // manager", as other tests here expect.
    EXPECT_NE(error_events().back().find("\"text\":\"level"), std::string::npos);
    EXPECT_NE(error_events().back().find(" Oops Here"), std::string::npos);
}

TEST_F(Registration, MissingPiecesAreReportedAndTheRestGoesOn) {
    GameControl& game = make_game();
    // The null level does not end the call early: the missing input and skin scripts are reported
    // by the same call.
    game.StartLevel(nullptr);
    EXPECT_TRUE(log.contains(LogLevel::Error, "Player Input Script not found"));
    EXPECT_TRUE(log.contains(LogLevel::Error, "Skin Manager Script not found"));
    EXPECT_TRUE(log.contains(LogLevel::Error, "Trying to start a null level"));
    EXPECT_EQ(GameControl::CurrentLevel(), nullptr);
    EXPECT_EQ(GameControl::PlayerMoney(), 0) << "no stored Money reads 0";
    // This level has no changeTool. Showing it must report that and carry on, not use the null
    // pointer.
    make_level().ShowToolChanger(true);
    frames(1);
    EXPECT_TRUE(log.contains(LogLevel::Error, "Tool Changer missing"));
    ASSERT_FALSE(error_events().empty());
    EXPECT_NE(error_events().back().find("no level manager Tool Changer missing Level (LevelControl)"), std::string::npos);
}

TEST(ScannerListenerList, RunsInOrderOfAdditionAndToleratesChangesWhileRunning) {
    ScannerListeners list;
    std::vector<int> calls;
    // The callbacks read these by reference when they run, after the ids have been filled in. 0
    // stands for "not added yet".
    ScannerListeners::Id second = 0, added = 0;
    list.add([&](bool, Vec4) {
        calls.push_back(1);
        list.remove(second);  // a later one removed before its turn is skipped
    });
    second = list.add([&](bool, Vec4) { calls.push_back(2); });
    ScannerListeners::Id self = 0;
    self = list.add([&](bool, Vec4) {
        calls.push_back(3);
        list.remove(self);  // removing itself while it runs
        if (!added) added = list.add([&](bool, Vec4) { calls.push_back(4); });
    });
    // The first listener removes the second, then the third removes itself and adds a fourth. That
    // leaves the first and the fourth for the next run.
    list.invoke(true, {});
    EXPECT_EQ(calls, (std::vector<int>{1, 3})) << "one added during the run waits for the next";
    EXPECT_EQ(list.size(), 2u);
    calls.clear();
    list.invoke(false, {});
    EXPECT_EQ(calls, (std::vector<int>{1, 4}));
    list.remove(added);
    list.remove(added);  // twice is harmless
    EXPECT_EQ(list.size(), 1u);
}

TEST(SpecialLevel, TheFirstNonEmptyPieceOfTheStoredListIsPending) {
    struct Case {
        const char* stored;
        int pending;
    } cases[] = {{"", 0}, {";5;11", 5}, {";;", 0}, {"7", 7}, {"x;3", 0}};
    // One directory serves all the cases. Each opens a new Engine on it and overwrites the stored
    // value before reading, so no case depends on the one before.
    engine::test::TempDir dir;
    for (const Case& c : cases) {
        EngineSettings settings;
        settings.data_directory = dir.path();
        Engine engine(settings);
        LogCapture log;
        engine.prefs().set_string("SpecailLevel", c.stored);
        // Empty pieces are skipped, so ";5;11" gives 5. The search ends at the first piece with
        // text even if that is no number: "x;3" gives 0, not 3.
        EXPECT_EQ(GameControl::GetSpecialLevel(), c.pending) << c.stored;
    }
}

}  // namespace
}  // namespace zelk::test
