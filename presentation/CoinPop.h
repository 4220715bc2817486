#pragma once
// The coin box's answer to coins added: the amount counts up to the stored balance while the coin
// pops (grows and settles back) and a copy of it bursts out and fades. The balance lives in the
// stored preference "Money"; this only shows it, so it follows every change wherever it is made.
#include "engine/math/Vec.h"
#include "engine/reflect/Reflect.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace zelk {

class CoinPop : public engine::Behaviour {
public:
    ZELK_COMPONENT(CoinPop)

    engine::Ref<engine::Text> amount;     // shows the balance
    engine::Ref<engine::SceneObject> coin;  // pops
    engine::Ref<engine::Image> burst;     // grows and fades from the coin; hidden between pops
    float popScale = 1.4f;
    float popTime = 0.35f;     // seconds, the pop and the burst
    float countTime = 0.6f;    // seconds to count up to a new balance

    int shown() const { return shownMoney; }
    bool popping() const { return popTimer < popTime; }

protected:
    void start() override;
    void update() override;

private:
    void Show(int money);

    int shownMoney = 0;
    int fromMoney = 0;
    int toMoney = 0;
    float countTimer = 0;
    float popTimer = 1e9f;
    engine::Vec3 coinScale{1, 1, 1};
};

}  // namespace zelk
