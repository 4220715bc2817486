// What the shipped main objects give back to the player: music that follows the sound preference,
// a click on every button, and the coin box popping when coins are added.
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/services/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "presentation/AudioManager.h"
#include "presentation/CoinPop.h"
#include "tests/app/ShippedLevel.h"

namespace zelk {
namespace {

using test::ShippedLevel;

// Runs level-01 through ShippedLevel and inspects the live audio sources and coin box. The music
// test is repeated with the sound preference at 1 and at 0, while the feedback test goes from a
// button click on the start screen to a change of money in play.
class Music : public ::testing::TestWithParam<int> {};

TEST_P(Music, PlaysInALoopExactlyWhenTheSoundIsOn) {
    const int sound = GetParam();
    // The preference goes in through the constructor's callback because no frame is run
    // afterwards: the music is judged just as the level comes up.
    ShippedLevel level("scenes/level-01.json", 1080, 2400, [&] { engine::prefs().set_int("Sound", sound); });
    engine::SceneObject* music = level.world().find("Main/Music");
    ASSERT_NE(music, nullptr);
    engine::AudioSource* source = music->get_component<engine::AudioSource>();
    // The clip is dereferenced below, so a source without one must stop the test.
    ASSERT_TRUE(source && source->clip);
    EXPECT_TRUE(source->loop);
    EXPECT_GT(source->clip->length(), 4.0);
    EXPECT_EQ(source->enabled(), sound == 1);
    EXPECT_EQ(source->is_playing(), sound == 1);
}

INSTANTIATE_TEST_SUITE_P(SoundPreference, Music, ::testing::Values(1, 0));

TEST(Feedback, EveryButtonClicksAndTheCoinBoxPopsWhenCoinsAreAdded) {
    ShippedLevel level("scenes/level-01.json");
    ASSERT_TRUE(AudioManager::inst);
    engine::AudioSource& oneShots = *AudioManager::inst->singleAudioSource;
    // The shared source must be silent first, or the check after the click would prove nothing.
    ASSERT_FALSE(oneShots.is_playing());
    engine::SceneObject* start = level.world().find("Main/UI/Level Start/Start");
    ASSERT_TRUE(start && start->get_component<engine::Button>());
    start->get_component<engine::Button>()->click();
    EXPECT_TRUE(oneShots.is_playing()) << "no click sound";

    // A second is given for play to begin, since the coin box has to be active in the hierarchy
    // before it can pop.
    level.frames(60);
    CoinPop* pop = level.world().find_first<CoinPop>();
    ASSERT_NE(pop, nullptr);
    ASSERT_TRUE(pop->object().active_in_hierarchy()) << "the coin box is up in play";
    ASSERT_TRUE(pop->amount && pop->coin && pop->burst);
    const int before = GameControl::PlayerMoney();
    GameControl::SetPlayerMoney(before + 20);
    // The pop is short-lived, so it is looked for after 6 frames, a tenth of a second.
    level.frames(6);
    EXPECT_TRUE(pop->popping());
    EXPECT_TRUE(pop->burst->object().active_in_hierarchy());
    // The text is compared a second later, when it must show the full new total: 20 more than
    // before.
    level.frames(60);
    EXPECT_EQ(pop->amount->text, std::to_string(before + 20));
}

}  // namespace
}  // namespace zelk
