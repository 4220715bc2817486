// The sequencer: timed steps that fire triggerables, its wait point, and skipped steps.
#include <gtest/gtest.h>

#include <string>

#include "characters/Sequencer.h"
#include "tests/characters/CrowdFixture.h"

namespace zelk::test {
namespace {

using namespace engine;

// The steps under test fire p0 to p2, and each probe keeps a record of its shots, so the tests
// read order and timing from the probes and not from the sequencer.
class Sequencing : public Crowd {
protected:
    void SetUp() override {
        Crowd::SetUp();
        sequencer = &world().create("Sequencer").add_component<Sequencer>();
        p0 = &probe("P0");
        p1 = &probe("P1");
        p2 = &probe("P2");
    }
    // A failed ASSERT_TRUE here returns from this helper only, and the calling test still runs on.
    void start_and_touch() {
        make_ui();
        game->RunLevel();
        frames(2);
        tap();
        ASSERT_TRUE(GameControl::InitialTouch());
    }
    // Counts the captured log entries that end with the text. A leading space in the text makes
    // the number before "Sequence" match whole: " 0 Sequence" does not match an entry ending in
    // "10 Sequence".
    size_t logged(std::string_view text) const {
        size_t n = 0;
        // The size check comes first because the sizes are unsigned: a shorter entry would wrap
        // the subtraction to a huge start position, and compare would throw.
        for (const LogCapture::Entry& e : log.entries())
            n += e.text.size() >= text.size() && e.text.compare(e.text.size() - text.size(), text.size(), text) == 0;
        return n;
    }
    static float seconds_of(uint64_t frame, uint64_t from) { return static_cast<float>(frame - from) / 60; }

