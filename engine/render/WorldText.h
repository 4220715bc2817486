#pragma once
// Text standing in the world at its object's placement (a label over a prop), not part of the
// interface. `anchor` says which point of the text block sits at the object's position.
#include <string>

#include "engine/assets/Asset.h"
#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Font.h"

namespace engine {

enum class WorldTextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};
ZELK_ENUM(WorldTextAnchor, UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft,
          LowerCenter, LowerRight)

class WorldText : public Behaviour {
public:
    ZELK_COMPONENT(WorldText)

    std::string text;
    float fontSize = 1;  // height of a line in world units at scale 1
    Color color = Color::white();
    AssetRef<Font> font;  // none: the platform's default face
    WorldTextAnchor anchor = WorldTextAnchor::MiddleCenter;

protected:
    void on_enable() override;
    void on_disable() override;
};

}  // namespace engine
