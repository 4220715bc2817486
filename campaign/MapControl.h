#pragma once
// The campaign map shown after an action level's victory: the districts already won show
// liberated, the current one is liberated before the player's eyes and the king figure walks it.
// Each map remembers the template it was made from, so a level can tell whether its map is the
// funnel's.
#include <vector>

#include "campaign/KingCounter.h"
#include "campaign/MapTileControl.h"
#include "engine/content/Template.h"
#include "engine/core/Routine.h"
#include "engine/reflect/Reflect.h"

namespace zelk {

class MapControl : public engine::Behaviour {
public:
    ZELK_COMPONENT(MapControl)

    static constexpr float kWalkDelay = 1;       // seconds before the king sets off
    static constexpr float kNoTimeSpeed = 2;     // units per second when the walk has no time

    engine::AssetRef<engine::Template> myTemplate;
    std::vector<engine::Ref<MapTileControl>> mapTiles;
    int highlightNo = 0;
    engine::AssetRef<engine::Template> kingCounterTemplate;
    float moveTime = 1;
    float turnSpeed = 360;

    // Null when highlightNo names no district.
    MapTileControl* HighlightedMapTile() const;
    bool isLastLevel() const;
    int RescuedAtStart() const;
    void HighlightMapTile();

    KingCounter* king() const { return alienKingCounter.get(); }
    float path_length() const { return distance; }
    bool walking() const { return walk.running(); }

protected:
    void start() override;

private:
    bool HighlightValid() const;
    engine::Routine KingWalk();

    engine::Ref<KingCounter> alienKingCounter;
    float distance = 0;
    engine::RoutineHandle walk;
};

}  // namespace zelk
