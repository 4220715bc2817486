/*
 * Sets up the map on start and then runs the king's walk. A copy of the king template is placed on
 * the highlighted tile's first waypoint, the path is measured, the tiles are set to their states
 * and KingWalk is launched. The walk moves the figure's root from point to point while KingCounter
 * hops the body beneath it, so the two do not overwrite each other. The path must be measured
 * before the walk begins, because the walk takes its speed from that length.
 */
#include "campaign/MapControl.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Quat.h"
#include "engine/math/Scalar.h"
#include "engine/services/Log.h"

namespace zelk {

using namespace engine;

void MapControl::reflect(Fields<MapControl>& f) {
    f.field("myTemplate", &MapControl::myTemplate)
        .field("mapTiles", &MapControl::mapTiles)
        .field("highlightNo", &MapControl::highlightNo)
        .field("kingCounterTemplate", &MapControl::kingCounterTemplate)
        .state("alienKingCounter", &MapControl::alienKingCounter)
        .state("distance", &MapControl::distance)
        .field("moveTime", &MapControl::moveTime)
        .field("turnSpeed", &MapControl::turnSpeed);
}
ZELK_REGISTER(MapControl)

bool MapControl::HighlightValid() const {
    // The order of the tests matters: a negative number is ruled out before the cast to an
    // unsigned index, and the range before the element is read.
    return highlightNo >= 0 && static_cast<size_t>(highlightNo) < mapTiles.size() && mapTiles[static_cast<size_t>(highlightNo)];
}

MapTileControl* MapControl::HighlightedMapTile() const {
    return HighlightValid() ? mapTiles[static_cast<size_t>(highlightNo)].get() : nullptr;
}

// The size is cast before subtracting, so an empty list gives -1 and counts as last instead of
// wrapping to a huge number.
bool MapControl::isLastLevel() const { return highlightNo >= static_cast<int>(mapTiles.size()) - 1; }

int MapControl::RescuedAtStart() const {
    int rescued = 0;
    for (int i = 0; i < highlightNo && static_cast<size_t>(i) < mapTiles.size(); ++i) {
        const MapTileControl* tile = mapTiles[static_cast<size_t>(i)].get();
        // An unset tile ends the sum. With counts 3, 5 and 4 and highlightNo 2 the result is 8, as
        // the current tile's own count is left out.
        if (!tile) break;
        rescued = saturating_add(rescued, tile->rescuedThisLevel);
    }
    return rescued;
}

void MapControl::start() {
    if (!HighlightValid()) return;
    const std::vector<Ref<SceneObject>>& points = HighlightedMapTile()->counterWaypoints;
    if (!points.empty() && points.front() && kingCounterTemplate) {
        SceneObject* copy = instantiate(*kingCounterTemplate, &object());
        if (copy) {
            copy->transform().set_position(points.front()->transform().position());
            copy->transform().set_local_rotation(Quat::identity());
            alienKingCounter = copy->get_component_in_children<KingCounter>(true);
            if (!alienKingCounter) Log::warning("MapControl: the king figure template has no KingCounter");
        }
    }
    distance = 0;
    // An unset point in the path is stepped over, here and in the walk.
    const SceneObject* previous = nullptr;
    for (const Ref<SceneObject>& p : points) {
        if (!p) continue;
        if (previous) distance += engine::distance(previous->transform().position(), p->transform().position());
        previous = p.get();
    }
    HighlightMapTile();
}

void MapControl::HighlightMapTile() {
    if (!HighlightValid()) return;
    for (size_t i = 0; i < mapTiles.size(); ++i) {
        MapTileControl* tile = mapTiles[i].get();
        if (!tile) continue;
        const bool before = static_cast<int>(i) < highlightNo;
        tile->SetTileAlreadyLiberated(before);
        // The call above has just emptied the fill and activated the UFOs, the state a liberation
        // starts from.
        if (static_cast<int>(i) == highlightNo) tile->Liberate();
    }
    // A repeated call must not start a second walk, or two routines would move the same figure.
    if (alienKingCounter && !walk.running()) walk = start_routine(KingWalk());
}

Routine MapControl::KingWalk() {
    // A 3 unit path with moveTime 1.5 gives 2 units per second, and time spent turning comes on
    // top. A path of zero length gives speed 0 and skips the waypoint loop.
    const float speed = moveTime > 0 ? distance / moveTime : kNoTimeSpeed;
    co_await WaitSeconds{kWalkDelay};
    // The figure may be destroyed during a wait, so it is tested again after each one.
    if (!alienKingCounter) co_return;
    alienKingCounter->Moving(true);

    MapTileControl* tile = HighlightedMapTile();
    // The walk keeps its own copy, so a change to the tile's list cannot upset the index between
    // frames.
    const std::vector<Ref<SceneObject>> points = tile ? tile->counterWaypoints : std::vector<Ref<SceneObject>>{};
    // Without a turn speed the figure keeps its heading; without a speed it stays where it is.
    const bool turns = turnSpeed > 0;
    for (size_t i = 1; i < points.size() && speed > 0; ++i) {
        if (!points[i]) continue;
        while (turns && alienKingCounter && points[i]) {
            Transform& t = alienKingCounter->transform();
            const Vec3 up = t.up();
            // Height differences are removed, so a higher or lower waypoint does not tip the
            // figure; one straight above or below leaves no heading to turn to.
            const Vec3 to = project_on_plane(points[i]->transform().position() - t.position(), up);
            if (to == Vec3::zero()) break;
            const Quat facing = Quat::look_rotation(to, up);
            if (t.rotation() == facing) break;
            t.set_rotation(Quat::rotate_towards(t.rotation(), facing, turnSpeed * Time::delta()));
            co_await NextFrame{};
        }
        while (alienKingCounter && points[i]) {
            Transform& t = alienKingCounter->transform();
            const Vec3 target = points[i]->transform().position();
            if (t.position() == target) {
                t.set_position(target);
                break;
            }
            t.set_position(move_towards(t.position(), target, speed * Time::delta()));
            co_await NextFrame{};
        }
    }
    // Turns back to the local rotation given in start before the ending plays.
    while (turns && alienKingCounter && !(alienKingCounter->transform().local_rotation() == Quat::identity())) {
        Transform& t = alienKingCounter->transform();
        t.set_local_rotation(Quat::rotate_towards(t.local_rotation(), Quat::identity(), turnSpeed * Time::delta()));
        co_await NextFrame{};
    }
    if (!alienKingCounter) co_return;
    if (tile && tile->killKing)
        alienKingCounter->KillTheKing(true);
    else
        alienKingCounter->Ranting(true);
}

}  // namespace zelk
