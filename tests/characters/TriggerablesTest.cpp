// The simple triggerables: showing objects, changing the walking speed, shaking the camera,
// blowing an object up and changing a world text.
#include <gtest/gtest.h>

#include "characters/ActivateObject.h"
#include "characters/ChangeMoveSpeed.h"
#include "characters/TriggerCameraShake.h"
#include "characters/TriggerDestruction.h"
#include "characters/TriggerText.h"
#include "presentation/AudioManager.h"
#include "tests/characters/CharacterFixture.h"

namespace zelk::test {
namespace {

using namespace engine;

class Triggerables : public LevelWithPlayer {
protected:
    // Puts the component on a new object of its own. The name matters where a test checks a
    // warning, since the log text includes it.
    template <class T>
    T& make(const std::string& name) {
        return world().create(name).add_component<T>();
    }
    size_t logged(std::string_view text) const {
        size_t n = 0;
        for (const LogCapture::Entry& e : log.entries()) n += e.text.find(text) != std::string::npos;
        return n;
    }
};

TEST_F(Triggerables, ActivateObjectShowsAndHidesItsTarget) {
    SceneObject& sign = world().create("Sign");
    sign.set_active(false);
    ActivateObject& a = make<ActivateObject>("Activate");
    a.objectToActivate = &sign;
    a.Trigger();
    EXPECT_TRUE(sign.active_self());
    a.ResetTrigger();
    EXPECT_FALSE(sign.active_self());

    // With no target, Trigger must log a warning that names the object and component, and the call
    // must still return.
    a.objectToActivate = {};
    a.Trigger();
    EXPECT_TRUE(log.contains(LogLevel::Warning, "objectToActivate not set on Activate (ActivateObject)"));
}

TEST_F(Triggerables, ChangeMoveSpeedRestoresTheSpeedItReplaced) {
    ChangeMoveSpeed& change = make<ChangeMoveSpeed>("Speed");
    player->moveSpeed = 5;
    change.ResetTrigger();
    EXPECT_EQ(player->moveSpeed, 5) << "a reset before any trigger does nothing";

    // The test sets no target speed, so the 3 expected here is the component's own default.
    change.Trigger();
    EXPECT_EQ(player->moveSpeed, 3);
    change.ResetTrigger();
    EXPECT_EQ(player->moveSpeed, 5);

    // Only one speed is remembered. The first trigger stores 5 and sets 3, the second stores 3 and
    // sets 3 again, so the reset writes 3 and the 5 is gone.
    change.Trigger();
    change.Trigger();
    change.ResetTrigger();
    EXPECT_EQ(player->moveSpeed, 3) << "the second trigger remembered the speed the first one set";
}

TEST_F(Triggerables, CameraShakeNeedsALevelAndResetShakesToo) {
    TriggerCameraShake& shake = make<TriggerCameraShake>("Shake");
    shake.shakeTime = 0.4f;
    shake.ResetTrigger();
    EXPECT_TRUE(level->camera_shaking());
    EXPECT_FLOAT_EQ(level->shake_duration(), 0.4f);

    // Lets the 0.4 s shake run out before its level is destroyed.
    seconds(1);
    world().destroy(level->object());
    frames(1);
    // Asserted before the trigger, since the last call proves something only if there really is no
    // current level.
    ASSERT_EQ(GameControl::CurrentLevel(), nullptr);
    shake.Trigger();  // no level: nothing, and no crash
}

// The destruction sits on the tank and the explosion is the tank's child, hidden at first.
// Removing the tank is therefore part of what the component does to its own object.
class Destruction : public Triggerables {
protected:
    void SetUp() override {
        Triggerables::SetUp();
        SceneObject& a = world().create("Audio");
        audio = &a.add_component<AudioManager>();
        SceneObject& tank = world().create("Tank");
        boom = &world().create("Boom", &tank);
        boom->set_active(false);
        destruction = &tank.add_component<TriggerDestruction>();
        // The unset second entry makes every trigger in these tests pass over a missing explosion
        // as well.
        destruction->explosions = {boom, {}};
        destruction->wait = 1;
        destruction->playSFX = true;
        frames(1);
    }
    AudioManager* audio = nullptr;
    SceneObject* boom = nullptr;
    TriggerDestruction* destruction = nullptr;
};

TEST_F(Destruction, ExplodesAtOnceThenBangsShakesAndRemovesItsObjectAfterTheWait) {
    // A Ref can be asked later whether its object still exists; a plain reference would dangle
    // once the tank is removed.
    Ref<SceneObject> tank = &destruction->object();
    destruction->Trigger();
    seconds(0.5f);
    // The first wait ends at 1 s. Had this call at 0.5 s restarted it, the checks made at 1 s
    // would find no bang and no shake.
    destruction->Trigger();  // a second trigger during the wait adds nothing
    EXPECT_TRUE(boom->active_self());
    EXPECT_FALSE(level->camera_shaking());
    EXPECT_FALSE(audio->scifiExplosion.has_played());

    seconds(0.5f);
    EXPECT_TRUE(audio->scifiExplosion.has_played());
    EXPECT_TRUE(level->camera_shaking());
    EXPECT_FLOAT_EQ(level->shake_duration(), 0.5f);
    EXPECT_FALSE(tank);
    // Runs on to 2 s, past the 1.5 s at which a wait begun by the second trigger would end, to
    // show that no second shake followed.
    seconds(1);
    EXPECT_FLOAT_EQ(level->shake_duration(), 0.5f);
}

TEST_F(Destruction, TwoTriggersInOneFrameShakeOnce) {
    destruction->Trigger();
    destruction->Trigger();
    seconds(1);
    EXPECT_FLOAT_EQ(level->shake_duration(), 0.5f);
}

TEST_F(Destruction, AResetDoesNothingAndWarnsOnce) {
    destruction->ResetTrigger();
    destruction->ResetTrigger();
    // Twice the configured wait, so a countdown started by a reset would have ended and removed
    // the tank by now.
    seconds(2);
    EXPECT_FALSE(boom->active_self());
    EXPECT_TRUE(destruction->object().active_self());
    EXPECT_TRUE(log.contains(LogLevel::Warning, "TriggerDestruction cannot be reset: Tank (TriggerDestruction)"));
    EXPECT_EQ(logged("cannot be reset"), 1u);
}

// The text and its trigger share one object. The starting text and colour differ from the new
// ones, so each change and each restore shows up.
class TextChange : public Triggerables {
protected:
    void SetUp() override {
        Triggerables::SetUp();
        SceneObject& a = world().create("Audio");
        audio = &a.add_component<AudioManager>();
        SceneObject& board = world().create("Board");
        text = &board.add_component<WorldText>();
        text->text = "OPEN";
        text->color = Color{0, 1, 0, 1};
        trigger = &board.add_component<TriggerText>();
        trigger->textTMP = text;
        trigger->newText = "CLOSED";
        trigger->newColor = Color{1, 0, 0, 1};
    }
    AudioManager* audio = nullptr;
    WorldText* text = nullptr;
    TriggerText* trigger = nullptr;
};

TEST_F(TextChange, ChangesOnlyWhatItIsToldAndResetRestoresTheFirstValues) {
    struct Case {
        bool changeText, changeColor;
    };
    frames(1);
    // The cases share one text and trigger, so each relies on the reset before it to bring back
    // "OPEN" and green.
    for (const Case& c : {Case{true, false}, Case{false, true}, Case{true, true}}) {
        trigger->changeText = c.changeText;
        trigger->changeColor = c.changeColor;
        trigger->Trigger();
        EXPECT_EQ(text->text, c.changeText ? "CLOSED" : "OPEN") << c.changeText << c.changeColor;
        EXPECT_EQ(text->color, c.changeColor ? (Color{1, 0, 0, 1}) : (Color{0, 1, 0, 1})) << c.changeText << c.changeColor;
        trigger->ResetTrigger();
        EXPECT_EQ(text->text, "OPEN");
        EXPECT_EQ(text->color, (Color{0, 1, 0, 1}));
    }
}

// The original values have to be saved by the trigger itself if it comes first. If the first frame
// saved them afterwards, it would store "CLOSED" and red, and the reset would restore those.
TEST_F(TextChange, ATriggerBeforeTheFirstFrameKeepsTheOriginalForTheReset) {
    // Only the colour is switched on here, yet the text changes too: changeText is on by default.
    trigger->changeColor = true;
    trigger->Trigger();
    frames(1);
    EXPECT_EQ(text->text, "CLOSED");
    trigger->ResetTrigger();
    EXPECT_EQ(text->text, "OPEN");
    EXPECT_EQ(text->color, (Color{0, 1, 0, 1}));
}

TEST_F(TextChange, BeepsOnTriggerAndResetWhenAsked) {
    frames(1);
    trigger->Trigger();
    EXPECT_FALSE(audio->alienBeep.has_played());
    trigger->playSFX = true;
    trigger->Trigger();
    EXPECT_TRUE(audio->alienBeep.has_played());
    const float first = audio->alienBeep.last_played_time();
    // Time has to pass between the two beeps, because the check below wants a strictly later play
    // time.
    seconds(0.5f);
    trigger->ResetTrigger();
    EXPECT_GT(audio->alienBeep.last_played_time(), first);
}

}  // namespace
}  // namespace zelk::test
