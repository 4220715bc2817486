/*
 * Moves a row of road pieces by a repeating offset so that it looks endless. The start method
 * takes the first piece's position and scale as the reference, and update places the pieces from
 * that reference, not from where they last stood, so no error builds up.
 */
#include "campaign/Road.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Scalar.h"

namespace zelk {

using namespace engine;

void Road::reflect(Fields<Road>& f) {
    f.field("roadPieces", &Road::roadPieces)
        .field("roadLength", &Road::roadLength)
        .field("lengthTime", &Road::lengthTime)
        .state("fullScale", &Road::fullScale)
        .state("zeroPosition", &Road::zeroPosition)
        .state("lerpPosition", &Road::lerpPosition)
        .state("timer", &Road::timer);
}
ZELK_REGISTER(Road)

void Road::start() {
    SceneObject* first = roadPieces.empty() ? nullptr : roadPieces.front().get();
    if (!first) return;
    zeroPosition = first->transform().position();
    fullScale = first->transform().local_scale();
}

void Road::update() {
    // A zero advance time would divide by zero: the road stands still.
    if (!(lengthTime > 0) || roadPieces.empty()) return;
    timer = repeat(timer + Time::delta(), lengthTime);
    lerpPosition = timer / lengthTime;
    // Piece i sits i - 1 + lerpPosition lengths back from the start. With a length of 10, piece 1
    // goes from 0 to 10 and piece 2 starts at 10, so the wrap to zero shows no jump.
    const Vec3 offset = Vec3::back() * roadLength * lerpPosition;
    if (SceneObject* first = roadPieces.front().get())
        first->transform().set_local_scale({fullScale.x, fullScale.y * lerpPosition, fullScale.z});
    if (SceneObject* last = roadPieces.back().get())
        last->transform().set_local_scale({fullScale.x, fullScale.y * (1 - lerpPosition), fullScale.z});
    for (size_t i = 0; i < roadPieces.size(); ++i)
        if (SceneObject* piece = roadPieces[i].get())
            piece->transform().set_position(zeroPosition + Vec3::back() * roadLength * (static_cast<float>(i) - 1) + offset);
}

}  // namespace zelk
