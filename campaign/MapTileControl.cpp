/*
 * Shows a tile as won, pending or changing from one to the other, through a fill value on its
 * materials, the scale of its decorations and its UFOs. Awake collects the renderers and full
 * decoration scales that the later calls depend on, and created records that this has happened.
 * Enabling grows the tile from zero, and Liberation holds back until tileScaling clears before it
 * schedules the UFO shots and runs the fill.
 */
#include "campaign/MapTileControl.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Scalar.h"
#include "engine/render/FillMaterial.h"
#include "engine/render/Material.h"
#include "engine/services/Log.h"

namespace zelk {

using namespace engine;

namespace {

const int kFillBottom = Material::property_id(fill_material::kFillBottom);
const int kFillTop = Material::property_id(fill_material::kFillTop);
const int kFillProgress = Material::property_id(fill_material::kFillProgress);

}  // namespace

void MapTileControl::reflect(Fields<MapTileControl>& f) {
    f.field("tileName", &MapTileControl::tileName)
        .field("rescuedThisLevel", &MapTileControl::rescuedThisLevel)
        .state("tilelocalScale", &MapTileControl::tilelocalScale)
        .state("tileScaleInTime", &MapTileControl::tileScaleInTime)
        .state("tileScaling", &MapTileControl::tileScaling)
        .state("tileRevealTime", &MapTileControl::tileRevealTime)
        .state("meshRends", &MapTileControl::meshRends)
        .field("tileDecorations", &MapTileControl::tileDecorations)
        .state("tileDecorationScale", &MapTileControl::tileDecorationScale)
        .field("scalingCurve", &MapTileControl::scalingCurve)
        .field("mapUFOs", &MapTileControl::mapUFOs)
        .field("tileBot", &MapTileControl::tileBot)
        .field("tileTop", &MapTileControl::tileTop)
        .field("counterWaypoints", &MapTileControl::counterWaypoints)
        .field("killKing", &MapTileControl::killKing);
}
ZELK_REGISTER(MapTileControl)

void MapTileControl::awake() {
    tileDecorationScale.clear();
    for (const Ref<SceneObject>& d : tileDecorations) {
        const Vec3 full = d ? d->transform().local_scale() : Vec3::one();
        // Unset decorations get an entry too, which keeps both lists aligned by index.
        tileDecorationScale.push_back(full);
        if (d) d->transform().set_local_scale(full * kDecorationShrink);
    }
    meshRends.clear();
    for (MeshRenderer* r : object().get_components_in_children<MeshRenderer>(true)) meshRends.push_back(r);
    created = true;
    // World heights, taken once; a tile moved up or down later keeps the old fill limits.
    if (tileBot) SetFill(kFillBottom, tileBot->transform().position().y);
    if (tileTop) SetFill(kFillTop, tileTop->transform().position().y);
}

void MapTileControl::on_enable() {
    // The scale must be noted before it is zeroed, since ScaleIn grows back to this value.
    tilelocalScale = transform().local_scale();
    transform().set_local_scale(Vec3::zero());
    if (!tileScaling) scaleIn = start_routine(ScaleIn());
}

void MapTileControl::on_disable() {
    // Hidden mid scale-in, the routine is gone: without this the district would come back at zero size.
    if (!tileScaling) return;
    stop_routine(scaleIn);
    tileScaling = false;
    // The next on_enable reads the scale again, so it has to find the full one here.
    transform().set_local_scale(tilelocalScale);
}

Routine MapTileControl::ScaleIn() {
    tileScaling = true;
    for (float elapsed = 0; elapsed < tileScaleInTime;) {
        elapsed += Time::delta();
        transform().set_local_scale(lerp(Vec3::zero(), tilelocalScale, elapsed / tileScaleInTime));
        co_await NextFrame{};
    }
    // The last step can run past the end, say 0.52 of 0.5 seconds, so the exact scale is set here;
    // a zero time comes straight to this line.
    transform().set_local_scale(tilelocalScale);
    tileScaling = false;
}

void MapTileControl::SetFill(int id, float value) {
    for (const Ref<MeshRenderer>& r : meshRends) {
        if (!r) continue;
        for (const auto& m : r->materials())
            if (m) m->set_float(id, value);
    }
}

// c 0: the shrunken decorations, 1: their full scale.
void MapTileControl::SetDecorations(float c) {
    if (!created) {
        Log::error("tile decoration scale is null");
        return;
    }
    // With c at 0.5 the factor is 0.875, so a decoration of full scale 2 stands at 1.75.
    const float k = lerp(kDecorationShrink, 1.0f, c);
    // The scales were noted one per decoration; a list changed since is read only as far as both go.
    for (size_t i = 0; i < tileDecorations.size() && i < tileDecorationScale.size(); ++i)
        if (SceneObject* d = tileDecorations[i].get()) d->transform().set_local_scale(tileDecorationScale[i] * k);
}

void MapTileControl::SetTileAlreadyLiberated(bool liberated) {
    // Before awake has run, the fill and decorations just log errors, yet the UFOs are still
    // switched.
    if (!created)
        Log::error("mesh rends null");
    else
        SetFill(kFillProgress, liberated ? 2.0f : 0.0f);
    SetDecorations(1);
    for (const Ref<MapUFO>& ufo : mapUFOs)
        if (ufo) ufo->object().set_active(!liberated);
}

void MapTileControl::Liberate() {
    if (!liberation.running()) liberation = start_routine(Liberation());
}

Routine MapTileControl::Liberation() {
    // One gap comes before the first shot and two after the last: 4 UFOs in 3 seconds give 0.5, so
    // they are hit at 0.5, 1, 1.5 and 2. Adding 2 also keeps the divisor above zero without UFOs.
    const float interval = tileRevealTime / static_cast<float>(mapUFOs.size() + 2);
    while (tileScaling) co_await NextFrame{};
    for (size_t i = 0; i < mapUFOs.size(); ++i)
        if (MapUFO* ufo = mapUFOs[i].get()) ufo->ShootDownUFO(interval * static_cast<float>(i + 1));
    for (float elapsed = 0; elapsed < tileRevealTime;) {
        elapsed += Time::delta();
        const float c = scalingCurve.evaluate(elapsed / tileRevealTime);
        // A curve that overshoots passes its overshoot on to the fill, while the decorations stay
        // within their two scales.
        SetDecorations(clamp01(c));
        SetFill(kFillProgress, c);
        co_await NextFrame{};
    }
    // Ends on the same values as a tile already won, whatever the curve's last value was.
    SetFill(kFillProgress, 2);
    SetDecorations(1);
}

}  // namespace zelk
