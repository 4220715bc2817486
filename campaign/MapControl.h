#pragma once
// The campaign map shown after an action level's victory. Each map remembers the template it was
// made from, so a level can tell whether its map is the funnel's. The map itself comes with the campaign.
#include "engine/content/Template.h"
#include "engine/reflect/Reflect.h"

namespace zelk {

class MapControl : public engine::Behaviour {
public:
    ZELK_COMPONENT(MapControl)

    engine::AssetRef<engine::Template> madeFrom;
};

}  // namespace zelk
