// The coin box counts up and pops when coins are added, and follows spending at once.
#include "presentation/CoinPop.h"

#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/services/Prefs.h"
#include "game/GameControl.h"
#include "tests/presentation/PresentationFixture.h"

namespace zelk::test {
namespace {

class CoinPopTest : public PresentationTest {
protected:
    CoinPopTest() {
        // Set before the box exists, so the first frame shows 100 without counting up to it.
        GameControl::SetPlayerMoney(100);
        engine::SceneObject& box = world().create("Money");
        text = &world().create("Amount", &box).add_component<engine::Text>();
        coin = &world().create("Coin", &box);
        // A resting scale other than 1 shows that the pop works from the coin's own scale and
        // returns to it.
        coin->transform().set_local_scale({2, 2, 2});
        engine::SceneObject& b = world().create("Burst", &box);
        burst = &b.add_component<engine::Image>();
        pop = &box.add_component<CoinPop>();
        pop->amount = text;
        pop->coin = coin;
        pop->burst = burst;
        frames(1);
    }
    engine::Text* text = nullptr;
    engine::SceneObject* coin = nullptr;
    engine::Image* burst = nullptr;
    CoinPop* pop = nullptr;
};

TEST_F(CoinPopTest, AddedCoinsCountUpWhileTheCoinPopsThenEverythingSettles) {
    EXPECT_EQ(text->text, "100");
    EXPECT_FALSE(pop->popping());
    EXPECT_FALSE(burst->object().active_self());

    GameControl::SetPlayerMoney(120);
    seconds(0.2);
    EXPECT_TRUE(pop->popping());
    // 0.2 s falls inside the count, so the shown value is strictly between the old and new
    // amounts; the 2.2 below is a tenth above the resting 2.
    EXPECT_GT(pop->shown(), 100);
    EXPECT_LT(pop->shown(), 120);
    EXPECT_GT(coin->transform().local_scale().x, 2.2f);
    EXPECT_TRUE(burst->object().active_self());
    EXPECT_LT(burst->color.a, 1);

    // A whole countTime on top of the 0.2 s already spent reaches the end, whatever the
    // component's default is.
    seconds(pop->countTime);
    EXPECT_EQ(text->text, "120");
    EXPECT_FALSE(pop->popping());
    EXPECT_EQ(coin->transform().local_scale(), (engine::Vec3{2, 2, 2}));
    EXPECT_FALSE(burst->object().active_self());
}

TEST_F(CoinPopTest, SpentCoinsLeaveAtOnceWithoutAPop) {
    GameControl::SetPlayerMoney(30);
    // One frame is enough because a falling amount is not counted down.
    frames(1);
    EXPECT_EQ(text->text, "30");
    EXPECT_FALSE(pop->popping());
    EXPECT_FALSE(burst->object().active_self());
}

}  // namespace
}  // namespace zelk::test
