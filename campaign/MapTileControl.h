#pragma once
// One district of the campaign map: shown liberated or pending, or liberated before the player's
// eyes, its colour filling up from bottom to top while its UFOs are shot down.
#include <string>
#include <vector>

#include "campaign/MapUFO.h"
#include "engine/core/Routine.h"
#include "engine/math/Curve.h"
#include "engine/math/Vec.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/MeshRenderer.h"

namespace zelk {

class MapTileControl : public engine::Behaviour {
public:
    ZELK_COMPONENT(MapTileControl)

    static constexpr float kDecorationShrink = 0.75f;  // of the full scale, until liberated

    std::string tileName = "District";
    int rescuedThisLevel = 0;
    std::vector<engine::Ref<engine::SceneObject>> tileDecorations;
    engine::Curve scalingCurve = engine::Curve::linear(0, 0, 1, 1);
    std::vector<engine::Ref<MapUFO>> mapUFOs;
    engine::Ref<engine::SceneObject> tileBot, tileTop;
    std::vector<engine::Ref<engine::SceneObject>> counterWaypoints;
    bool killKing = false;

    void SetTileAlreadyLiberated(bool liberated);
    // Starts the liberation; the map calls it for the current district.
    void Liberate();

    bool scaling() const { return tileScaling; }
    bool liberating() const { return liberation.running(); }
    float reveal_time() const { return tileRevealTime; }

protected:
    void awake() override;
    void on_enable() override;
    void on_disable() override;

private:
    engine::Routine ScaleIn();
    engine::Routine Liberation();
    void SetFill(int id, float value);
    void SetDecorations(float c);

    engine::Vec3 tilelocalScale{1, 1, 1};
    float tileScaleInTime = 0.5f;
    bool tileScaling = false;
    float tileRevealTime = 3;
    std::vector<engine::Ref<engine::MeshRenderer>> meshRends;
    std::vector<engine::Vec3> tileDecorationScale;
    bool created = false;  // the renderers and decoration scales have been noted
    engine::RoutineHandle scaleIn, liberation;
};

}  // namespace zelk
