#pragma once
// A stress harness for a test scene: many lasers that all fire at once on a press of the primary
// or secondary button.
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/content/Template.h"
#include "engine/math/Vec.h"
#include "engine/reflect/Reflect.h"

namespace zelk {

class LazerScript;

class ZapTester : public engine::Behaviour {
public:
    ZELK_COMPONENT(ZapTester)

    engine::AssetRef<engine::Template> lazerTemplate;
    int testAmount = 1000;

    static constexpr engine::Vec3 kStart{0, 1, 1};
    static constexpr engine::Vec3 kPrimaryEnd{0, 1, 11};
    static constexpr engine::Vec3 kSecondaryEnd{5, 1, 6};

    void FireAll(engine::Vec3 startPos, engine::Vec3 endPos);
    const std::vector<engine::Ref<LazerScript>>& lazer_scripts() const { return lazers; }

protected:
    void start() override;
    void update() override;

private:
    std::vector<engine::Ref<LazerScript>> lazers;
};

}  // namespace zelk