    Sequencer* sequencer = nullptr;
    Probe* p0 = nullptr;
    Probe* p1 = nullptr;
    Probe* p2 = nullptr;
};

TEST_F(Sequencing, StepsWaitFireAndStartOverAfterTheFirstTouch) {
    // Each step waits, fires, then waits again. p0 and p1 are due at 0.5 s, p2 at 0.5 + 0.25 +
    // 0.25 = 1 s, and the empty step runs from 1.5 to 2.5 s, which puts the second pass's first
    // shots at 3 s.
    sequencer->sequencing = {Sequence(0.5f, false, {p0, p1}, 0.25f), Sequence(0.25f, true, {p2}, 0.5f),
                             Sequence(0.5f, false, {}, 0.5f)};
    settle();
    seconds(1);
    EXPECT_TRUE(p0->shots.empty()) << "no touch yet";
    start_and_touch();
    const uint64_t began = Time::frame_count();
    // Stops between the second shot of p0 at 3 s and the second shot of p2, due at 3.5 s, so the
    // counts below are exact.
    seconds(3.2f);
    ASSERT_EQ(p0->shots.size(), 2u) << "a second pass began";
    ASSERT_EQ(p1->shots.size(), 2u);
    ASSERT_EQ(p2->shots.size(), 1u);
    EXPECT_NEAR(seconds_of(p0->shots[0].frame, began), 0.5f, 2.5f / 60);
    EXPECT_EQ(p1->shots[0].frame, p0->shots[0].frame);
    EXPECT_NEAR(seconds_of(p2->shots[0].frame, began), 1.0f, 3.5f / 60);
    EXPECT_TRUE(p2->shots[0].reset);
    EXPECT_FALSE(p0->shots[0].reset);
    // The empty step still waited its second before the next pass.
    EXPECT_NEAR(seconds_of(p0->shots[1].frame, began), 3.0f, 6.5f / 60);
    EXPECT_EQ(sequencer->passes_begun(), 2);
}

TEST_F(Sequencing, TheWaitPointReplaysTheStepsBeforeItWhileAWaitedForCharacterIsInPlay) {
    Character& a1 = make_character("Alien 1", {0, 0, 5}, 180, true);
    Character& a2 = make_character("Alien 2", {3, 0, 5}, 180, true);
    // One round of the first two steps takes 0.2 + 0.2 = 0.4 s, so the 2 s below have room for
    // about five rounds; the test asks for at least four.
    sequencer->sequencing = {Sequence(0.2f, false, {p0}, 0), Sequence(0, false, {p1}, 0.2f),
                             Sequence(0, false, {p2}, 0.2f)};
    sequencer->waitForCharacters = true;
    sequencer->waitPoint = 2;
    // The unset entry in the middle must not count as a character in play, or p2 would never fire
    // once both aliens are out.
    sequencer->charactersToWaitFor = {&a1, {}, &a2};
    settle();
    start_and_touch();
    seconds(2);
    EXPECT_GE(p0->shots.size(), 4u);
    EXPECT_GE(p1->shots.size(), 4u);
    EXPECT_TRUE(p2->shots.empty());
    EXPECT_EQ(sequencer->passes_begun(), 1) << "replays inside one pass";

    a1.ZapAnimation();
    seconds(1);
    EXPECT_TRUE(p2->shots.empty()) << "one is still in play";
    a2.ZapAnimation();
    seconds(1);
    ASSERT_FALSE(p2->shots.empty());
    EXPECT_GE(sequencer->passes_begun(), 2) << "after the wait point a new pass starts at step 0";
}

TEST_F(Sequencing, CharactersOutOfPlayFromTheStartDoNotHoldIt) {
    Character& a1 = make_character("Alien 1", {0, 0, 5}, 180, true);
    sequencer->sequencing = {Sequence(0.2f, false, {p0}, 0), Sequence(0.2f, false, {p1}, 0)};
    sequencer->waitForCharacters = true;
    sequencer->waitPoint = 1;
    sequencer->charactersToWaitFor = {&a1};
    settle();
    a1.ZapAnimation();
    start_and_touch();
    // p0 is due at 0.2 s and p1 at 0.4 s. The next pass would fire p0 at 0.6 s, after this stretch
    // ends.
    seconds(0.5f);
    EXPECT_EQ(p0->shots.size(), 1u);
    EXPECT_EQ(p1->shots.size(), 1u);
}

TEST_F(Sequencing, APassOfOnlySkippedStepsStopsForGood) {
    // One unset entry skips its whole step, the valid p0 included. That differs from an empty
    // list, which is a valid step that only waits.
    sequencer->sequencing = {Sequence(0.5f, false, {p0, {}}, 0.5f), Sequence(0.5f, false, {{}}, 0.5f)};
    settle();
    start_and_touch();
    seconds(3);
    EXPECT_TRUE(p0->shots.empty()) << "a step with an unset entry fires none";
    EXPECT_EQ(logged(" Skip Sequence"), 2u);
    EXPECT_EQ(logged(" 0 Sequence"), 1u);
    EXPECT_TRUE(sequencer->stopped());
}

TEST_F(Sequencing, SkippedStepsBeforeTheWaitPointHoldOneFrameAPassInsteadOfTheWholeGame) {
    Character& alien = make_character("Alien", {0, 0, 5}, 180, true);
    sequencer->sequencing = {Sequence(1, false, {{}}, 1), Sequence(1, false, {{}}, 1), Sequence(0, false, {p2}, 0.5f)};
    sequencer->waitForCharacters = true;
    sequencer->waitPoint = 2;
    sequencer->charactersToWaitFor = {&alien};
    settle();
    start_and_touch();
    // Drops what was logged while the level started, so that only the 30 frames below are counted.
    log.clear();
    frames(30);  // returns at all: the hold gives the frame back
    EXPECT_NEAR(static_cast<double>(logged(" 2 Sequence")), 30, 1) << "one hold a frame";
    EXPECT_TRUE(p2->shots.empty());
    alien.ZapAnimation();
    frames(2);
    EXPECT_EQ(p2->shots.size(), 1u);
}

TEST_F(Sequencing, AStepHoldsItsTriggersWhileTheGameWaits) {
    sequencer->sequencing = {Sequence(0.2f, false, {p0}, 0.2f)};
    settle();
    start_and_touch();
    GameControl::SetMode(GameMode::Waiting);
    seconds(1);
    EXPECT_TRUE(p0->shots.empty());
    // Two frames are far less than the step's 0.2 s, so a shot this soon shows that the delay ran
    // out during Waiting and only the firing was held back.
    GameControl::SetMode(GameMode::Scanning);
    frames(2);
    EXPECT_EQ(p0->shots.size(), 1u);
}

}  // namespace
}  // namespace zelk::test
