#pragma once
// A person of the level: citizen, disguised alien, infected citizen or the king's body. The level
// runtime asks these members; the full character comes with the characters.
#include "engine/math/Vec.h"
#include "engine/reflect/Reflect.h"

namespace zelk {

class AlienKing;

class Character : public engine::Behaviour {
public:
    ZELK_COMPONENT(Character)

    bool isEnemy = false;
    bool isInfected = false;
    engine::Ref<AlienKing> alienKingScript;
    engine::Vec3 parasiteZapLocalPosition{-0.04f, 1.85f, 0.05f};
    engine::Vec3 shootOffset{0, 1.2f, 0};

    bool IsZappable() const { return !isDead; }
    void ZapAnimation();

protected:
    void start() override;

private:
    bool isDead = false;
};

}  // namespace zelk
