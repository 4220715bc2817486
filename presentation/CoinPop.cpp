/*
 * Polls the stored balance every frame and runs two timers from it, countTimer for the amount and
 * popTimer for the coin and burst. A timer below its duration is running, and setting it to 0
 * restarts it. The balance found in start counts as already shown, so a scene opens without a
 * count or a pop.
 */
#include "presentation/CoinPop.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "game/GameControl.h"

namespace zelk {

using namespace engine;

void CoinPop::reflect(Fields<CoinPop>& f) {
    f.field("amount", &CoinPop::amount)
        .field("coin", &CoinPop::coin)
        .field("burst", &CoinPop::burst)
        .field("popScale", &CoinPop::popScale)
        .field("popTime", &CoinPop::popTime)
        .field("countTime", &CoinPop::countTime)
        .state("shownMoney", &CoinPop::shownMoney);
}
ZELK_REGISTER(CoinPop)

void CoinPop::start() {
    // The authored scale is the base of every pop, so a pop restarted midway does not build on a
    // coin already enlarged.
    if (coin) coinScale = coin->transform().local_scale();
    toMoney = fromMoney = GameControl::PlayerMoney();
    countTimer = countTime;
    Show(toMoney);
    if (burst) burst->object().set_active(false);
}

void CoinPop::Show(int money) {
    shownMoney = money;
    if (amount) amount->text = std::to_string(money);
}

void CoinPop::update() {
    const float dt = Time::unscaled_delta();  // the box also counts while the game is paused
    const int money = GameControl::PlayerMoney();
    if (money != toMoney) {
        const bool added = money > toMoney;
        // Counting goes on from the number on screen. If 100 is halfway to 200 when the balance
        // becomes 250, the count continues from 150.
        fromMoney = shownMoney;
        toMoney = money;
        countTimer = 0;
        if (added) {
            popTimer = 0;
            if (burst) burst->object().set_active(true);
        } else {
            countTimer = countTime;  // spent coins leave at once
        }
    }

    if (countTimer < countTime) {
        countTimer += dt;
        const float t = std::clamp(countTime > 0 ? countTimer / countTime : 1.0f, 0.0f, 1.0f);
        Show(fromMoney + static_cast<int>(std::lround(static_cast<float>(toMoney - fromMoney) * t)));
    } else if (shownMoney != toMoney) {
        // Reached after a spend, or when countTime is 0: the timer is already at its end, so the
        // balance shows in the same frame.
        Show(toMoney);
    }

    if (popTimer < popTime) {
        popTimer += dt;
        const float t = std::clamp(popTime > 0 ? popTimer / popTime : 1.0f, 0.0f, 1.0f);
        // Up fast, then settle: a single hump.
        const float hump = std::sin(t * 3.14159265f) * (1 - 0.5f * t);
        // With popScale 1.4, t = 0.5 gives a hump of 0.75 and a coin at 1.3 times its own scale.
        if (coin) coin->transform().set_local_scale(coinScale * (1 + (popScale - 1) * hump));
        if (burst) {
            burst->transform().set_local_scale(Vec3{1, 1, 1} * (1 + 1.2f * t));
            Color c = burst->color;
            c.a = 1 - t;
            burst->color = c;
        }
        if (t >= 1) {
            if (coin) coin->transform().set_local_scale(coinScale);
            if (burst) burst->object().set_active(false);
        }
    }
}

}  // namespace zelk
